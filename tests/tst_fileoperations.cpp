// The file operations on name lists: rename, moves into a folder with their
// collision names and passed-over sources, moves to another file system,
// and the progress window that lets the user cancel.

#include "fixture.h"
#include "killedchild.h"
#include "filesizelimit.h"
#include "lockedfolder.h"

#include "platform/files.h"
#include "platform/fileoperations.h"
#include "platform/services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Each name is turned into the host's file name bytes and closed by a zero byte, and one more zero
// ends the list: {"a", "b"} gives "a", 0, "b", 0, 0. An empty list gives a single zero.
QByteArray nameList(const QStringList &names)
{
    QByteArray list;
    for (const QString &name : names)
        list += QFile::encodeName(name) + '\0';
    return list + '\0';
}

// Fills a request from plain name lists and returns the result code of shellFileOperation. The
// owner and the typed paths stay at their defaults, so a test that needs those builds its own
// request. The aborted flag is written only when the caller passes a pointer for it.
int run(int operation, const QStringList &from, const QStringList &to, int flags, bool *aborted = nullptr)
{
    // The request holds bare pointers into these two byte arrays, so they need names of their own:
    // a temporary would be destroyed before the operation reads it.
    const QByteArray fromList = nameList(from), toList = nameList(to);
    ShellFileRequest request;
    request.operation = operation;
    request.from = fromList.constData();
    request.to = toList.constData();
    request.flags = flags;
    const int result = shellFileOperation(request);
    if (aborted)
        *aborted = request.anyOperationsAborted;
    return result;
}

QByteArray blockOf(qint64 size, char fill)
{
    return QByteArray(size, fill);
}

// Ends the test program should what it guards wait for good: a FIFO opened
// for reading, or a device read to its end.
struct HangGuard {
    // The default action of the alarm signal ends the process after 20 seconds. A process has a
    // single alarm, so a second guard inside the scope of a first would replace its time, and the
    // inner destructor would switch off both.
    HangGuard() { ::alarm(20); }
    ~HangGuard() { ::alarm(0); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the rows for the slot of the same name, which then runs once per row, and cleanup() runs
// after every such run. Each test builds its own fixture, so none depends on files left by
// another.
class FileOperationsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void rename_data();
    void rename();
    void moveIntoFolder_data();
    void moveIntoFolder();
    void typedPathsGoByTheirBytes_data();
    void typedPathsGoByTheirBytes();
    void destinationThatIsNoFolder();
    void destinationTakenByItsExactNames();
    void acrossFileSystems();
    void acrossFileSystemsFailingMidway();
    void acrossFileSystemsKilledMidway();
    void acrossFileSystemsFromSpecialFiles_data();
    void acrossFileSystemsFromSpecialFiles();
    void acrossFileSystemsSourceChanging_data();
    void acrossFileSystemsSourceChanging();
    void acrossFileSystemsRefused_data();
    void acrossFileSystemsRefused();
    void aFilePutAtTheSourcesNameStays();
    void toARealSecondFileSystem();
    void progressAndCancel();
};

// The seams are shared by the whole program and outlive a test, while many of the lambdas put into
// them capture that test's locals by reference. Clearing them here keeps the next test from
// calling into a dead stack frame, also when a failed check has left the test early.
void FileOperationsTest::cleanup()
{
    shellSeams() = {};
    writerSeams() = {};
}

void FileOperationsTest::rename_data()
{
    QTest::addColumn<bool>("sourceThere");
    QTest::addColumn<bool>("targetThere");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("result");
    // An empty value makes rename() check that the source, if there was one, still has its
    // content.
    QTest::addColumn<QString>("renamedTo"); // empty: nothing renamed
    // "%1" stands for the drive's folder, which is known only once the fixture exists. An empty
    // message means that no dialog may appear.
    QTest::addColumn<QString>("message");

    QTest::newRow("plain") << true << false << 0 << kShellOk << "Copy.exe.renvir"
                           << "";
    QTest::newRow("target taken")
        << true << true << 0 << kShellTargetExists << ""
        << "Не удается переименовать файл \"%1/Copy.exe\": файл \"%1/Copy.exe.renvir\" уже существует.";
    // The number goes before the last suffix only: "Copy.exe.renvir" becomes "Copy.exe
    // (2).renvir", not "Copy (2).exe.renvir".
    QTest::newRow("target taken, free name asked for")
        << true << true << kShellRenameOnCollision << kShellOk << "Copy.exe (2).renvir"
        << "";
    QTest::newRow("source missing") << false << false << 0 << kShellNotFound << ""
                                    << "Не удается найти файл \"%1/Copy.exe\".";
}

void FileOperationsTest::rename()
{
    QFETCH(bool, sourceThere);
    QFETCH(bool, targetThere);
    QFETCH(int, flags);
    QFETCH(int, result);
    QFETCH(QString, renamedTo);
    QFETCH(QString, message);

    OrvexFixture f;
    const QString folder = f.drive('C');
    // The two files get different contents, "virus" and "kept", so the checks below can tell which
    // of them ended up under which name.
    if (sourceThere)
        f.createFile(folder + "/Copy.exe", "virus");
    if (targetThere)
        f.createFile(folder + "/Copy.exe.renvir", "kept");

    QCOMPARE(run(kShellRename, {folder + "/Copy.exe"}, {folder + "/Copy.exe.renvir"}, flags), result);
    // QString::arg replaces every "%1" in the text, so the one call fills in both paths of the
    // "target taken" message.
    QCOMPARE(f.dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message.arg(folder)});
    if (!renamedTo.isEmpty()) {
        QCOMPARE(contentOf(folder + "/" + renamedTo), QByteArray("virus"));
        QVERIFY(!QFileInfo::exists(folder + "/Copy.exe"));
    } else if (sourceThere) {
        QCOMPARE(contentOf(folder + "/Copy.exe"), QByteArray("virus"));
    }
    // The file that held the target name must survive in both rows that have one, whether the
    // rename was refused or went to a free name.
    if (targetThere)
        QCOMPARE(contentOf(folder + "/Copy.exe.renvir"), QByteArray("kept"));
}

