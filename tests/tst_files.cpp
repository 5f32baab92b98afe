// Windows-style file services over a temporary drive map: drives C: and D:
// are links in a dosdevices folder, the current folder is a third folder.

#include "filesizelimit.h"

#include "platform/files.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <sys/xattr.h>

using namespace platform;

namespace {

const char kDosAttrib[] = "user.DOSATTRIB";

bool writeFile(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int setDosAttrib(const QString &path, const QByteArray &value)
{
    const QByteArray name = QFile::encodeName(path);
    return ::setxattr(name.constData(), kDosAttrib, value.constData(), size_t(value.size()), 0) == 0 ? 0 : errno;
}

// The attribute's text, "<none>" when it is absent.
QByteArray dosAttrib(const QString &path)
{
    char buffer[64];
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), kDosAttrib, buffer, sizeof buffer);
    return n < 0 ? QByteArray("<none>") : QByteArray(buffer, n);
}

bool ownerMayWrite(const QString &path)
{
    return QFileInfo(path).permissions() & QFileDevice::WriteOwner;
}

// Runs `write` with files limited to 10 bytes, as on a full disk, and gives
// the error it raised. The limit ends before anything is checked or logged,
// so that the test's own output is not cut short.
std::optional<QString> failureOf(const std::function<void()> &write)
{
    FileSizeLimit limit(10);
    if (!limit.ok())
        return QStringLiteral("<the file size limit could not be set>");
    try {
        write();
    } catch (const Error &e) {
        return e.message();
    }
    return std::nullopt;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void findFirst_data();
    void findFirst();
    void findNextEnumerates();
    void findNextPassesOverDeletedEntries();

    void attributesRoundTrip();
    void dosAttribText_data();
    void dosAttribText();
    void attributesWithoutExtendedAttributes();

    void folderAndFileOperations();

    void fileStreamErrors_data();
    void fileStreamErrors();
    void fileStreamReadWrite();
    void fileStreamShortWrite();

    void writeFileAtomically_data();
    void writeFileAtomically();
    void writeFileAtomicallyKeepsOldFileOnFailedWrite();

    void pathRoundTrip_data();
    void pathRoundTrip();
    void windowsPathOfHostPaths();
    void driveLettersAndFolders();

private:
    QString c(const QString &rest) const { return m_driveC + QLatin1Char('/') + rest; }

    QTemporaryDir m_dir;
    QString m_driveC;   // canonical host folders
    QString m_driveD;
    QString m_cwd;
    QString m_previousCwd;
    bool m_xattr = false;
};

void TestFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString root = QFileInfo(m_dir.path()).canonicalFilePath();
    QDir(root).mkpath(QStringLiteral("dosdevices"));
    for (const char *name : {"drive_c", "drive_d", "cwd"})
        QDir(root).mkpath(QLatin1String(name));
    m_driveC = root + QStringLiteral("/drive_c");
    m_driveD = root + QStringLiteral("/drive_d");
    m_cwd = root + QStringLiteral("/cwd");
    QVERIFY(QFile::link(m_driveC, root + QStringLiteral("/dosdevices/c:")));
    QVERIFY(QFile::link(m_driveD, root + QStringLiteral("/dosdevices/d:")));
    services().driveMap = root + QStringLiteral("/dosdevices");
    m_previousCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_cwd));

    QVERIFY(writeFile(c("Copy.exe"), "0123456789"));
    QVERIFY(writeFile(c("Hidden/Copy.exe")));
    QVERIFY(writeFile(c("Dot/.Copy.exe")));
    QVERIFY(writeFile(c("System/Copy.exe")));
    QVERIFY(QDir().mkpath(c("Folder/Copy.exe")));
    QVERIFY(writeFile(c("ReadOnly/Copy.exe"), "old"));
    QVERIFY(QFile::setPermissions(c("ReadOnly/Copy.exe"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QVERIFY(writeFile(c("Windows/xcopy.exe")));
    QVERIFY(writeFile(c("Windows/svchost.exe")));
    QVERIFY(writeFile(c("NoDot/README")));
    for (const char *name : {"Temp1.exe", "Temp2.exe", "Temp10.exe", "README", ".hidden"})
        QVERIFY(writeFile(c(QStringLiteral("Wild/") + QLatin1String(name))));
    QVERIFY(QDir().mkpath(c("Wild/Sub")));
    QVERIFY(writeFile(m_driveD + QStringLiteral("/HOST.EXE")));
    QVERIFY(writeFile(m_cwd + QStringLiteral("/Auto.exe")));

    const int hidden = setDosAttrib(c("Hidden/Copy.exe"), "0x2");
    m_xattr = hidden == 0;
    if (m_xattr)
        QCOMPARE(setDosAttrib(c("System/Copy.exe"), "0x4"), 0);
    else
        qWarning("user.* extended attributes unusable here (%s): hidden/system cases skip",
                 qPrintable(systemErrorText(hidden)));
}

void TestFiles::cleanupTestCase()
{
    QDir::setCurrent(m_previousCwd);
    QFile::setPermissions(c("ReadOnly/Copy.exe"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    services().driveMap.clear();
}

void TestFiles::findFirst_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("attr");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("foundAttr");
    QTest::addColumn<bool>("needsXattr");

    QTest::newRow("exact name") << "C:\\Copy.exe" << 0 << 0 << "Copy.exe" << 32 << false;
    QTest::newRow("stored in other case") << "d:\\Host.exe" << 0 << 0 << "HOST.EXE" << 32 << false;
    QTest::newRow("folder in other case") << "c:\\WINDOWS\\XCopy.Exe" << 0 << 0 << "xcopy.exe" << 32 << false;
    QTest::newRow("hidden by attribute skipped") << "C:\\Hidden\\Copy.exe" << 0 << kFileNotFound << "" << 0 << true;
    QTest::newRow("hidden by attribute admitted") << "C:\\Hidden\\Copy.exe" << int(faHidden) << 0 << "Copy.exe" << 34 << true;
    QTest::newRow("dot name skipped") << "C:\\Dot\\.Copy.exe" << 0 << kFileNotFound << "" << 0 << false;
    QTest::newRow("dot name admitted") << "C:\\Dot\\.copy.exe" << int(faHidden) << 0 << ".Copy.exe" << 34 << false;
    QTest::newRow("system skipped") << "C:\\System\\Copy.exe" << int(faHidden) << kFileNotFound << "" << 0 << true;
    QTest::newRow("system admitted") << "C:\\System\\Copy.exe" << int(faSysFile) << 0 << "Copy.exe" << 36 << true;
    QTest::newRow("folder skipped") << "C:\\Folder\\Copy.exe" << 0 << kFileNotFound << "" << 0 << false;
    QTest::newRow("folder admitted") << "C:\\Folder\\Copy.exe" << int(faDirectory) << 0 << "Copy.exe" << 16 << false;
    QTest::newRow("folder with 63") << "C:\\Folder\\Copy.exe" << int(faAnyFile) << 0 << "Copy.exe" << 16 << false;
    QTest::newRow("read-only found") << "C:\\ReadOnly\\Copy.exe" << 0 << 0 << "Copy.exe" << 33 << false;
    QTest::newRow("missing drive") << "H:\\Flash.scr" << 0 << kPathNotFound << "" << 0 << false;
    QTest::newRow("missing folder") << "C:\\Nowhere\\Copy.exe" << 0 << kPathNotFound << "" << 0 << false;
    QTest::newRow("missing file") << "C:\\Windows\\Temp1.exe" << 0 << kFileNotFound << "" << 0 << false;
    QTest::newRow("wildcard in a folder") << "C:\\*\\Copy.exe" << 0 << kPathNotFound << "" << 0 << false;
    QTest::newRow("*.* takes a name without dot") << "C:\\NoDot\\*.*" << 0 << 0 << "README" << 32 << false;
    QTest::newRow("? is one character") << "C:\\Wild\\Temp1?.exe" << 0 << 0 << "Temp10.exe" << 32 << false;
    QTest::newRow("? is not zero characters") << "C:\\Windows\\xcopy?.exe" << 0 << kFileNotFound << "" << 0 << false;
    QTest::newRow("* ignores case") << "C:\\Wild\\tEMP2*" << 0 << 0 << "Temp2.exe" << 32 << false;
    QTest::newRow("relative name") << "Auto.exe" << 0 << 0 << "Auto.exe" << 32 << false;
    QTest::newRow("relative name other case") << "auto.EXE" << 0 << 0 << "Auto.exe" << 32 << false;
    QTest::newRow("mixed separators") << "C:/Windows\\svchost.exe" << 0 << 0 << "svchost.exe" << 32 << false;
    QTest::newRow("dot-dot") << "C:\\Windows\\..\\.\\Copy.exe" << 0 << 0 << "Copy.exe" << 32 << false;
    QTest::newRow("host path with backslashes")
        << QString(c("Windows/xcopy.exe")).replace(QLatin1Char('/'), QLatin1Char('\\')) << 0 << 0 << "xcopy.exe" << 32 << false;
    QTest::newRow("trailing separator") << "C:\\Windows\\" << int(faAnyFile) << kFileNotFound << "" << 0 << false;
    QTest::newRow("drive root alone") << "C:\\" << int(faAnyFile) << kFileNotFound << "" << 0 << false;
    QTest::newRow("invalid character") << "C:\\Co<py.exe" << 0 << kFileNotFound << "" << 0 << false;
    QTest::newRow("invalid NUL") << QStringLiteral("C:\\Copy.exe") + QChar(0) << 0 << kFileNotFound << "" << 0 << false;
}

void TestFiles::findFirst()
{
    QFETCH(QString, path);
    QFETCH(int, attr);
    QFETCH(int, result);
    QFETCH(QString, name);
    QFETCH(int, foundAttr);
    QFETCH(bool, needsXattr);
    if (needsXattr && !m_xattr)
        QSKIP("user.* extended attributes are not supported on this file system");

    TSearchRec rec;
    QCOMPARE(FindFirst(path, attr, rec), result);
    if (result == 0) {
        QCOMPARE(rec.Name, name);
        QCOMPARE(rec.Attr, foundAttr);
        QCOMPARE(FindNext(rec), kNoMoreFiles);
    }
    FindClose(rec);
    FindClose(rec);
    QCOMPARE(FindNext(rec), kNoMoreFiles);
}

void TestFiles::findNextEnumerates()
{
    const auto names = [](const QString &pattern, int attr) {
        QStringList found;
        TSearchRec rec;
        for (int r = FindFirst(pattern, attr, rec); r == 0; r = FindNext(rec)) {
            found << rec.Name;
            // A search of its own inside does not disturb this one.
            TSearchRec inner;
            if (FindFirst(QStringLiteral("C:\\Windows\\*"), 0, inner) == 0)
                FindNext(inner);
            FindClose(inner);
        }
        FindClose(rec);
        found.sort();
        return found;
    };
    QCOMPARE(names("C:\\Wild\\*", 0), QStringList({"README", "Temp1.exe", "Temp10.exe", "Temp2.exe"}));
    QCOMPARE(names("c:\\wild\\*.*", faAnyFile),
             QStringList({".hidden", "README", "Sub", "Temp1.exe", "Temp10.exe", "Temp2.exe"}));
    QCOMPARE(names("C:\\Wild\\Temp?.exe", 0), QStringList({"Temp1.exe", "Temp2.exe"}));

    TSearchRec rec;
    QCOMPARE(FindFirst(QStringLiteral("C:\\Copy.exe"), 0, rec), 0);
    QCOMPARE(rec.Size, 10);
    QCOMPARE(rec.Time, QFileInfo(c("Copy.exe")).lastModified());
    QCOMPARE(FindNext(rec), kNoMoreFiles);
    QCOMPARE(FindNext(rec), kNoMoreFiles);
    FindClose(rec);
}

void TestFiles::findNextPassesOverDeletedEntries()
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(writeFile(c(QStringLiteral("Gone/") + QLatin1String(name))));
    TSearchRec rec;
    QCOMPARE(FindFirst(QStringLiteral("C:\\Gone\\*.*"), faAnyFile, rec), 0);
    QCOMPARE(rec.Name, QStringLiteral("a.txt"));
    QVERIFY(QFile::remove(c("Gone/b.txt")));
    QCOMPARE(FindNext(rec), 0);
    QCOMPARE(rec.Name, QStringLiteral("c.txt"));
    QCOMPARE(FindNext(rec), kNoMoreFiles);
    FindClose(rec);
}

void TestFiles::attributesRoundTrip()
{
    if (!m_xattr)
        QSKIP("user.* extended attributes are not supported on this file system");
    const QString file = c("Attr/File.txt");
    QVERIFY(writeFile(file));
    const QString path = QStringLiteral("C:\\attr\\file.TXT");
    QCOMPARE(FileGetAttr(path), 32);

    QString reason;
    QVERIFY(FileSetAttr(path, faReadOnly | faArchive, &reason));
    QCOMPARE(FileGetAttr(path), 33);
    QVERIFY(!ownerMayWrite(file));

    QVERIFY(FileSetAttr(path, faHidden | faArchive, &reason));
    QCOMPARE(FileGetAttr(path), 34);
    QVERIFY(ownerMayWrite(file));
    QCOMPARE(dosAttrib(file), QByteArray("0x2"));

    // Read-only together with hidden and system (for an ordinary user the
    // attribute must be written before the write permission goes).
    QVERIFY(FileSetAttr(path, faReadOnly | faHidden | faSysFile, &reason));
    QCOMPARE(FileGetAttr(path), 39);
    QCOMPARE(dosAttrib(file), QByteArray("0x6"));
    QVERIFY(FileSetAttr(path, faArchive, &reason));
    QCOMPARE(FileGetAttr(path), 32);
    QCOMPARE(dosAttrib(file), QByteArray("<none>"));
    QVERIFY(ownerMayWrite(file));

    // A dot name is hidden until told otherwise.
    QVERIFY(writeFile(c("Attr/.profile")));
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Attr\\.profile")), 34);
    QVERIFY(FileSetAttr(QStringLiteral("C:\\Attr\\.profile"), faArchive, &reason));
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Attr\\.profile")), 32);

    // A hidden folder has the word 18.
    QVERIFY(QDir().mkpath(c("Attr/Sub")));
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Attr\\Sub")), 16);
    QVERIFY(FileSetAttr(QStringLiteral("C:\\Attr\\Sub"), faHidden | faDirectory, &reason));
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Attr\\Sub")), 18);

    QVERIFY(!FileSetAttr(QStringLiteral("C:\\Attr\\Missing.txt"), faArchive, &reason));
    QCOMPARE(reason, systemErrorText(ENOENT));
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Attr\\Missing.txt")), -1);
    QCOMPARE(FileGetAttr(QStringLiteral("H:\\Copy.exe")), -1);
}

void TestFiles::dosAttribText_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("attr");
    QTest::newRow("hidden") << QByteArray("0x2") << 34;
    QTest::newRow("hidden and archive") << QByteArray("0x22") << 34;
    QTest::newRow("system upper-case prefix") << QByteArray("0X4") << 36;
    QTest::newRow("both, with NUL") << QByteArray("0x6\0", 4) << 38;
    QTest::newRow("read-only bit ignored") << QByteArray("0x1") << 32;
    QTest::newRow("not hexadecimal") << QByteArray("zz") << 32;
}

void TestFiles::dosAttribText()
{
    if (!m_xattr)
        QSKIP("user.* extended attributes are not supported on this file system");
    QFETCH(QByteArray, value);
    QFETCH(int, attr);
    const QString file = c("Parse/Plain.txt");
    QVERIFY(writeFile(file));
    QCOMPARE(setDosAttrib(file, value), 0);
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Parse\\Plain.txt")), attr);
}

void TestFiles::attributesWithoutExtendedAttributes()
{
    // The process file system keeps no extended attributes.
    const QString file = QStringLiteral("/proc/self/comm");
    if (setDosAttrib(file, "0x2") != ENOTSUP)
        QSKIP("no file system without extended attributes to try here");
    QCOMPARE(FileGetAttr(file), 32);
    QString reason;
    QVERIFY(!FileSetAttr(file, faHidden | faArchive, &reason));
    QCOMPARE(reason, systemErrorText(ENOTSUP));
    QVERIFY(FileSetAttr(file, faArchive, &reason));
}

void TestFiles::folderAndFileOperations()
{
    QString reason;
    QVERIFY(CreateDir(QStringLiteral("C:\\Ops"), &reason));
    QVERIFY(DirectoryExists(QStringLiteral("c:\\OPS")));
    QVERIFY(!FileExists(QStringLiteral("c:\\OPS")));
    QVERIFY(!CreateDir(QStringLiteral("c:\\ops"), &reason));
    QCOMPARE(reason, systemErrorText(EEXIST));
    QVERIFY(!CreateDir(QStringLiteral("C:\\Missing\\Sub"), &reason));
    QCOMPARE(reason, systemErrorText(ENOENT));
    QVERIFY(!CreateDir(QStringLiteral("H:\\Data"), &reason));
    QCOMPARE(reason, systemErrorText(ENOENT));
    QVERIFY(CreateDir(QStringLiteral("Data"), &reason));
    QVERIFY(QFileInfo(m_cwd + QStringLiteral("/Data")).isDir());

    QVERIFY(writeFile(c("Ops/File.txt")));
    QVERIFY(FileExists(QStringLiteral("C:\\ops\\FILE.txt")));
    QVERIFY(!DirectoryExists(QStringLiteral("C:\\ops\\FILE.txt")));
    QVERIFY(!RemoveDir(QStringLiteral("C:\\Ops"), &reason));
    QCOMPARE(reason, systemErrorText(ENOTEMPTY));
    QVERIFY(!DeleteFile(QStringLiteral("C:\\Ops"), &reason));
    QCOMPARE(reason, systemErrorText(EISDIR));
    QVERIFY(!RemoveDir(QStringLiteral("C:\\Ops\\File.txt"), &reason));
    QCOMPARE(reason, systemErrorText(ENOTDIR));

    QVERIFY(FileSetAttr(QStringLiteral("C:\\Ops\\File.txt"), faReadOnly, &reason));
    QVERIFY(!DeleteFile(QStringLiteral("C:\\Ops\\File.txt"), &reason));
    QCOMPARE(reason, systemErrorText(EACCES));
    QVERIFY(FileExists(QStringLiteral("C:\\Ops\\File.txt")));
    QVERIFY(FileSetAttr(QStringLiteral("C:\\Ops\\File.txt"), faArchive, &reason));
    QVERIFY(DeleteFile(QStringLiteral("c:\\ops\\file.txt"), &reason));
    QVERIFY(!FileExists(QStringLiteral("C:\\Ops\\File.txt")));
    QVERIFY(!DeleteFile(QStringLiteral("C:\\Ops\\File.txt"), &reason));
    QCOMPARE(reason, systemErrorText(ENOENT));
    QVERIFY(RemoveDir(QStringLiteral("C:\\Ops"), &reason));
    QVERIFY(!DirectoryExists(QStringLiteral("C:\\Ops")));
    QVERIFY(!FileExists(QStringLiteral("H:\\Copy.exe")));
    QVERIFY(!DirectoryExists(QStringLiteral("H:\\")));
    QVERIFY(DirectoryExists(QStringLiteral("D:")));
}

void TestFiles::fileStreamErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    const QString open = QStringLiteral("Cannot open file \"%1\". %2");
    const QString create = QStringLiteral("Cannot create file \"%1\". %2");
    QTest::newRow("missing file, stored case of folder")
        << "c:\\windows\\Scan.orv" << int(FileStream::OpenRead)
        << open.arg(c("Windows/Scan.orv"), systemErrorText(ENOENT));
    QTest::newRow("missing drive") << "H:\\Scan.orv" << int(FileStream::OpenRead)
                                   << open.arg("H:\\Scan.orv", systemErrorText(ENOENT));
    QTest::newRow("read-only for writing") << "C:\\ReadOnly\\Copy.exe" << int(FileStream::OpenReadWrite)
                                           << open.arg(c("ReadOnly/Copy.exe"), systemErrorText(EACCES));
    QTest::newRow("folder") << "C:\\Windows" << int(FileStream::OpenRead)
                            << open.arg(c("Windows"), systemErrorText(EISDIR));
    QTest::newRow("create in missing folder") << "C:\\Cureds\\NEW.novir" << int(FileStream::Create)
                                              << create.arg(c("Cureds/NEW.novir"), systemErrorText(ENOENT));
    QTest::newRow("create over read-only") << "C:\\ReadOnly\\Copy.exe" << int(FileStream::Create)
                                           << create.arg(c("ReadOnly/Copy.exe"), systemErrorText(EACCES));
    QTest::newRow("relative") << "Logs\\Scan.log" << int(FileStream::Create)
                              << create.arg(m_cwd + QStringLiteral("/Logs/Scan.log"), systemErrorText(ENOENT));
}

