// The whole program started from folders that a hostile or unlucky user
// could give it: names the desktop could not hold, a link planted where the
// scan log goes, a Logs folder that takes no new files.

#include "fileflags.h"
#include "fixture.h"
#include "hostbytes.h"

#include "platform/files.h"
#include "platform/services.h"
#include "reporting/reportfile.h"
#include "windows/logwindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <ftw.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The scan log as the end of run writes it.
QByteArray expectedLog()
{
    // LogF is null once stop() has ended the run, so each test calls this before stop() and keeps
    // the bytes for comparison with the file written later.
    return reportFileBytes(LogF->SLOG->entries());
}

bool lockFolder(const QByteArray &folder, bool on)
{
    if (::geteuid() == 0)
        return setFileFlag(folder, FS_IMMUTABLE_FL, on); // permissions do not stop the superuser
    return ::chmod(folder.constData(), on ? 0555 : 0755) == 0;
}

} // namespace

class HostileFoldersTest : public QObject {
    Q_OBJECT

private slots:
    void startedFromAFolderNoDesktopCouldName_data();
    void startedFromAFolderNoDesktopCouldName();
    void aLinkPlantedAtTheScanLog();
    void aLogsFolderThatTakesNoNewFiles();
    void ownFoldersUnderAPlaceReachedThroughALink_data();
    void ownFoldersUnderAPlaceReachedThroughALink();
};

void HostileFoldersTest::startedFromAFolderNoDesktopCouldName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("bar") << QByteArray("Projects | 2024");
    QTest::newRow("quotes and angles") << QByteArray("\"a\" <b>");
    QTest::newRow("tab and newline") << QByteArray("tab\tnew\nline");
    // A hex escape runs until the first character that is not a hex digit, here "t" and the space.
    // A letter from a to f right after \xe9 would be read as part of the number.
    QTest::newRow("not UTF-8") << QByteArray("Docs \xe9t\xe9 \xff");
}

void HostileFoldersTest::startedFromAFolderNoDesktopCouldName()
{
    QFETCH(QByteArray, name);
    OrvexFixture f;
    // The path stays a byte string and goes to the POSIX calls directly, because the row that is
    // not UTF-8 would not survive a trip through QString.
    const QByteArray folder = QFile::encodeName(f.root()) + "/" + name;
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    // This comes before start(), which makes Data and Logs under the current folder.
    QVERIFY(::chdir(folder.constData()) == 0);
    const int fd = ::open((folder + "/Copy.exe").constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    f.start();
    struct stat st;
    QVERIFY(::stat((folder + "/Data").constData(), &st) == 0 && S_ISDIR(st.st_mode));
    QVERIFY(::stat((folder + "/Logs").constData(), &st) == 0 && S_ISDIR(st.st_mode));

    // An empty folder text means the current folder.
    QCOMPARE(Form1->Directory1->text(), QString());
    Form1->StartScanning1->trigger();
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList({"1. Copy.exe"}));
    f.advance(10000);
    const QByteArray log = expectedLog();
    QVERIFY(log.contains("Copy.exe"));
    f.dialogs.whileOpen = nullptr;
    f.stop();
    QCOMPARE(f.dialogs.errors(), QStringList());
    QCOMPARE(readBytes(folder + "/Logs/Scan.log"), log);
    // The process steps out of the folder before removing it, so that it is not left with a
    // deleted current folder.
    QVERIFY(::chdir("/") == 0);
    removeTree(folder);
}

void HostileFoldersTest::aLinkPlantedAtTheScanLog()
{
    OrvexFixture f;
    const QString victim = f.root() + QStringLiteral("/private.txt");
    f.createFile(victim, "the user's own file");
    QVERIFY(QDir().mkpath(f.currentFolder() + QStringLiteral("/Logs")));
    const QString log = f.currentFolder() + QStringLiteral("/Logs/Scan.log");
    // QFile::link() takes the target first: Scan.log becomes a link to private.txt.
    QVERIFY(QFile::link(victim, log));

    f.start();
    Form1->myComp1->click();
    f.advance(10000);
    const QByteArray expected = expectedLog();
    f.stop();
    QCOMPARE(f.dialogs.errors(), QStringList());
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the user's own file"));
    // The end of run has to put a regular file in the link's place, not write through it into
    // private.txt.
    QVERIFY(!QFileInfo(log).isSymLink());
    QCOMPARE(readBytes(QFile::encodeName(log)), expected);
}