// A request that carries the found places typed acts on those very bytes,
// whatever its name lists would resolve to: here they name a place that is
// not there at all.
void FileOperationsTest::typedPathsGoByTheirBytes_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("afterwards"); // under drive C
    QTest::newRow("rename") << kShellRename << QByteArray("Copy.exe.renvir");
    // The escape \xff ends at the dot, which is no hex digit. The move has to carry that byte
    // unchanged into the name inside the folder.
    QTest::newRow("move") << kShellMove << QByteArray("Q/Copy\xff.exe");
}

void FileOperationsTest::typedPathsGoByTheirBytes()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, afterwards);
    OrvexFixture f;
    const QString folder = f.drive('C');
    const QByteArray source = QFile::encodeName(folder) + "/Copy\xff.exe";
    // A name no text decodes back to these bytes.
    const int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // The list still has one entry for the one typed path. If the operation went by this text, it
    // would find no source and the result would not be kShellOk.
    const QByteArray fromList = nameList({"/nowhere/Copy.exe"});
    // For a rename both lists lead nowhere and the typed target decides. For a move only the
    // source is typed: the folder is given by its name alone, so here the list must hold the real
    // one.
    const QByteArray toList = nameList({operation == kShellRename ? "/nowhere/Copy.exe.renvir" : folder + "/Q"});
    ShellFileRequest request;
    request.operation = operation;
    request.from = fromList.constData();
    request.to = toList.constData();
    request.fromPaths = {HostPath::fromBytes(source)};
    if (operation == kShellRename)
        request.toPaths = {HostPath::fromBytes(QFile::encodeName(folder) + "/Copy.exe.renvir")};

    QCOMPARE(shellFileOperation(request), kShellOk);
    QCOMPARE(f.dialogs.messages(), QStringList());
    const QByteArray target = QFile::encodeName(folder) + "/" + afterwards;
    // Checked with the system call on raw bytes, because a QString made from this name would not
    // encode back to the same bytes.
    QVERIFY(::access(target.constData(), F_OK) == 0);
    QVERIFY(::access(source.constData(), F_OK) != 0);
}