void TestFiles::fileStreamErrors()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    QFETCH(QString, message);
    try {
        FileStream stream(path, FileStream::Mode(mode));
        QFAIL("the file opened");
    } catch (const Error &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(readFile(c("ReadOnly/Copy.exe")), QByteArray("old"));
}

void TestFiles::fileStreamReadWrite()
{
    QVERIFY(writeFile(c("Stream/Data.bin"), "an older and longer content"));
    {
        FileStream out(QStringLiteral("c:\\stream\\data.BIN"), FileStream::Create);
        QCOMPARE(out.hostPath(), c("Stream/Data.bin"));
        QCOMPARE(out.size(), 0);
        out.write("0123456789", 10);
        QCOMPARE(out.size(), 10);
    }
    FileStream in(QStringLiteral("C:\\Stream\\Data.bin"), FileStream::OpenRead);
    char buffer[16];
    QCOMPARE(in.read(buffer, 4), 4);
    QCOMPARE(QByteArray(buffer, 4), QByteArray("0123"));
    QCOMPARE(in.read(buffer, sizeof buffer), 6);
    QCOMPARE(QByteArray(buffer, 6), QByteArray("456789"));
    QCOMPARE(in.read(buffer, sizeof buffer), 0);

    {
        FileStream both(QStringLiteral("C:\\Stream\\Data.bin"), FileStream::OpenReadWrite);
        QCOMPARE(both.readAll(), QByteArray("0123456789"));
        both.write("AB", 2);
    }
    QCOMPARE(readFile(c("Stream/Data.bin")), QByteArray("0123456789AB"));

    FileStream fresh(QStringLiteral("C:\\Stream\\New.bin"), FileStream::Create);
    QVERIFY(QFileInfo::exists(c("Stream/New.bin")));
}