void HostileFoldersTest::aLogsFolderThatTakesNoNewFiles()
{
    OrvexFixture f;
    const QString logs = f.currentFolder() + QStringLiteral("/Logs");
    f.createFile(logs + QStringLiteral("/Scan.log"), "the last run's log, longer than this run's");
    // A locked folder still lets an existing file be opened and rewritten; only adding, removing
    // or renaming entries is refused. So Scan.log has to be there before the lock.
    if (!lockFolder(QFile::encodeName(logs), true))
        QSKIP("no way to lock a folder here");
    f.start();
    f.stop();
    const QByteArray written = readBytes(QFile::encodeName(logs + QStringLiteral("/Scan.log")));

    // Without a Scan.log to write in place, the end of run says why.
    OrvexFixture g;
    const QString otherLogs = g.currentFolder() + QStringLiteral("/Logs");
    QVERIFY(QDir().mkpath(otherLogs));
    QVERIFY(lockFolder(QFile::encodeName(otherLogs), true));
    // The probe fails the way the program will, which yields the expected error: EPERM for an
    // immutable folder, EACCES for a mode of 0555. errno is copied at once, before another call
    // can change it.
    const int probe =
        ::open(QFile::encodeName(otherLogs + QStringLiteral("/probe")).constData(), O_WRONLY | O_CREAT, 0644);
    const int error = errno;
    QCOMPARE(probe, -1);
    g.start();
    g.stop();
    // Both folders are unlocked before the remaining comparisons, since a failing QCOMPARE returns
    // from the test on the spot.
    lockFolder(QFile::encodeName(otherLogs), false);
    lockFolder(QFile::encodeName(logs), false);

    QCOMPARE(f.dialogs.errors(), QStringList());
    // No scan ran, so the new log is empty; a byte left here would be from the longer old text,
    // not truncated.
    QCOMPARE(written, QByteArray());
    QCOMPARE(g.dialogs.errors(), QStringList({QStringLiteral("Cannot create file \"%1/Scan.log\". %2.")
                                                  .arg(otherLogs, platform::systemErrorText(error))}));
}

void HostileFoldersTest::ownFoldersUnderAPlaceReachedThroughALink_data()
{
    // Under the fixture's root: the link made, what it leads to, and the
    // program folder and the start folder as the program is given them.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("startFolder");
    // Started in its own folder, as a start from the program's folder or
    // an installed program's per-user one (under a linked ~/.local/share)
    // is.
    QTest::newRow("program folder") << "app-link"
                                    << "app"
                                    << "app-link"
                                    << "app-link";
    QTest::newRow("folder above the program folder") << "share"
                                                     << "data"
                                                     << "share/app"
                                                     << "share/app";
    QTest::newRow("started by the real path") << "share"
                                              << "data"
                                              << "share/app"
                                              << "data/app";
}

// A place the program is given may be reached through links like any
// other: only the levels it makes below it must be its own. At a first
// start its folders are made, its files written and a detection goes into
// quarantine there.
void HostileFoldersTest::ownFoldersUnderAPlaceReachedThroughALink()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, programFolder);
    QFETCH(QString, startFolder);
    OrvexFixture f(OrvexFixture::ProgramFolder::Empty);
    const QDir root(f.root());
    QVERIFY(root.mkpath(target + (target == "app" ? "" : "/app")));
    QVERIFY(QFile::link(root.filePath(target), root.filePath(link)));
    const QString given = root.filePath(programFolder);
    platform::services().programFolder = given;
    QVERIFY(QDir::setCurrent(root.filePath(startFolder)));
    const QString start = QDir::currentPath();
    const QString app = QFileInfo(given).canonicalFilePath();
    f.createFile(start + "/Copy.exe", "a detection");

    f.start();
    const QString missing = QStringLiteral("Cannot open file \"%1/%2\". No such file or directory.");
    QCOMPARE(f.dialogs.errors(),
             QStringList({missing.arg(given, "Interface/ListV.orv"), missing.arg(given, "Data/StScan.res")}));
    f.dialogs.shown.clear();
    Form1->StartScanning1->trigger();
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList({"1. Copy.exe"}));
    Form1->Viruses1->setSelectedIndex(0);
    Form1->HealthFile1->click();
    Form1->N12->trigger();
    f.advance(10000);
    const QByteArray log = expectedLog();
    f.dialogs.whileOpen = nullptr;
    f.stop();

    QCOMPARE(f.dialogs.errors(), QStringList());
    for (const QString &folder : {app + "/Data/UserSet", app + "/Interface", app + "/Cureds", start + "/Logs"})
        QVERIFY2(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink(), qPrintable(folder));
    QCOMPARE(contentOf(app + "/Cureds/NEW.novir"), QByteArray("a detection"));
    // Two names moved to one: the file operation makes it a folder holding them.
    QCOMPARE(contentOf(start + "/Viruses/Ar1/File1.vir/Copy.exe"), QByteArray("a detection"));
    QCOMPARE(contentOf(start + "/Logs/Scan.log"), log);
    QVERIFY(QFileInfo(app + "/Data/StScan.res").isFile());
}

QTEST_MAIN(HostileFoldersTest)
#include "tst_hostilefolders.moc"