void FileOperationsTest::moveIntoFolder_data()
{
    QTest::addColumn<QStringList>("present"); // files under drive C, as "name=content"
    QTest::addColumn<QStringList>("sources"); // names under drive C
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("result");
    // Compared as a list, so the entries must stand in the order in which entriesOf returns them:
    // "Copy (2).exe" before "Copy.exe".
    QTest::addColumn<QStringList>("inFolder"); // the folder "Q" afterwards, "name=content"
    QTest::addColumn<QString>("message");

    const int rename = kShellRenameOnCollision;
    // A missing source does not spoil the result as long as another one was moved: the code is
    // kShellOk and no message is shown.
    QTest::newRow("into a new folder, missing second source passed over")
        << QStringList{"Copy.exe=v"} << QStringList{"Copy.exe", "Copy.exe2"} << rename << kShellOk
        << QStringList{"Copy.exe=v"} << "";
    QTest::newRow("taken name gets (2)") << QStringList{"Copy.exe=new", "Q/Copy.exe=old"}
                                         << QStringList{"Copy.exe", "Copy.exe2"} << rename << kShellOk
                                         << QStringList{"Copy (2).exe=new", "Copy.exe=old"} << "";
    // With "Copy.exe" and "Copy (2).exe" both taken, the count goes on to the first free number,
    // 3, and neither older file is touched.
    QTest::newRow("(2) taken too gets (3)")
        << QStringList{"Copy.exe=new", "Q/Copy.exe=old", "Q/Copy (2).exe=older"} << QStringList{"Copy.exe"} << rename
        << kShellOk << QStringList{"Copy (2).exe=older", "Copy (3).exe=new", "Copy.exe=old"} << "";
    QTest::newRow("taken name without the flag")
        << QStringList{"Copy.exe=new", "Q/Copy.exe=old"} << QStringList{"Copy.exe"} << 0 << kShellTargetExists
        << QStringList{"Copy.exe=old"}
        << "Не удается переместить файл \"%1/Copy.exe\": в папке \"%1/Q\" уже есть файл с таким именем.";
    // With two missing sources there is still one message, and it names the first of them.
    QTest::newRow("no source there") << QStringList{} << QStringList{"Copy.exe", "Copy.exe2"} << rename
                                     << kShellNotFound << QStringList{} << "Не удается найти файл \"%1/Copy.exe\".";
    QTest::newRow("two sources") << QStringList{"Copy.exe=a", "Host.exe=b"} << QStringList{"Copy.exe", "Host.exe"}
                                 << rename << kShellOk << QStringList{"Copy.exe=a", "Host.exe=b"} << "";
}

void FileOperationsTest::moveIntoFolder()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, sources);
    QFETCH(int, flags);
    QFETCH(int, result);
    QFETCH(QStringList, inFolder);
    QFETCH(QString, message);

    OrvexFixture f;
    const QString c = f.drive('C');
    // Splits at the first "=" only: "Q/Copy.exe=old" gives the name "Q/Copy.exe" and the content
    // "old", and a content could itself hold further "=" signs.
    for (const QString &entry : present)
        f.createFile(c + "/" + entry.section('=', 0, 0), entry.section('=', 1).toUtf8());
    QStringList from;
    for (const QString &name : sources)
        from << c + "/" + name;

    QCOMPARE(run(kShellMove, from, {c + "/Q"}, flags), result);
    QCOMPARE(f.dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message.arg(c)});
    // Where the folder was never made, this list stays empty and matches the empty inFolder of the
    // "no source there" row.
    QStringList found;
    for (const QString &name : entriesOf(c + "/Q"))
        found << name + "=" + QString::fromUtf8(contentOf(c + "/Q/" + name));
    QCOMPARE(found, inFolder);
    // What was moved is gone from where it was; what was refused stays.
    if (result == kShellOk)
        for (const QString &name : from)
            QVERIFY2(!QFileInfo::exists(name), qPrintable(name));
    // "new" is the source content of the one row that expects this code, so another row with the
    // same result must use that content too.
    if (result == kShellTargetExists)
        QCOMPARE(contentOf(c + "/Copy.exe"), QByteArray("new"));
    // No folder is made for nothing.
    if (result == kShellNotFound)
        QVERIFY(!QFileInfo::exists(c + "/Q"));
}