void TestFiles::fileStreamShortWrite()
{
    FileStream out(QStringLiteral("C:\\Stream\\Big.bin"), FileStream::Create);
    const QByteArray content(100, 'x');
    const std::optional<QString> message = failureOf([&] { out.write(content.constData(), content.size()); });
    QCOMPARE(message.value_or("<written>"),
             QStringLiteral("Cannot create file \"%1\". %2").arg(c("Stream/Big.bin"), systemErrorText(EFBIG)));
}

void TestFiles::writeFileAtomically_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");   // empty: succeeds
    QTest::addColumn<QString>("hostPath");
    QTest::newRow("new file") << "C:\\Logs\\scan.log" << "" << c("Logs/scan.log");
    QTest::newRow("replaces, stored case") << "c:\\LOGS\\Old.log" << "" << c("Logs/old.log");
    QTest::newRow("missing folder") << "C:\\Nowhere\\Scan.log" << systemErrorText(ENOENT) << c("Nowhere/Scan.log");
    QTest::newRow("parent is a file") << "C:\\Copy.exe\\Scan.log" << systemErrorText(ENOTDIR) << c("Copy.exe/Scan.log");
    QTest::newRow("read-only old file") << "C:\\ReadOnly\\Copy.exe" << systemErrorText(EACCES) << c("ReadOnly/Copy.exe");
    QTest::newRow("a folder") << "C:\\Windows" << systemErrorText(EISDIR) << c("Windows");
    QTest::newRow("missing drive") << "H:\\Scan.log" << systemErrorText(ENOENT) << "H:\\Scan.log";
}