// The folder name is taken once by a plain file and once by a link to a real folder. The rename
// flag is set in both runs and does not help: it finds free names for files inside the
// destination, not for the destination itself.
void FileOperationsTest::destinationThatIsNoFolder()
{
    OrvexFixture f;
    const QString c = f.drive('C');
    f.createFile(c + "/Copy.exe", "v");
    f.createFile(c + "/Q", "a file");
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.path(), c + "/L"));

    QCOMPARE(run(kShellMove, {c + "/Copy.exe"}, {c + "/Q"}, kShellRenameOnCollision), kShellTargetExists);
    QCOMPARE(run(kShellMove, {c + "/Copy.exe"}, {c + "/L"}, kShellRenameOnCollision), kShellFailed);
    // The dialogs gather the messages of both runs, so the list holds one from each, in the order
    // of the calls.
    QCOMPARE(f.dialogs.messages(),
             (QStringList{QString("Не удается создать папку \"%1/Q\": файл с таким именем уже существует.").arg(c),
                          QString("Не удается переместить файлы в \"%1/L\": это ссылка.").arg(c)}));
    QCOMPARE(contentOf(c + "/Copy.exe"), QByteArray("v"));
    QCOMPARE(contentOf(c + "/Q"), QByteArray("a file"));
    // The link leads to a folder that exists and could take the file. That it is still empty shows
    // the link was refused and not followed.
    QVERIFY(entriesOf(elsewhere.path()).isEmpty());
}

// A destination folder is made by the very names the request gives: one
// that differs in letter case is someone else's, and nothing goes into it.
void FileOperationsTest::destinationTakenByItsExactNames()
{
    OrvexFixture f;
    const QString c = f.drive('C');
    f.createFile(c + "/Copy.exe", "v");
    // This path differs from the requested one only in letter case, so the test needs a host file
    // system that tells the two apart.
    f.createFile(f.currentFolder() + "/VIRUSES/Ar1/FILE1.VIR/notes.txt", "the user's");

    // The relative destination with backslashes is resolved against the fixture's current folder,
    // and its three levels are made on the way.
    QCOMPARE(run(kShellMove, {c + "/Copy.exe"}, {"Viruses\\Ar1\\File1.vir"}, 8), kShellOk);
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(contentOf(f.currentFolder() + "/Viruses/Ar1/File1.vir/Copy.exe"), QByteArray("v"));
    QCOMPARE(entriesOf(f.currentFolder() + "/VIRUSES/Ar1/FILE1.VIR"), QStringList{"notes.txt"});
    QCOMPARE(entriesOf(f.currentFolder() + "/VIRUSES/Ar1"), QStringList{"FILE1.VIR"});
}

void FileOperationsTest::acrossFileSystems()
{
    OrvexFixture f;
    const QString c = f.drive('C');
    // 3 * 1024 * 1024 + 17 is 3145745 bytes, an odd count, so no block size that is a power of two
    // above 1 divides it and the copy must handle a shorter last block.
    const QByteArray content = blockOf(qint64(3) * 1024 * 1024 + 17, 'v');
    f.createFile(c + "/Copy.exe", content);
    // A time of its own, to the nanosecond, that the copy must keep.
    const struct timespec times[2] = {{1700000000, 123456789}, {1600000000, 987654321}};
    // The first entry of the array sets the access time and the second the modification time,
    // which is why the checks below compare times[1].
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(c + "/Copy.exe").constData(), times, 0) == 0);
    // Done after the content and the times are set. Changing the mode leaves the modification time
    // alone, and removing a read-only file needs write access to its folder, not to the file.
    QVERIFY(::chmod(QFile::encodeName(c + "/Copy.exe").constData(), 0444) == 0);
    f.createFile(c + "/link-target", "t");
    QVERIFY(QFile::link(c + "/link-target", c + "/Host.exe"));
    int renames = 0;
    // EXDEV is what the system reports when a rename would cross file systems. Returning it here
    // sends the operation down its copy and remove path with both folders on one disk. The counter
    // shows that a rename is tried once for each source.
    shellSeams().moveEntry = [&](const HostPath &, const HostPath &) {
        ++renames;
        return FileError(EXDEV);
    };

    QCOMPARE(run(kShellMove, {c + "/Copy.exe", c + "/Host.exe"}, {"Viruses\\Ar1\\File1.vir"}, 8), kShellOk);
    QCOMPARE(renames, 2);
    QVERIFY(f.dialogs.messages().isEmpty());
    const QString folder = f.currentFolder() + "/Viruses/Ar1/File1.vir";
    QCOMPARE(entriesOf(folder), (QStringList{"Copy.exe", "Host.exe"}));
    QCOMPARE(contentOf(folder + "/Copy.exe"), content);
    QCOMPARE(FileGetAttr(folder + "/Copy.exe"), faArchive | faReadOnly);
    struct stat moved;
    QVERIFY(::stat(QFile::encodeName(folder + "/Copy.exe").constData(), &moved) == 0);
    QCOMPARE(moved.st_mtim.tv_sec, times[1].tv_sec);
    QCOMPARE(moved.st_mtim.tv_nsec, times[1].tv_nsec);
    // A link goes as a link, still leading where it led.
    QCOMPARE(QFileInfo(folder + "/Host.exe").symLinkTarget(), c + "/link-target");
    // Both sources are gone while the file the link led to is still here: the link itself was
    // moved, not its target.
    QCOMPARE(entriesOf(c), (QStringList{"link-target"}));
}