void TestFiles::writeFileAtomically()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(QString, hostPath);
    QVERIFY(writeFile(c("Logs/old.log"), "old"));
    const QByteArray before = readFile(hostPath);
    try {
        platform::writeFileAtomically(path, "new content");
        QVERIFY2(reason.isEmpty(), "the write should have failed");
        QCOMPARE(readFile(hostPath), QByteArray("new content"));
    } catch (const Error &e) {
        QVERIFY2(!reason.isEmpty(), qPrintable(e.message()));
        QCOMPARE(e.message(), QStringLiteral("Cannot create file \"%1\". %2").arg(hostPath, reason));
        QCOMPARE(readFile(hostPath), before);
    }
}

void TestFiles::writeFileAtomicallyKeepsOldFileOnFailedWrite()
{
    QVERIFY(writeFile(c("Keep/State.orv"), "old"));
    const std::optional<QString> message = failureOf(
        [] { platform::writeFileAtomically(QStringLiteral("C:\\Keep\\State.orv"), QByteArray(100, 'n')); });
    QCOMPARE(message.value_or("<written>"),
             QStringLiteral("Cannot create file \"%1\". %2").arg(c("Keep/State.orv"), systemErrorText(EFBIG)));
    QCOMPARE(readFile(c("Keep/State.orv")), QByteArray("old"));
    QCOMPARE(QDir(c("Keep")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"State.orv"});
}