void FileOperationsTest::acrossFileSystemsFailingMidway()
{
    OrvexFixture f;
    const QString c = f.drive('C');
    const QByteArray content = blockOf(qint64(3) * 1024 * 1024, 'v');
    f.createFile(c + "/Copy.exe", content);
    shellSeams().moveEntry = [](const HostPath &, const HostPath &) { return FileError(EXDEV); };

    int result = 0;
    {
        // The limit of 1048676 bytes lies between the first MiB and the full 3145728, so the copy
        // starts well and breaks off partway. The inner block lifts the limit again before the
        // checks run.
        FileSizeLimit limit(1024 * 1024 + 100);
        QVERIFY(limit.ok());
        result = run(kShellMove, {c + "/Copy.exe"}, {c + "/Q"}, 8);
    }
    QCOMPARE(result, kShellFailed);
    QCOMPARE(f.dialogs.messages(),
             QStringList{QString("Не удается переместить файл \"%1/Copy.exe\": файл слишком велик.").arg(c)});
    QCOMPARE(contentOf(c + "/Copy.exe"), content);
    // The unfinished copy has been taken away again, so the folder does not show a file that looks
    // whole but is cut short.
    QCOMPARE(entriesOf(c + "/Q"), QStringList());
}

void FileOperationsTest::acrossFileSystemsFromSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("messages"); // "{}" the drive's folder
    QTest::newRow("a FIFO") << "fifo" << kShellFailed
                            << QStringList{
                                   "Не удается переместить файл \"{}/Copy.exe\": это не файл, а устройство или канал."};
    // A link goes as a link: what it leads to is never read.
    QTest::newRow("a link to an endless device") << "device link" << kShellOk << QStringList{};
}