void TestFiles::pathRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("hostPath");   // empty: no host path
    QTest::addColumn<QString>("windowsPath");
    QTest::newRow("drive root") << "C:\\" << m_driveC << "C:\\";
    QTest::newRow("bare drive") << "d:" << m_driveD << "D:\\";
    QTest::newRow("stored case") << "c:\\windows\\XCOPY.EXE" << c("Windows/xcopy.exe") << "C:\\Windows\\xcopy.exe";
    QTest::newRow("other drive") << "d:\\Host.exe" << m_driveD + "/HOST.EXE" << "D:\\HOST.EXE";
    QTest::newRow("missing parts as written") << "C:\\windows\\New\\File.txt" << c("Windows/New/File.txt")
                                              << "C:\\Windows\\New\\File.txt";
    QTest::newRow("dot-dot stays on the drive") << "C:\\..\\..\\Copy.exe" << c("Copy.exe") << "C:\\Copy.exe";
    QTest::newRow("relative") << "auto.exe" << m_cwd + "/Auto.exe" << m_cwd + "/Auto.exe";
    QTest::newRow("missing drive") << "e:\\x" << "" << "";
    QTest::newRow("invalid") << "C:\\a|b" << "" << "";
}

void TestFiles::pathRoundTrip()
{
    QFETCH(QString, path);
    QFETCH(QString, hostPath);
    QFETCH(QString, windowsPath);
    const std::optional<QString> host = hostPathOf(path);
    if (hostPath.isEmpty()) {
        QVERIFY(!host);
        return;
    }
    QVERIFY(host);
    QCOMPARE(*host, hostPath);
    QCOMPARE(windowsPathOf(*host), windowsPath);
}