void FileOperationsTest::acrossFileSystemsFromSpecialFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, result);
    QFETCH(QStringList, messages);

    OrvexFixture f;
    const QString c = f.drive('C');
    const QByteArray source = QFile::encodeName(c + "/Copy.exe");
    // Opening a FIFO for reading waits until someone opens it for writing, and nobody does here.
    // The operation has to notice the kind of file before such an open.
    if (kind == "fifo")
        QVERIFY(::mkfifo(source.constData(), 0644) == 0);
    else
        QVERIFY(::symlink("/dev/zero", source.constData()) == 0);
    f.createFile(c + "/Host.exe", "host");
    shellSeams().moveEntry = [](const HostPath &, const HostPath &) { return FileError(EXDEV); };

    // Set before the move, the first step that could hang. The destructor stops the alarm on every
    // way out, including the early return of a failed check.
    HangGuard guard;
    // In the FIFO row the result is kShellFailed although the second source is moved: one failed
    // source decides the code but does not stop the run.
    QCOMPARE(run(kShellMove, {c + "/Copy.exe", c + "/Host.exe"}, {c + "/Q"}, 8), result);
    for (QString &message : messages)
        message.replace("{}", c);
    QCOMPARE(f.dialogs.messages(), messages);
    // The next source still goes.
    QCOMPARE(contentOf(c + "/Q/Host.exe"), QByteArray("host"));
    struct stat st;
    if (kind == "fifo") {
        // lstat looks at the entry itself and does not open it, so the check cannot get stuck on
        // the FIFO, and in the other row it would still see a link left behind.
        QVERIFY(::lstat(source.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        QCOMPARE(entriesOf(c + "/Q"), QStringList{"Host.exe"});
    } else {
        QCOMPARE(QFileInfo(c + "/Q/Copy.exe").symLinkTarget(), QString("/dev/zero"));
        QVERIFY(::lstat(source.constData(), &st) != 0);
    }
}

void FileOperationsTest::acrossFileSystemsSourceChanging_data()
{
    // When the source gets more bytes: never, at its last read, or while the
    // copy is flushed to disk.
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("moved");
    QTest::newRow("unchanged") << "never" << true;
    QTest::newRow("grows at its last read") << "last read" << false;
    QTest::newRow("grows while the copy is flushed") << "flush" << false;
    // Same size, and most likely the same second: only the nanoseconds of
    // its change time tell.
    QTest::newRow("rewritten in place at its last read") << "rewrite" << false;
}

void FileOperationsTest::acrossFileSystemsSourceChanging()
{
    QFETCH(QString, when);
    QFETCH(bool, moved);

    OrvexFixture f;
    const QString c = f.drive('C');
    // The block counts below depend on this size: with blocks of 1 MiB, 2 MiB and 5 bytes make two
    // full blocks and one of 5 bytes, so the third call comes at the last read.
    const QByteArray content = blockOf(2 * 1024 * 1024 + 5, 'v');
    f.createFile(c + "/Copy.exe", content);
    shellSeams().moveEntry = [](const HostPath &, const HostPath &) { return FileError(EXDEV); };
    // The file object is closed when the lambda ends, so the new bytes are in the file before the
    // copy goes on. A failed QVERIFY in here returns from the lambda only, and the move still runs
    // to its end.
    const auto append = [&] {
        QFile file(c + "/Copy.exe");
        QVERIFY(file.open(QIODevice::Append));
        file.write("more");
    };
    // ReadWrite opens the file without emptying it, so the one byte replaces the first "v" and the
    // size stays the same. WriteOnly would cut the file to nothing, and the size alone would give
    // the change away.
    const auto rewrite = [&] {
        QFile file(c + "/Copy.exe");
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write("w");
    };
    int blocks = 0;
    shellSeams().blockCopied = [&] {
        if (++blocks == 3 && when == "last read")
            append();
        if (blocks == 3 && when == "rewrite")
            rewrite();
    };
    QStringList order;
    writerSeams().flushing = [&] {
        // The source is still there when its copy goes to disk.
        order << (QFileInfo::exists(c + "/Copy.exe") ? "flush, source there" : "flush, source gone");
        if (when == "flush")
            append();
    };

    // A first source that is missing ends nothing.
    const int result = run(kShellMove, {c + "/Missing.exe", c + "/Copy.exe"}, {c + "/Q"}, 8);
    // The lambda writes into locals of this test and has done its work, so it is taken out before
    // the checks.
    writerSeams().flushing = nullptr;

    // One entry means one flush, for the source that exists, and its text shows that the source is
    // removed only after its copy has been sent to disk.
    QCOMPARE(order, QStringList{"flush, source there"});
    if (moved) {
        QCOMPARE(result, kShellOk);
        QVERIFY(f.dialogs.messages().isEmpty());
        QCOMPARE(contentOf(c + "/Q/Copy.exe"), content);
        QVERIFY(!QFileInfo::exists(c + "/Copy.exe"));
    } else {
        QCOMPARE(result, kShellFailed);
        QCOMPARE(
            f.dialogs.messages(),
            QStringList{
                QString("Не удается переместить файл \"%1/Copy.exe\": файл изменился во время копирования.").arg(c)});
        // The source keeps whatever the change put into it: "w" followed by the old content from
        // its second byte on, or the old content with "more" at the end.
        QCOMPARE(contentOf(c + "/Copy.exe"), when == "rewrite" ? "w" + content.mid(1) : content + "more");
        QCOMPARE(entriesOf(c + "/Q"), QStringList());
    }
}

namespace {

// The child process of the killed move: a move to another file system whose
// run is killed once the first block of the copy is written.
int killedMoveChild(const QString &root)
{
    // The services keep only the address of this object, so it has to live until the run below is
    // over.
    ScriptedDialogs dialogs;
    platform::Services &s = platform::services();
    s.dialogs = &dialogs;
    // The child makes no fixture of its own. It works on the folders the parent has set up below
    // the same root, so the drive map and the path of drive C have to match the parent's.
    s.driveMap = root + QStringLiteral("/dosdevices");
    shellSeams().moveEntry = [](const HostPath &, const HostPath &) { return FileError(EXDEV); };
    // SIGKILL cannot be caught, so no destructor and no clean-up code runs. What is on disk
    // afterwards is what the copy had left there at that moment.
    shellSeams().blockCopied = [] { ::kill(::getpid(), SIGKILL); };
    const QString c = root + QStringLiteral("/drive_c");
    run(kShellMove, {c + "/Copy.exe"}, {c + "/Q"}, 8);
    return 0; // not reached
}

} // namespace

void FileOperationsTest::acrossFileSystemsKilledMidway()
{
    OrvexFixture f;
    const QString c = f.drive('C');
    const QByteArray content = blockOf(qint64(3) * 1024 * 1024, 'v');
    f.createFile(c + "/Copy.exe", content);

    // Starts a child with the root in its environment. main() sees the variable and runs
    // killedMoveChild() instead of the tests. The file must exist before this call, since the
    // child moves it.
    QVERIFY(runChildUntilKilled({{"ORVEX_KILLED_MOVE_ROOT", f.root()}}));

    QCOMPARE(contentOf(c + "/Copy.exe"), content);
    // No clean-up could run in the child, so an empty folder means that the half-written copy had
    // not been given a name in it yet.
    QCOMPARE(entriesOf(c + "/Q"), QStringList());
}

void FileOperationsTest::acrossFileSystemsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // "{}" the drive's folder, "{lock}" the reason
    QTest::newRow("a folder")
        << "folder"
        << "Не удается переместить файл \"{}/Copy.exe\": папку нельзя переместить на другой диск.";
    QTest::newRow("a source that cannot be removed") << "locked"
                                                     << "Не удается переместить файл \"{}/Copy.exe\": {lock}.";
}