void TestFiles::windowsPathOfHostPaths()
{
    // Through the drive map's own link, and with untidy separators.
    QCOMPARE(windowsPathOf(services().driveMap + QStringLiteral("/c:/Windows/")), QStringLiteral("C:\\Windows"));
    QCOMPARE(windowsPathOf(m_driveD + QStringLiteral("//Sub/../HOST.EXE")), QStringLiteral("D:\\HOST.EXE"));
    // A sibling whose name begins like the drive's folder is not on the drive.
    QVERIFY(QDir().mkpath(m_driveC + QStringLiteral("2")));
    QCOMPARE(windowsPathOf(m_driveC + QStringLiteral("2")), m_driveC + QStringLiteral("2"));
    QCOMPARE(windowsPathOf(QStringLiteral("/usr//lib/")), QStringLiteral("/usr/lib"));

    // A drive inside another one: the more specific one names the path.
    const QString map = services().driveMap;
    QVERIFY(QFile::link(c("Windows"), map + QStringLiteral("/w:")));
    QCOMPARE(windowsPathOf(c("Windows/xcopy.exe")), QStringLiteral("W:\\xcopy.exe"));
    QCOMPARE(windowsPathOf(c("Copy.exe")), QStringLiteral("C:\\Copy.exe"));
    QVERIFY(QFile::remove(map + QStringLiteral("/w:")));
}