// What cannot go to another disk stays where it is, whole, and nothing of
// it is left in the quarantine folder.
void FileOperationsTest::acrossFileSystemsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    OrvexFixture f;
    const QString c = f.drive('C');
    const QByteArray content = blockOf(2 * 1024 * 1024 + 5, 'v');
    // For the "folder" row the file lies one level deeper, which makes "Copy.exe" itself a folder.
    // The move is still asked for "Copy.exe".
    const QString source = kind == "folder" ? c + "/Copy.exe/inner.exe" : c + "/Copy.exe";
    f.createFile(source, content);
    shellSeams().moveEntry = [](const HostPath &, const HostPath &) { return FileError(EXDEV); };
    // Held by pointer so that only the "locked" row has a lock and it can be released before the
    // end of the test.
    std::unique_ptr<LockedFolder> lock;
    if (kind == "locked") {
        lock = std::make_unique<LockedFolder>(c);
        if (!lock->locked())
            QSKIP("cannot lock a folder here");
    }

    const int result = run(kShellMove, {c + "/Copy.exe"}, {"Viruses\\Ar1\\File1.vir"}, 8);
    // Read before the reset below, which destroys the lock and its error with it. Without a lock
    // the reason is 0, and the text made from it goes nowhere, as the folder message has no
    // "{lock}".
    const int reason = lock ? lock->error() : 0;
    lock.reset();

    QCOMPARE(result, kShellFailed);
    QCOMPARE(f.dialogs.messages(),
             QStringList{QString(message).replace("{}", c).replace("{lock}", shellReasonText(reason))});
    QCOMPARE(contentOf(source), content);
    QCOMPARE(entriesOf(f.currentFolder() + "/Viruses/Ar1/File1.vir"), QStringList());
    // The folder listing shows the source alone, so nothing extra was left beside it either.
    QCOMPARE(entriesOf(c), QStringList{"Copy.exe"});
}

// Once the source is checked, a file that anyone puts at its name is
// another file: it stays.
void FileOperationsTest::aFilePutAtTheSourcesNameStays()
{
    OrvexFixture f;
    const QString c = f.drive('C');
    const QByteArray content = blockOf(2 * 1024 * 1024 + 5, 'v');
    f.createFile(c + "/Copy.exe", content);
    f.createFile(c + "/newcomer", "newcomer");
    shellSeams().moveEntry = [](const HostPath &, const HostPath &) { return FileError(EXDEV); };
    int seen = 0;
    // Called when the move is about to remove the source. The rename puts the newcomer over that
    // name in one step, so the name now leads to another file than the one that was copied.
    shellSeams().removingSource = [&](const HostPath &host) {
        ++seen;
        QCOMPARE(host.keptText(), c + "/Copy.exe");
        QVERIFY(::rename(QFile::encodeName(c + "/newcomer").constData(), host.c_str()) == 0);
    };

    // The move still counts as done: the checked content has arrived, and the file now at the old
    // name is no longer the source.
    QCOMPARE(run(kShellMove, {c + "/Copy.exe"}, {"Q"}, 8), kShellOk);
    QCOMPARE(seen, 1);
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(contentOf(f.currentFolder() + "/Q/Copy.exe"), content);
    QCOMPARE(contentOf(c + "/Copy.exe"), QByteArray("newcomer"));
    // The name "newcomer" is gone because that file now bears the name "Copy.exe".
    QCOMPARE(entriesOf(c), QStringList{"Copy.exe"});
}

void FileOperationsTest::toARealSecondFileSystem()
{
    OrvexFixture f;
    QTemporaryDir other(QStringLiteral("/dev/shm/orvex-XXXXXX"));
    struct stat here, there;
    // The conditions are tested from left to right, so the device numbers are compared only after
    // both stat calls have filled their structures. Equal numbers mean one file system, where a
    // plain rename would do and nothing new would be tested.
    if (!other.isValid() || ::stat(QFile::encodeName(f.root()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        QSKIP("no second file system to move to here (the test above covers the way through the seam)");
    const QByteArray content = blockOf(qint64(2) * 1024 * 1024 + 5, 'x');
    f.createFile(other.path() + "/Copy.exe", content);

    // No seam is set here, so the system itself has to refuse the rename between the two disks.
    QCOMPARE(run(kShellMove, {other.path() + "/Copy.exe"}, {"Q"}, 8), kShellOk);
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(contentOf(f.currentFolder() + "/Q/Copy.exe"), content);
    QCOMPARE(entriesOf(other.path()), QStringList());
    QCOMPARE(entriesOf(f.currentFolder() + "/Q"), QStringList{"Copy.exe"});
}

void FileOperationsTest::progressAndCancel()
{
    OrvexFixture f;
    const QString c = f.drive('C');
    f.createFile(c + "/Small.exe", blockOf(1000, 's'));
    f.createFile(c + "/Big.exe", blockOf(qint64(5) * 1024 * 1024, 'b'));
    shellSeams().moveEntry = [](const HostPath &, const HostPath &) { return FileError(EXDEV); };

    QWidget owner;
    QStringList seen; // at each block: the time and what the progress window shows
    // Runs once per copied block and moves the fixture's clock on by 600 ms after noting what it
    // sees. The small file's single block comes at 0 ms and the big file's first at 600, both
    // without a window. At 1200 ms the window is open, and the user's cancel is set.
    shellSeams().blockCopied = [&] {
        if (f.dialogs.progress.open) {
            // The last call passes title and label together, so both are put in during one pass
            // and a "%" sign in a file name is not taken for a place marker.
            seen
                << QString("%1 ms: %2 | %3").arg(f.queue.now()).arg(f.dialogs.progress.title, f.dialogs.progress.label);
            f.dialogs.progress.cancel = true;
        } else {
            seen << QString("%1 ms: no window").arg(f.queue.now());
        }
        f.advance(600);
    };

    // Built by hand because run() has no way to set the owner window.
    const QByteArray fromList = nameList({c + "/Small.exe", c + "/Big.exe"}), toList = nameList({"Q"});
    ShellFileRequest request;
    request.owner = &owner;
    request.operation = kShellMove;
    request.from = fromList.constData();
    request.to = toList.constData();
    QCOMPARE(shellFileOperation(request), kShellCancelled);
    QVERIFY(request.anyOperationsAborted);
    // The times are exact because they come from the fixture's clock, which the lambda moves on,
    // not from the real one. There is no fourth entry: the cancel took effect before another block
    // was copied.
    QCOMPARE(seen, (QStringList{"0 ms: no window", "600 ms: no window",
                                QString("1200 ms: Перемещение | Перемещение: %1/Big.exe").arg(c)}));
    // The small one had gone before; the big one stays whole, and no part of
    // it is left in the folder.
    QCOMPARE(entriesOf(f.currentFolder() + "/Q"), QStringList{"Small.exe"});
    QCOMPARE(contentOf(c + "/Big.exe"), blockOf(qint64(5) * 1024 * 1024, 'b'));
    // A cancel is the user's own wish, so it is reported by the result and the aborted flag, not
    // by a message.
    QVERIFY(f.dialogs.messages().isEmpty());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Set only for the child that acrossFileSystemsKilledMidway() starts. It has to be looked at
    // before the tests run, or the child would go through the whole suite and start children of
    // its own.
    const QString killedMoveRoot = qEnvironmentVariable("ORVEX_KILLED_MOVE_ROOT");
    if (!killedMoveRoot.isEmpty())
        return killedMoveChild(killedMoveRoot);
    FileOperationsTest test;
    // The exit code is the number of failed tests, so 0 means that none failed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fileoperations.moc"