void TestFiles::driveLettersAndFolders()
{
    const QString map = services().driveMap;
    QCOMPARE(driveLetters(), QStringList({"C", "D"}));
    QVERIFY(QDir().mkpath(map + QStringLiteral("/e:")));                     // a plain folder is a drive
    QVERIFY(QFile::link(m_dir.path() + QStringLiteral("/gone"), map + QStringLiteral("/x:")));  // leads nowhere
    QVERIFY(writeFile(map + QStringLiteral("/f:")));                          // a file is no drive
    QVERIFY(QDir().mkpath(map + QStringLiteral("/unc")));
    QCOMPARE(driveLetters(), QStringList({"C", "D", "E"}));
    TSearchRec rec;
    QCOMPARE(FindFirst(QStringLiteral("X:\\*.*"), faAnyFile, rec), kPathNotFound);
    QCOMPARE(FindFirst(QStringLiteral("F:\\*.*"), faAnyFile, rec), kPathNotFound);
    QVERIFY(writeFile(map + QStringLiteral("/e:/Flash.scr")));
    QCOMPARE(FindFirst(QStringLiteral("E:\\FLASH.SCR"), 0, rec), 0);
    QCOMPARE(rec.Name, QStringLiteral("Flash.scr"));
    FindClose(rec);
    QVERIFY(QDir(map + QStringLiteral("/e:")).removeRecursively());
    QVERIFY(QFile::remove(map + QStringLiteral("/x:")));
    QVERIFY(QFile::remove(map + QStringLiteral("/f:")));
    QCOMPARE(driveLetters(), QStringList({"C", "D"}));

    const QString saved = services().programFolder;
    services().programFolder = QStringLiteral("/opt/orvex");
    QCOMPARE(programFolder(), QStringLiteral("/opt/orvex/"));
    services().programFolder.clear();
    QCOMPARE(programFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    services().programFolder = saved;
    QCOMPARE(currentFolder(), m_cwd + QLatin1Char('/'));
}

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
