// Windows-style file services over a temporary drive map: drives C: and D:
// are links in a dosdevices folder, the current folder is a third folder.

#include "filesizelimit.h"
#include "hostbytes.h"
#include "lockedfolder.h"

#include "platform/files.h"
#include "platform/files/host.h"
#include "platform/files/readwatch.h"
#include "platform/error.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <QTranslator>
#include <QLibraryInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;

namespace {

// The extended attribute through which setDosAttrib and dosAttrib plant and inspect the hidden and
// system bits behind the back of the file services, so that the tests do not rely on FileSetAttr
// to check FileGetAttr.
const char kDosAttrib[] = "user.DOSATTRIB";

// Opening with WriteOnly empties a file that is already there, so a second call for the same path
// replaces its content. The answer is false when the file cannot be opened or when fewer bytes
// than given were accepted.
bool writeFile(const QString &path, const QByteArray &content = "x")
{
    // Makes the parent folders, so a test can name a nested path at once. The result is not looked
    // at, because a folder that could not be made shows up as a failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that cannot be opened gives the marker text instead of an empty array. It thus differs
// from an empty file, and comparing the text before and after a failed operation also proves that
// a missing file stayed missing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives 0 or the error number, because callers need more than success: initTestCase prints the
// error and attributesWithoutExtendedAttributes looks for ENOTSUP. The size is passed on its own,
// so a value holding a NUL, such as the four bytes "0x6\0", is stored whole.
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

// Looks at the owner's permission bit itself, not at whether this process could write. A
// privileged user may write to a file without that bit, so asking about access would give another
// answer there.
bool ownerMayWrite(const QString &path)
{
    return QFileInfo(path).permissions() & QFileDevice::WriteOwner;
}

// Runs `write` with files limited to 10 bytes, as on a full disk, and gives
// the error it raised. The limit ends before anything is checked or logged,
// so that the test's own output is not cut short.
std::optional<QString> failureOf(const std::function<void()> &write)
{
    // Lives until the function returns, so it covers the call of `write` and ends on each way out.
    // If it cannot be set, the text returned matches no expected message, and the calling test
    // fails with a readable reason instead of passing by luck.
    FileSizeLimit limit(10);
    if (!limit.ok())
        return QStringLiteral("<the file size limit could not be set>");
    // No value means that `write` finished without raising anything. Callers turn that into
    // "<written>", so a write that wrongly succeeds shows as a plain text difference.
    try {
        write();
    } catch (const Error &e) {
        return e.message();
    }
    return std::nullopt;
}

// Goes back to the folder that was current when it was made.
class CurrentFolderGuard {
public:
    // The folder is remembered by its path, so the guard must be made while that folder still
    // exists and before another one is entered. goneCurrentFolder makes its guard first for this
    // reason.
    CurrentFolderGuard() : m_saved(QDir::currentPath()) {}
    // Runs also when a QVERIFY or QCOMPARE leaves the test early. Without it, one failed test
    // would leave the relative paths of all later tests pointing at the wrong folder.
    ~CurrentFolderGuard() { QDir::setCurrent(m_saved); }

private:
    QString m_saved;
};

// Puts a folder's modification time an hour back, so that its listing has
// settled and may be kept.
bool settle(const QString &folder, qint64 secondsAgo = 3600)
{
    // utimensat takes two times, access first and modification second, and both get the same value
    // here. The change time cannot be set this way: the kernel moves it to the present, so it
    // still betrays that something happened.
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0;
}

// The names a search for the pattern finds, in the order it finds them.
QStringList namesFound(const QString &pattern, int attr = faAnyFile)
{
    // An empty list stands for no match as well as for a missing drive or folder, because the code
    // that ended the loop is dropped. A test that cares which of them it was calls FindFirst
    // itself.
    QStringList names;
    TSearchRec rec;
    for (int r = FindFirst(pattern, attr, rec); r == 0; r = FindNext(rec))
        names << rec.Name;
    // The search is closed also when FindFirst failed, so the same call pattern serves for hits
    // and misses.
    FindClose(rec);
    return names;
}

// What a search for each pattern in the folder should find, from the
// folder's own listing: "*", "*.txt" or a name, without regard to case.
QStringList expectedNames(const QString &folder, const QString &pattern)
{
    // This listing comes from QDir and not from the file services, which makes it an independent
    // answer to compare with. Another wildcard, such as "file?.txt", would be taken for a literal
    // name here and match nothing.
    QStringList names;
    // Hidden and system entries are asked for because the searches compared with this use
    // faAnyFile. "." and ".." are left out, as searches are not expected to report them.
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (pattern == QLatin1String("*") ||
            (pattern == QLatin1String("*.txt") && entry.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) ||
            entry.compare(pattern, Qt::CaseInsensitive) == 0)
            names << entry;
    // Sorts by the bytes of the names, the order in which the tests expect searches to report
    // them. "TWIN.TXT" comes before "Twin.txt" because "W" is 0x57 and "w" is 0x77. A locale-aware
    // order would put such twins differently.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

// Whether the kernel tells of every change on the file system of `path`,
// so that a kept listing follows changes rather than being read again.
bool changesFollowed(const QString &path)
{
    // A path that cannot be examined counts as not followed. changesBetweenLookUps then gives up
    // its check on the number of folder reads instead of failing.
    struct statfs fs;
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return false;
    // The type of f_type differs between architectures, so it is converted before it is compared
    // with the constants.
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:
    case 0x58465342:
    case 0x9123683E:
    case 0x01021994:
    case 0xF2F52010:
        return true;
    // A file system missing from the list costs a test its count of folder reads, not its check of
    // the names found, since the names are compared before this function is asked.
    default:
        return false;
    }
}

// Sets a bound of the file services for as long as it lives.
class BoundGuard {
public:
    // Relies on the setter returning the value it replaces: one call both sets the new bound and
    // gives the one to put back. Guards for different bounds can live side by side, as in
    // changesBetweenLookUps.
    BoundGuard(size_t (*set)(size_t), size_t value) : m_set(set), m_previous(set(value)) {}
    ~BoundGuard() { m_set(m_previous); }
    // A copy would put the old bound back when it ends, while the first guard still counts on the
    // new one.
    BoundGuard(const BoundGuard &) = delete;
    BoundGuard &operator=(const BoundGuard &) = delete;

private:
    // A plain function pointer, so the setter must be a free or static function that takes the new
    // bound and returns the old one, like detail::setLargestKeptListing.
    size_t (*m_set)(size_t);
    size_t m_previous;
};

// Makes one change of the table below to the folder; whether it was made.
bool makeChange(const QString &change, const QString &folder, const QString &other)
{
    // Both prefixes end in a slash, so a bare name can be appended to either of them.
    const QByteArray f = QFile::encodeName(folder) + '/', o = QFile::encodeName(other) + '/';
    // The system call is used because it replaces an existing target in one step, which "renamed
    // over another" needs. QFile::rename refuses when the target exists.
    const auto move = [](const QByteArray &from, const QByteArray &to) { return ::rename(from, to) == 0; };
    const auto make = [&](const char *name) { return writeFile(folder + QLatin1Char('/') + QLatin1String(name)); };
    const auto remove = [&](const char *name) {
        return QFile::remove(folder + QLatin1Char('/') + QLatin1String(name));
    };
    // The table is built anew on each call and its functions refer to the locals above, so they
    // must not outlive this call. Only the one looked up below is run; a name that is not in the
    // table gives false, which the caller reports as a change not made.
    const QHash<QString, std::function<bool()>> changes = {
        {"made", [&] { return make("new.txt"); }},
        {"removed", [&] { return remove("file3.txt"); }},
        {"renamed", [&] { return move(f + "file4.txt", f + "renamed.txt"); }},
        {"moved in", [&] { return move(o + "came.txt", f + "came.txt"); }},
        {"moved out", [&] { return move(f + "file5.txt", o + "file5.txt"); }},
        {"case twin made", [&] { return make("FILE1.TXT"); }},
        {"case twin removed", [&] { return remove("Twin.txt"); }},
        {"renamed over another", [&] { return move(f + "file6.txt", f + "file7.txt"); }},
        {"two swapped",
         [&] { return ::renameat2(AT_FDCWD, f + "a.txt", AT_FDCWD, f + "b.txt", RENAME_EXCHANGE) == 0; }},
        {"made and removed",
         [&] {
             // The order matters. A name is made and removed, then appears in another case, and
             // file3.txt is replaced by a new file of the same name. In the end the folder has
             // gained NEW.TXT and still lists file3.txt, so a reader that miscounts the steps
             // between would differ from it.
             return make("new.txt") && remove("new.txt") && make("NEW.TXT") && remove("file3.txt") && make("file3.txt");
         }},
        {"folder replaced",
         [&] {
             // The old folder goes into the other one as "old", and writeFile then makes a new
             // folder at the same path with just two files. Its time is put back two hours, so a
             // recent modification time does not give the exchange away.
             return move(QFile::encodeName(folder), o + "old") && make("file3.txt") && make("new.txt") &&
                    settle(folder, 7200);
         }},
        {"events lost", [&] { return make("new.txt") && make("renamed.txt") && make("FILE1.TXT"); }},
    };
    const auto it = changes.constFind(change);
    return it != changes.cend() && (*it)();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first and
// cleanupTestCase last, and calls a "_data" slot before the test it feeds. The tests share one
// folder tree and one drive map. A test that changes the drive map, the current folder or a common
// file such as Copy.exe must put it back, since later tests count on them.
class FilesTest : public QObject {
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
    void fileStreamRead();

    void writeFileAtomically_data();
    void writeFileAtomically();
    void writeFileAtomicallyKeepsOldFileOnFailedWrite();

    void pathRoundTrip_data();
    void pathRoundTrip();
    void windowsPathOfHostPaths();
    void driveLettersAndFolders();

    void hostTextKeepsBytes();
    void hostileCurrentFolder_data();
    void hostileCurrentFolder();
    void goneCurrentFolder();
    void namesThatDifferOnlyInCase();
    void pathForms_data();
    void pathForms();
    void relativeWinePrefix();
    void linksAreReparsePoints();
    void keptListingsFollowChanges();
    void largeFoldersGiveWhatTheirListingGives();
    void everyNameOfAFolderOverTheLimitIsFound();
    void aChangeDuringARunProvesNothing();
    void onlyTheNextPartOnTheWayCounts_data();
    void onlyTheNextPartOnTheWayCounts();
    void scopesTakeFoldersAsFirstFound();
    void changesBetweenLookUps_data();
    void changesBetweenLookUps();
    void plantedLinksAreReplaced_data();
    void plantedLinksAreReplaced();
    void writableFileInALockedFolder();
    void reasonsComeFromTheErrorNumber();

private:
    // Gives the host path of something on drive C:. The rest is joined as it stands, with forward
    // slashes, and must be spelled as stored on disk when it serves as an expected value.
    QString c(const QString &rest) const { return m_driveC + QLatin1Char('/') + rest; }

    // Holds everything the tests make and removes it when the object ends, which is why
    // cleanupTestCase leaves the folder first.
    QTemporaryDir m_dir;
    QString m_driveC; // canonical host folders
    QString m_driveD;
    // Lies beside the two drive folders and not inside them, so paths relative to it belong to no
    // lettered drive and turn back into host paths.
    QString m_cwd;
    QString m_root;
    QString m_previousCwd;
    // Found out once in initTestCase by trying. Tests and rows that need the hidden or system bit
    // stored in an attribute skip when it is false.
    bool m_xattr = false;
};

// Builds the tree that the tables below refer to. A QVERIFY that fails here makes Qt Test skip the
// tests, so none of them runs on half a tree.
void FilesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The temporary folder may itself be reached through a link. Expected host paths are compared
    // as texts, so they have to start from the resolved path.
    const QString root = QFileInfo(m_dir.path()).canonicalFilePath();
    QDir(root).mkpath(QStringLiteral("dosdevices"));
    for (const char *name : {"drive_c", "drive_d", "cwd"})
        QDir(root).mkpath(QLatin1String(name));
    m_driveC = root + QStringLiteral("/drive_c");
    m_driveD = root + QStringLiteral("/drive_d");
    m_cwd = root + QStringLiteral("/cwd");
    m_root = root;
    // A drive is an entry named by its letter and a colon that leads to the drive's folder. H: is
    // left out on purpose: the tables use it as the missing drive.
    QVERIFY(QFile::link(m_driveC, root + QStringLiteral("/dosdevices/c:")));
    QVERIFY(QFile::link(m_driveD, root + QStringLiteral("/dosdevices/d:")));
    services().driveMap = root + QStringLiteral("/dosdevices");
    m_previousCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_cwd));

    QVERIFY(writeFile(c("Copy.exe"), "0123456789"));
    QVERIFY(writeFile(c("Hidden/Copy.exe")));
    QVERIFY(writeFile(c("Dot/.Copy.exe")));
    QVERIFY(writeFile(c("System/Copy.exe")));
    // A folder with the name of a program, which lets the rows check that the attribute filter and
    // not the name decides whether it is reported.
    QVERIFY(QDir().mkpath(c("Folder/Copy.exe")));
    QVERIFY(writeFile(c("ReadOnly/Copy.exe"), "old"));
    // Read-only is expressed by taking the owner's write permission away. The row "read-only
    // found" expects 33 for this file, the archive value 32 plus 1.
    QVERIFY(QFile::setPermissions(c("ReadOnly/Copy.exe"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QVERIFY(writeFile(c("Windows/xcopy.exe")));
    QVERIFY(writeFile(c("Windows/svchost.exe")));
    // A place outside both drives, reached from C: through the link "Linked" made next. The write
    // tests expect a path through that link to be refused.
    QVERIFY(writeFile(root + QStringLiteral("/elsewhere/old.log"), "someone else's"));
    QVERIFY(QFile::link(root + QStringLiteral("/elsewhere"), c("Linked")));
    QVERIFY(writeFile(c("NoDot/README")));
    // Temp1, Temp2 and Temp10 tell a "?" for one character from a "*", README has no dot at all,
    // and .hidden counts as hidden by its name.
    for (const char *name : {"Temp1.exe", "Temp2.exe", "Temp10.exe", "README", ".hidden"})
        QVERIFY(writeFile(c(QStringLiteral("Wild/") + QLatin1String(name))));
    QVERIFY(QDir().mkpath(c("Wild/Sub")));
    QVERIFY(writeFile(m_driveD + QStringLiteral("/HOST.EXE")));
    QVERIFY(writeFile(m_cwd + QStringLiteral("/Auto.exe")));

    // This one call prepares the hidden file and finds out whether the file system takes such
    // attributes. If it did, the same call for the system file has to succeed; if not, the reason
    // is printed and the dependent cases skip.
    const int hidden = setDosAttrib(c("Hidden/Copy.exe"), "0x2");
    m_xattr = hidden == 0;
    if (m_xattr)
        QCOMPARE(setDosAttrib(c("System/Copy.exe"), "0x4"), 0);
    else
        qWarning("user.* extended attributes unusable here (%s): hidden/system cases skip",
                 qPrintable(systemErrorText(hidden)));
}

void FilesTest::cleanupTestCase()
{
    // The process must leave the temporary tree before m_dir removes it. The write permission
    // taken away in initTestCase is given back as well.
    QDir::setCurrent(m_previousCwd);
    QFile::setPermissions(c("ReadOnly/Copy.exe"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    services().driveMap.clear();
}

void FilesTest::findFirst_data()
{
    // Rows whose result is not 0 carry an empty name and attribute 0 as fillers; findFirst reads
    // those two columns just for rows that find something.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("attr");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("foundAttr");
    QTest::addColumn<bool>("needsXattr");

    // The attribute words are sums: 32 is a plain file, 33 adds read-only (1), 34 hidden (2) and
    // 36 system (4), while a folder gives 16.
    QTest::newRow("exact name") << "C:\\Copy.exe" << 0 << 0 << "Copy.exe" << 32 << false;
    QTest::newRow("stored in other case") << "d:\\Host.exe" << 0 << 0 << "HOST.EXE" << 32 << false;
    QTest::newRow("folder in other case") << "c:\\WINDOWS\\XCopy.Exe" << 0 << 0 << "xcopy.exe" << 32 << false;
    QTest::newRow("hidden by attribute skipped") << "C:\\Hidden\\Copy.exe" << 0 << kFileNotFound << "" << 0 << true;
    QTest::newRow("hidden by attribute admitted")
        << "C:\\Hidden\\Copy.exe" << int(faHidden) << 0 << "Copy.exe" << 34 << true;
    QTest::newRow("dot name skipped") << "C:\\Dot\\.Copy.exe" << 0 << kFileNotFound << "" << 0 << false;
    // No extended attribute is set on this file. The 2 in 34 comes from the leading dot alone, so
    // the row runs also where attributes are unsupported.
    QTest::newRow("dot name admitted") << "C:\\Dot\\.copy.exe" << int(faHidden) << 0 << ".Copy.exe" << 34 << false;
    QTest::newRow("system skipped") << "C:\\System\\Copy.exe" << int(faHidden) << kFileNotFound << "" << 0 << true;
    QTest::newRow("system admitted") << "C:\\System\\Copy.exe" << int(faSysFile) << 0 << "Copy.exe" << 36 << true;
    QTest::newRow("folder skipped") << "C:\\Folder\\Copy.exe" << 0 << kFileNotFound << "" << 0 << false;
    QTest::newRow("folder admitted") << "C:\\Folder\\Copy.exe" << int(faDirectory) << 0 << "Copy.exe" << 16 << false;
    QTest::newRow("folder with 63") << "C:\\Folder\\Copy.exe" << int(faAnyFile) << 0 << "Copy.exe" << 16 << false;
    QTest::newRow("read-only found") << "C:\\ReadOnly\\Copy.exe" << 0 << 0 << "Copy.exe" << 33 << false;
    // From here on the two failure codes are kept apart: a missing drive or a missing folder on
    // the way gives kPathNotFound, while a folder that exists but lacks the last name gives
    // kFileNotFound.
    QTest::newRow("missing drive") << "H:\\Flash.scr" << 0 << kPathNotFound << "" << 0 << false;
    QTest::newRow("missing folder") << "C:\\Nowhere\\Copy.exe" << 0 << kPathNotFound << "" << 0 << false;
    QTest::newRow("missing file") << "C:\\Windows\\Temp1.exe" << 0 << kFileNotFound << "" << 0 << false;
    // Wildcards count in the last part alone. Even though C: holds several folders with a
    // Copy.exe, a "*" before the last separator names no folder.
    QTest::newRow("wildcard in a folder") << "C:\\*\\Copy.exe" << 0 << kPathNotFound << "" << 0 << false;
    QTest::newRow("*.* takes a name without dot") << "C:\\NoDot\\*.*" << 0 << 0 << "README" << 32 << false;
    QTest::newRow("? is one character") << "C:\\Wild\\Temp1?.exe" << 0 << 0 << "Temp10.exe" << 32 << false;
    // Folder Windows holds xcopy.exe, which would match if "?" could also stand for nothing.
    QTest::newRow("? is not zero characters") << "C:\\Windows\\xcopy?.exe" << 0 << kFileNotFound << "" << 0 << false;
    QTest::newRow("* ignores case") << "C:\\Wild\\tEMP2*" << 0 << 0 << "Temp2.exe" << 32 << false;
    QTest::newRow("relative name") << "Auto.exe" << 0 << 0 << "Auto.exe" << 32 << false;
    QTest::newRow("relative name other case") << "auto.EXE" << 0 << 0 << "Auto.exe" << 32 << false;
    QTest::newRow("mixed separators") << "C:/Windows\\svchost.exe" << 0 << 0 << "svchost.exe" << 32 << false;
    // "Windows\.." leads back to the root and "." adds nothing, so the path ends at the Copy.exe
    // in the root of C:.
    QTest::newRow("dot-dot") << "C:\\Windows\\..\\.\\Copy.exe" << 0 << 0 << "Copy.exe" << 32 << false;
    // A host path with its slashes turned round begins with one backslash and so is relative to
    // the root of the current drive. The current folder lies on no lettered drive, so that root is
    // the host's own, and the text leads to the very file it was made from.
    QTest::newRow("root-relative on the Z: of a folder outside every drive")
        << QString(c("Windows/xcopy.exe")).replace(QLatin1Char('/'), QLatin1Char('\\')) << 0 << 0 << "xcopy.exe" << 32
        << false;
    // The text after the last separator is empty and matches nothing, although the folder before
    // it exists and the filter would admit it.
    QTest::newRow("trailing separator") << "C:\\Windows\\" << int(faAnyFile) << kFileNotFound << "" << 0 << false;
    QTest::newRow("drive root alone") << "C:\\" << int(faAnyFile) << kFileNotFound << "" << 0 << false;
    QTest::newRow("invalid character") << "C:\\Co<py.exe" << 0 << kFileNotFound << "" << 0 << false;
    // The NUL must make the name invalid. Were it taken as the end of the text, the existing
    // C:\Copy.exe would be found.
    QTest::newRow("invalid NUL") << QStringLiteral("C:\\Copy.exe") + QChar(0) << 0 << kFileNotFound << "" << 0 << false;
}

void FilesTest::findFirst()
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
    // The code is compared first; the record's other fields are read only after a successful
    // search.
    QCOMPARE(FindFirst(path, attr, rec), result);
    if (result == 0) {
        QCOMPARE(rec.Name, name);
        QCOMPARE(rec.Attr, foundAttr);
        // Where it was found, in the case stored on disk, without resolving again.
        QCOMPARE(QFileInfo(rec.FoundAt.keptText()).fileName(), name);
        // None of the files found in this table is a link, so the path given must already equal
        // its resolved form, with each folder in its stored case too.
        QCOMPARE(QFileInfo(rec.FoundAt.keptText()).canonicalFilePath(), rec.FoundAt.keptText());
        // Each successful row is made so that exactly one admitted entry matches, also those with
        // wildcards: NoDot holds just README, and "Temp1?.exe" fits Temp10.exe but not Temp1.exe.
        QCOMPARE(FindNext(rec), kNoMoreFiles);
    }
    // Closing twice, and closing after a failed search, must do no harm, and a closed search must
    // answer like one that has run out.
    FindClose(rec);
    FindClose(rec);
    QCOMPARE(FindNext(rec), kNoMoreFiles);
}

// Checks which entries a search reports, not their order: the names are sorted before they are
// compared. The order has its own checks in namesThatDifferOnlyInCase.
void FilesTest::findNextEnumerates()
{
    const auto names = [](const QString &pattern, int attr) {
        QStringList found;
        TSearchRec rec;
        for (int r = FindFirst(pattern, attr, rec); r == 0; r = FindNext(rec)) {
            found << rec.Name;
            // A search of its own inside does not disturb this one.
            TSearchRec inner;
            // The inner search is started and moved on between two steps of the outer one. If the
            // position were kept in one place for all searches, the outer list would break off or
            // pick up names from Windows.
            if (FindFirst(QStringLiteral("C:\\Windows\\*"), 0, inner) == 0)
                FindNext(inner);
            FindClose(inner);
        }
        FindClose(rec);
        found.sort();
        return found;
    };
    // Filter 0 leaves out the folder Sub and the dot file, which the same folder gives with
    // faAnyFile just below.
    QCOMPARE(names("C:\\Wild\\*", 0), QStringList({"README", "Temp1.exe", "Temp10.exe", "Temp2.exe"}));
    QCOMPARE(names("c:\\wild\\*.*", faAnyFile),
             QStringList({".hidden", "README", "Sub", "Temp1.exe", "Temp10.exe", "Temp2.exe"}));
    QCOMPARE(names("C:\\Wild\\Temp?.exe", 0), QStringList({"Temp1.exe", "Temp2.exe"}));

    TSearchRec rec;
    QCOMPARE(FindFirst(QStringLiteral("C:\\Copy.exe"), 0, rec), 0);
    // Copy.exe was written with ten characters in initTestCase. The time has to equal the one Qt
    // reads for the same file.
    QCOMPARE(rec.Size, 10);
    QCOMPARE(rec.Time, QFileInfo(c("Copy.exe")).lastModified());
    QCOMPARE(FindNext(rec), kNoMoreFiles);
    // Asked again after the end, the search must keep giving the end and not start over.
    QCOMPARE(FindNext(rec), kNoMoreFiles);
    FindClose(rec);
}

// A search may take its list of names early, so a file can vanish before its turn. The search must
// step over it and go on, neither ending nor reporting a file that is gone.
void FilesTest::findNextPassesOverDeletedEntries()
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY(writeFile(c(QStringLiteral("Gone/") + QLatin1String(name))));
    TSearchRec rec;
    QCOMPARE(FindFirst(QStringLiteral("C:\\Gone\\*.*"), faAnyFile, rec), 0);
    QCOMPARE(rec.Name, QStringLiteral("a.txt"));
    // The first hit was a.txt, so b.txt is the very next candidate when it disappears.
    QVERIFY(QFile::remove(c("Gone/b.txt")));
    QCOMPARE(FindNext(rec), 0);
    QCOMPARE(rec.Name, QStringLiteral("c.txt"));
    QCOMPARE(FindNext(rec), kNoMoreFiles);
    FindClose(rec);
}

void FilesTest::attributesRoundTrip()
{
    if (!m_xattr)
        QSKIP("user.* extended attributes are not supported on this file system");
    const QString file = c("Attr/File.txt");
    QVERIFY(writeFile(file));
    // Spelled in another case than on disk, in the folder as well as in the name, so that each
    // call below also has to find the stored name.
    const QString path = QStringLiteral("C:\\attr\\file.TXT");
    QCOMPARE(FileGetAttr(path), 32);

    QString reason;
    // Read-only lives in the file's permissions, as the check of the owner's write bit shows,
    // while hidden and system live in the attribute text. The two have to be changed and read
    // together to give one word.
    QVERIFY(FileSetAttr(path, faReadOnly | faArchive, &reason));
    QCOMPARE(FileGetAttr(path), 33);
    QVERIFY(!ownerMayWrite(file));

    // A word without read-only must give the write permission back. The stored text is "0x2" and
    // not "0x22": the archive bit is reported but not written.
    QVERIFY(FileSetAttr(path, faHidden | faArchive, &reason));
    QCOMPARE(FileGetAttr(path), 34);
    QVERIFY(ownerMayWrite(file));
    QCOMPARE(dosAttrib(file), QByteArray("0x2"));

    // Read-only together with hidden and system (for an ordinary user the
    // attribute must be written before the write permission goes).
    QVERIFY(FileSetAttr(path, faReadOnly | faHidden | faSysFile, &reason));
    // 39 is 1 + 2 + 4 + 32. The word set before did not name the archive bit, yet a plain file
    // reports it.
    QCOMPARE(FileGetAttr(path), 39);
    QCOMPARE(dosAttrib(file), QByteArray("0x6"));
    // With neither hidden nor system left, the attribute is expected to go away and not to stay as
    // a zero. This file has no dot name that would have to be overruled.
    QVERIFY(FileSetAttr(path, faArchive, &reason));
    QCOMPARE(FileGetAttr(path), 32);
    QCOMPARE(dosAttrib(file), QByteArray("<none>"));
    QVERIFY(ownerMayWrite(file));

    // A dot name is hidden until told otherwise.
    QVERIFY(writeFile(c("Attr/.profile")));
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Attr\\.profile")), 34);
    // Setting a word without hidden on a dot file must outrank the leading dot, so the same file
    // changes from 34 to 32 although its name stays.
    QVERIFY(FileSetAttr(QStringLiteral("C:\\Attr\\.profile"), faArchive, &reason));
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Attr\\.profile")), 32);

    // A hidden folder has the word 18.
    QVERIFY(QDir().mkpath(c("Attr/Sub")));
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Attr\\Sub")), 16);
    QVERIFY(FileSetAttr(QStringLiteral("C:\\Attr\\Sub"), faHidden | faDirectory, &reason));
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Attr\\Sub")), 18);

    QVERIFY(!FileSetAttr(QStringLiteral("C:\\Attr\\Missing.txt"), faArchive, &reason));
    QCOMPARE(reason, systemErrorText(ENOENT));
    // -1 is no possible attribute word and stands for nothing there, for a missing file and for a
    // missing drive alike. FileGetAttr gives no reason, unlike FileSetAttr.
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Attr\\Missing.txt")), -1);
    QCOMPARE(FileGetAttr(QStringLiteral("H:\\Copy.exe")), -1);
}

// Checks how attribute texts written by others are read. Just the hidden and system bits may pass
// through; the rest of the word comes from the file itself.
void FilesTest::dosAttribText_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("attr");
    QTest::newRow("hidden") << QByteArray("0x2") << 34;
    // 0x22 is 34, that is 32 + 2. It gives the same result as "0x2", because a plain file reports
    // 32 in any case.
    QTest::newRow("hidden and archive") << QByteArray("0x22") << 34;
    QTest::newRow("system upper-case prefix") << QByteArray("0X4") << 36;
    // The length 4 is given so that the closing NUL belongs to the value; without it the array
    // would end after "0x6". The bits 2 and 4 add up with 32 to 38.
    QTest::newRow("both, with NUL") << QByteArray("0x6\0", 4) << 38;
    // Read-only is told by the write permission, so this bit in the text must not make a writable
    // file read-only.
    QTest::newRow("read-only bit ignored") << QByteArray("0x1") << 32;
    QTest::newRow("not hexadecimal") << QByteArray("zz") << 32;
}

void FilesTest::dosAttribText()
{
    if (!m_xattr)
        QSKIP("user.* extended attributes are not supported on this file system");
    QFETCH(QByteArray, value);
    QFETCH(int, attr);
    // The rows share this file. Each one overwrites the attribute of the row before, so they do
    // not depend on their order.
    const QString file = c("Parse/Plain.txt");
    QVERIFY(writeFile(file));
    QCOMPARE(setDosAttrib(file, value), 0);
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Parse\\Plain.txt")), attr);
}

void FilesTest::attributesWithoutExtendedAttributes()
{
    // The process file system keeps no extended attributes.
    const QString file = QStringLiteral("/proc/self/comm");
    // Tries the attribute directly first. Any answer but ENOTSUP, also success, means that the
    // premise of the test does not hold here, and it skips.
    if (setDosAttrib(file, "0x2") != ENOTSUP)
        QSKIP("no file system without extended attributes to try here");
    QCOMPARE(FileGetAttr(file), 32);
    QString reason;
    // Hidden can be kept only in an attribute, so the call must fail and pass on the system's
    // reason. The plain word below asks for nothing that would have to be stored and must succeed
    // even here.
    QVERIFY(!FileSetAttr(file, faHidden | faArchive, &reason));
    QCOMPARE(reason, systemErrorText(ENOTSUP));
    QVERIFY(FileSetAttr(file, faArchive, &reason));
}

// Follows one folder and one file from making to removal, and checks after each refusal that the
// reason is the text of the matching error number. The steps build on each other, so their order
// has to stay.
void FilesTest::folderAndFileOperations()
{
    QString reason;
    QVERIFY(CreateDir(QStringLiteral("C:\\Ops"), &reason));
    QVERIFY(DirectoryExists(QStringLiteral("c:\\OPS")));
    QVERIFY(!FileExists(QStringLiteral("c:\\OPS")));
    // On the host "ops" and "Ops" could stand side by side. The call must find the stored "Ops"
    // and refuse, or programs would end up with two folders that they cannot tell apart.
    QVERIFY(!CreateDir(QStringLiteral("c:\\ops"), &reason));
    QCOMPARE(reason, systemErrorText(EEXIST));
    QVERIFY(!CreateDir(QStringLiteral("C:\\Missing\\Sub"), &reason));
    QCOMPARE(reason, systemErrorText(ENOENT));
    // A missing drive gives the same reason as a missing folder on the way, although there is no
    // host path to try.
    QVERIFY(!CreateDir(QStringLiteral("H:\\Data"), &reason));
    QCOMPARE(reason, systemErrorText(ENOENT));
    // A bare name belongs to the current folder, which is the third folder and on no lettered
    // drive.
    QVERIFY(CreateDir(QStringLiteral("Data"), &reason));
    QVERIFY(QFileInfo(m_cwd + QStringLiteral("/Data")).isDir());

    QVERIFY(writeFile(c("Ops/File.txt")));
    QVERIFY(FileExists(QStringLiteral("C:\\ops\\FILE.txt")));
    QVERIFY(!DirectoryExists(QStringLiteral("C:\\ops\\FILE.txt")));
    QVERIFY(!RemoveDir(QStringLiteral("C:\\Ops"), &reason));
    QCOMPARE(reason, systemErrorText(ENOTEMPTY));
    // Each call refuses the other's kind: DeleteFile a folder with EISDIR, RemoveDir a file with
    // ENOTDIR. Neither may fall back on the other.
    QVERIFY(!DeleteFile(QStringLiteral("C:\\Ops"), &reason));
    QCOMPARE(reason, systemErrorText(EISDIR));
    QVERIFY(!RemoveDir(QStringLiteral("C:\\Ops\\File.txt"), &reason));
    QCOMPARE(reason, systemErrorText(ENOTDIR));

    // The host lets a file be removed according to the permissions of its folder, not its own. The
    // refusal expected next therefore has to come from the file service, which takes the missing
    // write permission of the file into account.
    QVERIFY(FileSetAttr(QStringLiteral("C:\\Ops\\File.txt"), faReadOnly, &reason));
    QVERIFY(!DeleteFile(QStringLiteral("C:\\Ops\\File.txt"), &reason));
    QCOMPARE(reason, systemErrorText(EACCES));
    QVERIFY(FileExists(QStringLiteral("C:\\Ops\\File.txt")));
    // Makes the file writable again, or neither the file nor the folder around it could be removed
    // below.
    QVERIFY(FileSetAttr(QStringLiteral("C:\\Ops\\File.txt"), faArchive, &reason));
    QVERIFY(DeleteFile(QStringLiteral("c:\\ops\\file.txt"), &reason));
    QVERIFY(!FileExists(QStringLiteral("C:\\Ops\\File.txt")));
    QVERIFY(!DeleteFile(QStringLiteral("C:\\Ops\\File.txt"), &reason));
    QCOMPARE(reason, systemErrorText(ENOENT));
    QVERIFY(RemoveDir(QStringLiteral("C:\\Ops"), &reason));
    QVERIFY(!DirectoryExists(QStringLiteral("C:\\Ops")));
    QVERIFY(!FileExists(QStringLiteral("H:\\Copy.exe")));
    QVERIFY(!DirectoryExists(QStringLiteral("H:\\")));
    // A drive letter without a separator stands for the drive itself and counts as a folder.
    QVERIFY(DirectoryExists(QStringLiteral("D:")));
}

void FilesTest::fileStreamErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("write"); // a whole-file write, else opened for reading
    QTest::addColumn<QString>("message");
    // Reading and writing differ in the first words of the message. The path shown is the host
    // path where there is one, otherwise the text as it was given, as in the rows for H:.
    const QString open = QStringLiteral("Cannot open file \"%1\". %2");
    const QString create = QStringLiteral("Cannot create file \"%1\". %2");
    QTest::newRow("missing file, stored case of folder")
        << "c:\\windows\\Scan.orv" << false << open.arg(c("Windows/Scan.orv"), systemErrorText(ENOENT));
    QTest::newRow("missing drive") << "H:\\Scan.orv" << false << open.arg("H:\\Scan.orv", systemErrorText(ENOENT));
    QTest::newRow("folder") << "C:\\Windows" << false << open.arg(c("Windows"), systemErrorText(EISDIR));
    QTest::newRow("create in missing folder")
        << "C:\\Cureds\\NEW.novir" << true << create.arg(c("Cureds/NEW.novir"), systemErrorText(ENOENT));
    // Write permission on the folder would be enough to put a new file in place of the old one, so
    // the old file's own permission has to be looked at as well.
    QTest::newRow("create over read-only")
        << "C:\\ReadOnly\\Copy.exe" << true << create.arg(c("ReadOnly/Copy.exe"), systemErrorText(EACCES));
    QTest::newRow("relative") << "Logs\\Scan.log" << true
                              << create.arg(m_cwd + QStringLiteral("/Logs/Scan.log"), systemErrorText(ENOENT));
}

void FilesTest::fileStreamErrors()
{
    // Each row must raise an Error. The text is compared as a whole, so the path, its spelling and
    // the system's reason are all checked.
    QFETCH(QString, path);
    QFETCH(bool, write);
    QFETCH(QString, message);
    try {
        if (write)
            platform::writeFileAtomically(path, "new");
        else
            FileStream stream(path);
        QFAIL("the file opened");
    } catch (const Error &e) {
        QCOMPARE(e.message(), message);
    }
    // Checked after each row, though one row alone aims at this file: the refused write must not
    // have emptied or replaced it.
    QCOMPARE(readFile(c("ReadOnly/Copy.exe")), QByteArray("old"));
}

// Opens by a text in the wrong case and expects the stream to know the stored path.
void FilesTest::fileStreamRead()
{
    QVERIFY(writeFile(c("Stream/Data.bin"), "0123456789"));
    FileStream in(QStringLiteral("c:\\stream\\data.BIN"));
    QCOMPARE(in.hostPath().keptText(), c("Stream/Data.bin"));
    QCOMPARE(in.size(), 10);
    char buffer[16];
    // The reads follow each other without seeking: 4 bytes, then the 6 that are left although 16
    // were asked for, then 0. A short read is no error, and 0 marks the end.
    QCOMPARE(in.read(buffer, 4), 4);
    QCOMPARE(QByteArray(buffer, 4), QByteArray("0123"));
    QCOMPARE(in.read(buffer, sizeof buffer), 6);
    QCOMPARE(QByteArray(buffer, 6), QByteArray("456789"));
    QCOMPARE(in.read(buffer, sizeof buffer), 0);
}

void FilesTest::writeFileAtomically_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason"); // empty: succeeds
    QTest::addColumn<QString>("hostPath");
    QTest::newRow("new file") << "C:\\Logs\\scan.log"
                              << "" << c("Logs/scan.log");
    // Asked to write "Old.log", the service must replace the stored "old.log" and keep that
    // spelling, not put a second file beside it.
    QTest::newRow("replaces, stored case") << "c:\\LOGS\\Old.log"
                                           << "" << c("Logs/old.log");
    QTest::newRow("missing folder") << "C:\\Nowhere\\Scan.log" << systemErrorText(ENOENT) << c("Nowhere/Scan.log");
    QTest::newRow("parent is a file") << "C:\\Copy.exe\\Scan.log" << systemErrorText(ENOTDIR) << c("Copy.exe/Scan.log");
    QTest::newRow("read-only old file") << "C:\\ReadOnly\\Copy.exe" << systemErrorText(EACCES)
                                        << c("ReadOnly/Copy.exe");
    // A folder planted as a link would have the write land somewhere else.
    QTest::newRow("folder reached through a link")
        << "C:\\Linked\\old.log" << systemErrorText(ELOOP) << c("Linked/old.log");
    QTest::newRow("a folder") << "C:\\Windows" << systemErrorText(EISDIR) << c("Windows");
    // This path has no host form, so the message must show it as written.
    QTest::newRow("missing drive") << "H:\\Scan.log" << systemErrorText(ENOENT) << "H:\\Scan.log";
}

void FilesTest::writeFileAtomically()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(QString, hostPath);
    // Puts the old content back before each row, since the row that replaces it would otherwise
    // change what a later one finds.
    QVERIFY(writeFile(c("Logs/old.log"), "old"));
    // Gives "<missing>" when there is no such file, so the comparison after a failed write also
    // shows that no file was made.
    const QByteArray before = readFile(hostPath);
    const QFileInfo target(hostPath);
    const auto entries = [&] {
        return target.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // The folder may gain the target's name and nothing else. The name is added only if it is not
    // there yet, so replacing a file has to leave the number of entries as it was.
    QStringList expected = entries();
    if (!expected.contains(target.fileName()))
        expected = QStringList(expected << target.fileName());
    expected.sort();
    try {
        // Both outcomes are checked in one place: a row with an empty reason must get here without
        // an Error, and a row with a reason must not. The catch below turns the same test round.
        platform::writeFileAtomically(path, "new content");
        QVERIFY2(reason.isEmpty(), "the write should have failed");
        QCOMPARE(readFile(hostPath), QByteArray("new content"));
        // Neither the new file's nor the old one's temporary name is left.
        QStringList after = entries();
        after.sort();
        QCOMPARE(after, expected);
    } catch (const Error &e) {
        QVERIFY2(!reason.isEmpty(), qPrintable(e.message()));
        // The message is formed from the host path in its stored case, so for existing folders it
        // does not repeat the spelling of the program's text.
        QCOMPARE(e.message(), QStringLiteral("Cannot create file \"%1\". %2").arg(hostPath, reason));
        QCOMPARE(readFile(hostPath), before);
    }
}

void FilesTest::writeFileAtomicallyKeepsOldFileOnFailedWrite()
{
    QVERIFY(writeFile(c("Keep/State.orv"), "old"));
    // Asks for 100 bytes where 10 are allowed, so the failure comes in the middle of writing the
    // content and not when a file is opened.
    const std::optional<QString> message =
        failureOf([] { platform::writeFileAtomically(QStringLiteral("C:\\Keep\\State.orv"), QByteArray(100, 'n')); });
    QCOMPARE(message.value_or("<written>"),
             QStringLiteral("Cannot create file \"%1\". %2").arg(c("Keep/State.orv"), systemErrorText(EFBIG)));
    QCOMPARE(readFile(c("Keep/State.orv")), QByteArray("old"));
    // The half-written new content must be cleared away too, under whatever name it was written.
    QCOMPARE(QDir(c("Keep")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"State.orv"});
}

void FilesTest::pathRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("hostPath"); // empty: no host path
    QTest::addColumn<QString>("windowsPath");
    QTest::newRow("drive root") << "C:\\" << m_driveC << "C:\\";
    QTest::newRow("bare drive") << "d:" << m_driveD << "D:\\";
    QTest::newRow("stored case") << "c:\\windows\\XCOPY.EXE" << c("Windows/xcopy.exe") << "C:\\Windows\\xcopy.exe";
    QTest::newRow("other drive") << "d:\\Host.exe" << m_driveD + "/HOST.EXE"
                                 << "D:\\HOST.EXE";
    // Windows exists and takes its stored case; New and File.txt do not exist and keep the case
    // they were written in.
    QTest::newRow("missing parts as written")
        << "C:\\windows\\New\\File.txt" << c("Windows/New/File.txt") << "C:\\Windows\\New\\File.txt";
    // Going up from the root of a drive stays there. Otherwise the path would climb out of the
    // drive's folder into the host's tree.
    QTest::newRow("dot-dot stays on the drive") << "C:\\..\\..\\Copy.exe" << c("Copy.exe") << "C:\\Copy.exe";
    // The current folder is on no lettered drive, so the way back gives the host path with its
    // forward slashes and no Windows form.
    QTest::newRow("relative") << "auto.exe" << m_cwd + "/Auto.exe" << m_cwd + "/Auto.exe";
    QTest::newRow("missing drive") << "e:\\x"
                                   << ""
                                   << "";
    QTest::newRow("invalid") << "C:\\a|b"
                             << ""
                             << "";
}

void FilesTest::pathRoundTrip()
{
    QFETCH(QString, path);
    QFETCH(QString, hostPath);
    QFETCH(QString, windowsPath);
    const std::optional<HostPath> host = hostPathOf(path);
    // An empty expectation means that the text names nothing on the host. There is no path to turn
    // back then, so the row ends here.
    if (hostPath.isEmpty()) {
        QVERIFY(!host);
        return;
    }
    QVERIFY(host);
    QCOMPARE(host->keptText(), hostPath);
    QCOMPARE(windowsPathOf(host->keptText()), windowsPath);
}

void FilesTest::windowsPathOfHostPaths()
{
    // Through the drive map's own link, and with untidy separators.
    QCOMPARE(windowsPathOf(services().driveMap + QStringLiteral("/c:/Windows/")), QStringLiteral("C:\\Windows"));
    // No folder Sub exists on D:. The ".." has to be taken off in the text, without asking the
    // disk.
    QCOMPARE(windowsPathOf(m_driveD + QStringLiteral("//Sub/../HOST.EXE")), QStringLiteral("D:\\HOST.EXE"));
    // A sibling whose name begins like the drive's folder is not on the drive.
    QVERIFY(QDir().mkpath(m_driveC + QStringLiteral("2")));
    // Comparing the start of the text alone would take "drive_c2" for a path on C: and leave a
    // stray "2".
    QCOMPARE(windowsPathOf(m_driveC + QStringLiteral("2")), m_driveC + QStringLiteral("2"));
    QCOMPARE(windowsPathOf(QStringLiteral("/usr//lib/")), QStringLiteral("/usr/lib"));

    // A drive inside another one: the more specific one names the path.
    const QString map = services().driveMap;
    // W: leads to a folder inside C:, so xcopy.exe lies on both. The longer match has to win,
    // while Copy.exe beside that folder stays on C:.
    QVERIFY(QFile::link(c("Windows"), map + QStringLiteral("/w:")));
    QCOMPARE(windowsPathOf(c("Windows/xcopy.exe")), QStringLiteral("W:\\xcopy.exe"));
    QCOMPARE(windowsPathOf(c("Copy.exe")), QStringLiteral("C:\\Copy.exe"));
    // The extra drive must go again: driveLettersAndFolders expects exactly C and D, and later
    // tests expect paths below Windows on C:.
    QVERIFY(QFile::remove(map + QStringLiteral("/w:")));
}

// Adds entries of different kinds to the drive map, checks which of them count as drives, and
// takes them away again, so that the map ends as it began.
void FilesTest::driveLettersAndFolders()
{
    const QString map = services().driveMap;
    QCOMPARE(driveLetters(), QStringList({"C", "D"}));
    QVERIFY(QDir().mkpath(map + QStringLiteral("/e:"))); // a plain folder is a drive
    QVERIFY(QFile::link(m_dir.path() + QStringLiteral("/gone"), map + QStringLiteral("/x:"))); // leads nowhere
    QVERIFY(writeFile(map + QStringLiteral("/f:")));                                           // a file is no drive
    QVERIFY(QDir().mkpath(map + QStringLiteral("/unc")));
    QCOMPARE(driveLetters(), QStringList({"C", "D", "E"}));
    TSearchRec rec;
    // An entry that leads nowhere and one that is a plain file must behave like a letter that is
    // not in the map at all.
    QCOMPARE(FindFirst(QStringLiteral("X:\\*.*"), faAnyFile, rec), kPathNotFound);
    QCOMPARE(FindFirst(QStringLiteral("F:\\*.*"), faAnyFile, rec), kPathNotFound);
    QVERIFY(writeFile(map + QStringLiteral("/e:/Flash.scr")));
    QCOMPARE(FindFirst(QStringLiteral("E:\\FLASH.SCR"), 0, rec), 0);
    QCOMPARE(rec.Name, QStringLiteral("Flash.scr"));
    FindClose(rec);
    // E: is a real folder with a file in it and needs the recursive removal. X: is a link and F: a
    // file, so each goes with a single call.
    QVERIFY(QDir(map + QStringLiteral("/e:")).removeRecursively());
    QVERIFY(QFile::remove(map + QStringLiteral("/x:")));
    QVERIFY(QFile::remove(map + QStringLiteral("/f:")));
    QCOMPARE(driveLetters(), QStringList({"C", "D"}));

    // The folder of the program is a setting shared by the whole process, so it is saved here and
    // put back once both cases are checked.
    const QString saved = services().programFolder;
    services().programFolder = QStringLiteral("/opt/orvex");
    // The closing slash is added to a setting without one. With no setting, the folder of the
    // running program takes its place, again with a slash.
    QCOMPARE(programFolder(), QStringLiteral("/opt/orvex/"));
    services().programFolder.clear();
    QCOMPARE(programFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    services().programFolder = saved;
    QCOMPARE(currentFolder(), m_cwd + QLatin1Char('/'));
}

// A host name is a row of bytes and need not be valid UTF-8, while the program works with QString.
// Each name has to survive the way into text and back unchanged, or the program could not reach
// the file again.
void FilesTest::hostTextKeepsBytes()
{
    // The first four names are valid UTF-8, from one to four bytes a character. The next five are
    // broken in different ways: single Latin-1 bytes, an encoded surrogate, an overlong form, a
    // value past the last code point and a sequence cut short.
    const QList<QByteArray> names = {
        "plain",
        "caf\xc3\xa9",
        "\xd0\x81\xd0\xbb\xd0\xba\xd0\xb0",
        "\xf0\x9f\x98\x80 four bytes",
        "\xff\xfe latin-1 \xe9",
        "\xed\xa0\x80 encoded surrogate",
        "\xc0\xaf overlong",
        "\xf4\x90\x80\x80 past the end",
        "\xe2\x82 cut short",
        "back\\slash",
    };
    for (const QByteArray &name : names) {
        const QString text = hostText(name);
        QCOMPARE(hostBytes(text), name);
        const QString shown = shownText(text);
        // Qt puts the replacement character where bytes are invalid, so decoding and encoding
        // gives the same bytes only for valid UTF-8. Such names must be shown as they are; the
        // others must show that something could not be read.
        if (QString::fromUtf8(name).toUtf8() == name)
            QCOMPARE(shown, QString::fromUtf8(name));
        else
            QVERIFY2(shown.contains(QChar::ReplacementCharacter), qPrintable(shown));
        QVERIFY(std::none_of(shown.cbegin(), shown.cend(),
                             [](QChar c) { return c.isSurrogate() && !c.isHighSurrogate() && !c.isLowSurrogate(); }));
    }
    // A backslash of a host name is no separator of a program path.
    QVERIFY(!hostText("back\\slash").contains(QLatin1Char('\\')));
}

// Folder names that are legal on the host but hard to carry in a program path: characters Windows
// forbids, bytes that are not UTF-8, and the separator itself.
void FilesTest::hostileCurrentFolder_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("bar and blanks") << QByteArray("Projects | 2024");
    QTest::newRow("quote, less, greater") << QByteArray("a \"b\" <c>");
    QTest::newRow("tab") << QByteArray("tab\there");
    QTest::newRow("newline") << QByteArray("new\nline");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9 \xff\xfe");
    QTest::newRow("backslash") << QByteArray("back\\slash");
}

// The program may be started in any folder, whatever its name. Relative paths must work there
// although the folder could not be typed as a program path, and the check for invalid characters
// must go on applying to the part the program writes.
void FilesTest::hostileCurrentFolder()
{
    QFETCH(QByteArray, name);
    // The path is put together from bytes and used with the system calls directly. Passing the
    // name through Qt's own encoding could alter the row that is not UTF-8.
    const QByteArray folder = QFile::encodeName(m_root) + "/hostile/" + name;
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/hostile")));
    QVERIFY(::mkdir(folder.constData(), 0755) == 0 || errno == EEXIST);
    CurrentFolderGuard guard;
    QVERIFY(::chdir(folder.constData()) == 0);

    QCOMPARE(hostBytes(currentFolder()), folder + "/");
    QString reason;
    QVERIFY2(CreateDir(QStringLiteral("Data"), &reason), qPrintable(reason));
    QVERIFY2(CreateDir(QStringLiteral("Logs"), &reason), qPrintable(reason));
    struct stat st;
    QVERIFY(::stat((folder + "/Data").constData(), &st) == 0 && S_ISDIR(st.st_mode));

    platform::writeFileAtomically(QStringLiteral("Logs\\Scan.log"), "relative");
    // Read back through the byte path and not through the service that wrote it, so a file that
    // landed in a wrongly decoded folder would be noticed.
    QCOMPARE(readBytes(folder + "/Logs/Scan.log"), QByteArray("relative"));
    // The folder passed on as a host path, with what the program adds.
    platform::writeFileAtomically(currentFolderPath().child("Logs").child("Scan.log"), "passed on");
    QCOMPARE(readBytes(folder + "/Logs/Scan.log"), QByteArray("passed on"));
    platform::writeFileAtomically(QStringLiteral("Data\\State.orv"), "state");
    QCOMPARE(readBytes(folder + "/Data/State.orv"), QByteArray("state"));
    // The stream reports the bytes of the real folder, not a text with replacement characters.
    QCOMPARE(FileStream(QStringLiteral("Data\\State.orv")).hostPath().bytes(), folder + "/Data/State.orv");

    QVERIFY(writeBytes(folder + "/Copy.exe", "x"));
    TSearchRec rec;
    QCOMPARE(FindFirst(QStringLiteral("copy.EXE"), 0, rec), 0);
    QCOMPARE(rec.Name, QStringLiteral("Copy.exe"));
    QCOMPARE(rec.FoundAt.bytes(), folder + "/Copy.exe");
    FindClose(rec);

    // The check still holds for the text the program forms.
    QCOMPARE(FindFirst(QStringLiteral("Co|py.exe"), 0, rec), kFileNotFound);
    // The current folder may hold such characters, the text of the program may not: "<" gives
    // EINVAL here even in the row whose folder name contains it.
    QVERIFY(!CreateDir(QStringLiteral("Da<ta"), &reason));
    QCOMPARE(reason, systemErrorText(EINVAL));

    // The same name inside a drive, and outside every drive (the Z: that
    // stands for "/"): a program path names it, kept bytes and all, unless
    // it holds a character no file name may hold. Read, it is the host path.
    const bool nameable = !name.contains('|') && !name.contains('"') && !name.contains('\t') && !name.contains('\n');
    const QByteArray onDrive = QFile::encodeName(m_driveC) + "/" + name;
    QVERIFY(::mkdir(onDrive.constData(), 0755) == 0 || errno == EEXIST);
    for (const QByteArray &place : {onDrive, folder}) {
        const std::optional<QString> text = programPathOf(HostPath::fromBytes(place));
        QCOMPARE(text.has_value(), nameable);
        if (text)
            QCOMPARE(hostPathOf(*text)->bytes(), place);
    }
    // On a drive the path is the letter followed by the name in its kept form, the same that
    // hostText gives.
    if (nameable)
        QCOMPARE(*programPathOf(HostPath::fromBytes(onDrive)), QStringLiteral("C:\\") + hostText(name));
    // windowsPathOf hands the host path back unchanged where the name has no readable Windows
    // form. That holds for more names than above: also for those with a backslash or with bytes
    // that are not UTF-8.
    if (!nameable || name.contains('\\') || QString::fromUtf8(name).toUtf8() != name)
        QCOMPARE(windowsPathOf(hostText(onDrive)), hostText(onDrive));
    removeTree(onDrive);
    // Leaves the folder before it is removed; the guard then goes back to the current folder of
    // the other tests.
    QVERIFY(::chdir("/") == 0);
    removeTree(folder);
}

void FilesTest::goneCurrentFolder()
{
    // A current folder removed under us: what is relative to it names
    // nothing, and never lands in the host's root instead.
    const QString gone = m_root + QStringLiteral("/gone-cwd");
    QVERIFY(QDir().mkpath(gone));
    // Made while the current folder still exists, since afterwards there would be no path to
    // remember.
    CurrentFolderGuard guard;
    QVERIFY(QDir::setCurrent(gone));
    // Linux lets a process remove the folder it stands in. The process keeps running, but asking
    // for its current folder then fails.
    QVERIFY(QDir().rmdir(gone));
    QCOMPARE(currentFolder(), QString());
    QString reason;
    QVERIFY(!CreateDir(QStringLiteral("Data"), &reason));
    QCOMPARE(reason, systemErrorText(ENOENT));
    // A path from the root of the current drive needs the current folder too, to know which drive
    // is meant. With that folder gone it must name nothing.
    QVERIFY(!hostPathOf(QStringLiteral("\\Logs\\Scan.log")));
    QVERIFY(currentFolderPath().isEmpty());
    // Adding a name to an empty path has to leave it empty. Plain joining would give "/Viruses", a
    // place in the host's root.
    QVERIFY(currentFolderPath().child("Viruses").isEmpty());
    QVERIFY(!CreateOwnDir(currentFolderPath().child("Logs")));
    TSearchRec rec;
    QCOMPARE(FindFirst(QStringLiteral("Copy.exe"), 0, rec), kPathNotFound);
    // A full path with a drive letter does not depend on the current folder and goes on working.
    QCOMPARE(FindFirst(QStringLiteral("C:\\Copy.exe"), 0, rec), 0);
    FindClose(rec);
}

void FilesTest::namesThatDifferOnlyInCase()
{
    // The names go on D:, away from the files on C: that other tests count. The folder Copy.exe
    // beside the file COPY.EXE gives two matches of different kinds for one text.
    const QString d = m_driveD + QStringLiteral("/Case/");
    QVERIFY(QDir().mkpath(d + QStringLiteral("Copy.exe")));
    QVERIFY(writeFile(d + QStringLiteral("COPY.EXE")));
    for (const char *name : {"Host.exe", "HOST.EXE", "host.exe"})
        QVERIFY(writeFile(d + QLatin1String(name)));
    QVERIFY(writeFile(d + QStringLiteral("Ёлка.txt")));

    // The folder is skipped by the filter, the file beside it is found.
    QCOMPARE(namesFound(QStringLiteral("D:\\Case\\Copy.exe"), 0), QStringList({"COPY.EXE"}));
    // faDirectory admits folders in addition to plain files, so both are found, in the byte order
    // of their names.
    QCOMPARE(namesFound(QStringLiteral("d:\\case\\copy.exe"), faDirectory), QStringList({"COPY.EXE", "Copy.exe"}));
    QCOMPARE(namesFound(QStringLiteral("D:\\Case\\Host.exe"), 0), QStringList({"HOST.EXE", "Host.exe", "host.exe"}));
    // Ignoring case is not limited to ASCII letters: "ё" has to match "Ё". The next line shows
    // that the extension cannot be left out.
    QCOMPARE(namesFound(QStringLiteral("D:\\Case\\ёЛКА.TXT"), 0), QStringList({"Ёлка.txt"}));
    QCOMPARE(namesFound(QStringLiteral("D:\\Case\\Ёлка"), 0), QStringList());
    if (m_xattr) {
        QVERIFY(writeFile(d + QStringLiteral("Auto.exe")));
        QVERIFY(writeFile(d + QStringLiteral("AUTO.EXE")));
        // Hides just one of the twins. The filter must judge each match by itself: with 0 the
        // visible one is left, with faHidden both are found.
        QCOMPARE(setDosAttrib(d + QStringLiteral("Auto.exe"), "0x2"), 0);
        QCOMPARE(namesFound(QStringLiteral("D:\\Case\\Auto.exe"), 0), QStringList({"AUTO.EXE"}));
        QCOMPARE(namesFound(QStringLiteral("D:\\Case\\Auto.exe"), faHidden), QStringList({"AUTO.EXE", "Auto.exe"}));
    }
}

// Each row sets a current folder too, because the same text can mean different places: inside C: a
// leading separator means the root of C:, outside every drive it means the root of the host.
void FilesTest::pathForms_data()
{
    QTest::addColumn<QString>("cwd"); // host folder made current
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("hostPath"); // empty: names nothing
    QVERIFY(writeFile(c("Work/Note.txt")));
    const QString inC = c("Work");
    // The host paths with their slashes turned round. Each of them starts with one backslash,
    // which the rows below rely on when they put "Z:" or another backslash in front.
    QString rootText = m_root;
    rootText.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QString cwdText = m_cwd;
    cwdText.replace(QLatin1Char('/'), QLatin1Char('\\'));

    QTest::newRow("root-relative, on C:") << inC << "\\Copy.exe" << c("Copy.exe");
    QTest::newRow("root-relative, forward") << inC << "\\Windows/xcopy.exe" << c("Windows/xcopy.exe");
    // A text is never taken for a host path for its leading "/".
    QTest::newRow("root-relative, a host-like text") << inC << "/Copy.exe" << c("Copy.exe");
    // A letter without a separator after the colon is relative to the current folder of that
    // drive. Here that is Work, so "C:Note.txt" is C:\Work\Note.txt.
    QTest::newRow("drive-relative, current drive") << inC << "C:Note.txt" << c("Work/Note.txt");
    QTest::newRow("drive-relative, up") << inC << "c:..\\Copy.exe" << c("Copy.exe");
    // The current folder is on C:, so D: has none of its own and the name is looked for in the
    // root of D:.
    QTest::newRow("drive-relative, other drive") << inC << "D:Host.exe" << m_driveD + "/HOST.EXE";
    QTest::newRow("relative, up past the root") << inC << "..\\..\\Copy.exe" << c("Copy.exe");
    QTest::newRow("root-relative outside every drive") << m_cwd << rootText + "\\drive_c\\Copy.exe" << c("Copy.exe");
    QTest::newRow("Z: outside every drive") << m_cwd << "Z:" + cwdText + "\\Auto.exe" << m_cwd + "/Auto.exe";
    QTest::newRow("Z: drive-relative") << m_cwd << "z:auto.exe" << m_cwd + "/Auto.exe";
    // The Z: that stands for the host's root exists only while the current folder is outside every
    // drive. From inside C: the same text names nothing.
    QTest::newRow("no Z: inside a drive") << inC << "Z:" + cwdText + "\\Auto.exe"
                                          << "";
    // The prefixes with "?" and "." are taken off and the rest is read as a normal drive path.
    // With "UNC" after them they mean a network place, which names nothing here.
    QTest::newRow("verbatim prefix") << m_cwd << "\\\\?\\C:\\Copy.exe" << c("Copy.exe");
    QTest::newRow("device prefix") << m_cwd << "\\\\.\\c:\\Windows\\xcopy.exe" << c("Windows/xcopy.exe");
    QTest::newRow("verbatim, forward") << m_cwd << "//?/C:/Copy.exe" << c("Copy.exe");
    QTest::newRow("verbatim network place") << m_cwd << "\\\\?\\UNC\\server\\share\\Copy.exe"
                                            << "";
    QTest::newRow("network place") << m_cwd << "\\\\server\\share\\Copy.exe"
                                   << "";
    // Such a text is never read from the host's own folders.
    QTest::newRow("network place named like a host folder") << m_cwd << "\\" + rootText + "\\drive_c\\Copy.exe"
                                                            << "";
    QTest::newRow("network place, forward") << m_cwd << "/" + m_root + "/drive_c/Copy.exe"
                                            << "";
    // Dots and blanks at the end of a part do not count, in a folder on the way as well as in the
    // last name.
    QTest::newRow("trailing dots") << m_cwd << "C:\\Windows.\\xcopy.exe." << c("Windows/xcopy.exe");
    QTest::newRow("trailing blanks") << m_cwd << "C:\\Windows \\xcopy.exe  " << c("Windows/xcopy.exe");
    QTest::newRow("trailing dots, relative") << m_cwd << "Auto.exe. ." << m_cwd + "/Auto.exe";
}

void FilesTest::pathForms()
{
    QFETCH(QString, cwd);
    QFETCH(QString, path);
    QFETCH(QString, hostPath);
    CurrentFolderGuard guard;
    QVERIFY(QDir::setCurrent(cwd));
    // The same text goes through hostPathOf and through a search, because both must agree on the
    // place, or on there being none.
    const std::optional<HostPath> host = hostPathOf(path);
    TSearchRec rec;
    const int result = FindFirst(path, faAnyFile, rec);
    // The record's place is compared after the search is closed, so closing must leave that field
    // as it was.
    FindClose(rec);
    if (hostPath.isEmpty()) {
        QVERIFY(!host);
        QCOMPARE(result, kPathNotFound);
        return;
    }
    QCOMPARE(host ? host->keptText() : QStringLiteral("<none>"), hostPath);
    QCOMPARE(result, 0);
    QCOMPARE(rec.FoundAt.keptText(), hostPath);
}

void FilesTest::relativeWinePrefix()
{
    // The setting names a prefix relative to the folder the program is started in. It has to be
    // made absolute when it is read, since the current folder changes later.
    const QString prefixes = m_root + QStringLiteral("/prefixes");
    QVERIFY(QDir().mkpath(prefixes + QStringLiteral("/p1/dosdevices")));
    QVERIFY(QFile::link(m_driveC, prefixes + QStringLiteral("/p1/dosdevices/c:")));
    const QByteArray savedPrefix = qgetenv("WINEPREFIX");
    QString map;
    {
        // The inner block makes the guard go back before the result is used, so the checks below
        // run in another folder than the one the prefix was relative to.
        CurrentFolderGuard guard;
        QVERIFY(QDir::setCurrent(prefixes));
        qputenv("WINEPREFIX", "p1");
        map = defaultDriveMap();
    }
    qputenv("WINEPREFIX", savedPrefix);
    QCOMPARE(map, prefixes + QStringLiteral("/p1/dosdevices"));

    // Wherever the current folder goes later, the drives stay.
    const QString savedMap = services().driveMap;
    services().driveMap = map;
    // The second drive map holds just C:, which proves that the new map and not the common one is
    // in use.
    QCOMPARE(driveLetters(), QStringList({"C"}));
    TSearchRec rec;
    QCOMPARE(FindFirst(QStringLiteral("C:\\Copy.exe"), 0, rec), 0);
    FindClose(rec);
    // The common map must be back before the next test, which expects its files on the usual
    // drives.
    services().driveMap = savedMap;
}

void FilesTest::linksAreReparsePoints()
{
    QVERIFY(QDir().mkpath(c("Links")));
    QVERIFY(QFile::link(c("Windows"), c("Links/ToFolder")));
    QVERIFY(QFile::link(c("Copy.exe"), c("Links/ToFile.exe")));
    QVERIFY(QFile::link(c("Nowhere.exe"), c("Links/Dangling.exe")));
    // A link shows the reparse bit beside what it leads to: 1024 + 16 = 1040 for a folder and 1024
    // + 32 = 1056 for a file. A link that leads nowhere counts as a file.
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Links\\ToFolder")), faReparsePoint | faDirectory);
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Links\\tofile.exe")), faReparsePoint | faArchive);
    QCOMPARE(FileGetAttr(QStringLiteral("C:\\Links\\Dangling.exe")), faReparsePoint | faArchive);

    // The same words have to come from a search as from FileGetAttr. A map is used because the
    // order of the hits is not the point here.
    QMap<QString, int> seen;
    TSearchRec rec;
    for (int r = FindFirst(QStringLiteral("C:\\Links\\*"), faAnyFile, rec); r == 0; r = FindNext(rec))
        seen[rec.Name] = rec.Attr;
    FindClose(rec);
    const QMap<QString, int> expected{{"ToFolder", 1040}, {"ToFile.exe", 1056}, {"Dangling.exe", 1056}};
    QCOMPARE(seen, expected);
    // Filter 0 skips the link to a folder and takes the link to a file.
    QCOMPARE(FindFirst(QStringLiteral("C:\\Links\\ToFolder"), 0, rec), kFileNotFound);
    QCOMPARE(FindFirst(QStringLiteral("C:\\Links\\ToFile.exe"), 0, rec), 0);
    FindClose(rec);

    // Changing or deleting a link never reaches what it leads to.
    QString reason;
    // Changing permissions through a link would change the Windows folder itself, so the call must
    // refuse, and the check below makes sure that the target kept its write permission.
    QVERIFY(!FileSetAttr(QStringLiteral("C:\\Links\\ToFolder"), faReadOnly | faDirectory, &reason));
    QCOMPARE(reason, systemErrorText(EPERM));
    QVERIFY(ownerMayWrite(c("Windows")));
    // Makes the target read-only first. Deleting the link must still work, since the link is not
    // the file, and the protection of the target neither blocks it nor is touched.
    QVERIFY(FileSetAttr(c("Copy.exe"), faReadOnly | faArchive, &reason));
    QVERIFY2(DeleteFile(QStringLiteral("C:\\Links\\ToFile.exe"), &reason), qPrintable(reason));
    // Copy.exe is shared by many tests and needs its write permission back.
    QVERIFY(FileSetAttr(c("Copy.exe"), faArchive, &reason));
    QVERIFY(!QFileInfo(c("Links/ToFile.exe")).isSymLink());
    QCOMPARE(readFile(c("Copy.exe")), QByteArray("0123456789"));
    // DeleteFile refuses a real folder, but a link to a folder is removed like a file, and the
    // folder's content stays.
    QVERIFY(DeleteFile(QStringLiteral("C:\\Links\\ToFolder"), &reason));
    QVERIFY(QFileInfo(c("Windows/xcopy.exe")).exists());
}

void FilesTest::keptListingsFollowChanges()
{
    const QString folder = c("Kept");
    // Gives the folder enough entries that its listing is worth keeping; the names are also used
    // further down.
    for (int i = 0; i < 50; ++i)
        QVERIFY(writeFile(folder + QStringLiteral("/file%1.txt").arg(i)));

    // Each look-up before a change reads a listing that has settled, so it
    // is kept; each one after must see the change.
    QVERIFY(settle(folder));
    // The first look-up reads the folder and the second may answer from what was kept. A name that
    // is missing is asked for, because a kept "not there" is what would hide the file made next.
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\NEW.TXT")), QStringList());
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\NEW.TXT")), QStringList());
    QVERIFY(writeFile(folder + QStringLiteral("/New.txt")));
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\new.txt")), QStringList({"New.txt"}));

    QVERIFY(settle(folder));
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\new.txt")), QStringList({"New.txt"}));
    QVERIFY(QFile::rename(folder + QStringLiteral("/New.txt"), folder + QStringLiteral("/Renamed.txt")));
    // Both sides of the rename are checked: a kept listing that took in just one of them would
    // still give the old name or miss the new one.
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\new.txt")), QStringList());
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\RENAMED.txt")), QStringList({"Renamed.txt"}));

    QVERIFY(settle(folder));
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\renamed.txt")), QStringList({"Renamed.txt"}));
    QVERIFY(QFile::remove(folder + QStringLiteral("/Renamed.txt")));
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\renamed.txt")), QStringList());
    // A wildcard goes through the names and does not look one up, so it is checked on its own
    // after the removal.
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\Renamed.*")), QStringList());

    // A change whose modification time is then put back as it was.
    QVERIFY(settle(folder, 7200));
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\sneaky.txt")), QStringList());
    QVERIFY(writeFile(folder + QStringLiteral("/Sneaky.txt")));
    QVERIFY(settle(folder, 7200));
    // The modification time alone cannot tell of this change, so something else has to: what the
    // kernel reports, or the change time, which utimensat cannot put back.
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\sneaky.txt")), QStringList({"Sneaky.txt"}));

    // Another folder in the same place, with the same times.
    QVERIFY(settle(folder, 7200));
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\file1.txt")), QStringList({"file1.txt"}));
    // A listing kept for the path must not be used for the new, empty folder. Looking up the moved
    // folder checks that its content is found under the new name.
    QVERIFY(QFile::rename(folder, folder + QStringLiteral(".old")));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(settle(folder, 7200));
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\file1.txt")), QStringList());
    QCOMPARE(namesFound(QStringLiteral("C:\\KEPT.OLD\\FILE1.TXT")), QStringList({"file1.txt"}));

    // A kept folder on the way to the name.
    QVERIFY(settle(folder));
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\SUB\\x.txt")), QStringList());
    // This makes the folder Sub as well as the file. The look-up before it failed at Sub, and that
    // kept absence in the parent folder must not outlive the change.
    QVERIFY(writeFile(folder + QStringLiteral("/Sub/X.txt")));
    QCOMPARE(namesFound(QStringLiteral("C:\\Kept\\SUB\\x.txt")), QStringList({"X.txt"}));
}

// A folder too large for its names to be kept answers every look-up as its
// listing would, also for names that differ only in case, and is read again
// only for a name it may hold and cannot be told directly.
void FilesTest::largeFoldersGiveWhatTheirListingGives()
{
    // Two folders with the same content: Listed is read with the usual limit, Large with one it
    // exceeds. The answers of the first are the measure for the second.
    for (const char *folder : {"Listed", "Large"}) {
        const QString base = c(QLatin1String(folder)) + QLatin1Char('/');
        for (int i = 0; i < 40; ++i)
            QVERIFY(writeFile(base + QStringLiteral("file%1.txt").arg(i)));
        for (const char *name : {"Host.exe", "HOST.EXE", "host.exe", "Copy.exe", "ONLY.Exe", "Ёлка.txt",
                                 "windows/Temp1.exe", "Sub/x.txt", "SUB/y.txt"})
            QVERIFY(writeFile(base + QString::fromUtf8(name)));
        // Settled after the last file is written, since each new file moves the modification time
        // to the present.
        QVERIFY(settle(base));
    }
    const QStringList patterns = {
        "Host.exe", "HOST.exe",           "Copy.exe",           "copy.EXE",   "only.exe",   "Only.EXE", "missing.exe",
        "ёлка.TXT", "Windows\\temp1.exe", "windows\\TEMP1.EXE", "sub\\X.TXT", "Sub\\Y.txt", "*.exe",    "FILE3?.TXT",
    };
    // Each answer begins with its pattern, so a difference between the two folders shows at once
    // which look-up caused it.
    const auto answers = [&](const QString &folder) {
        QStringList out;
        for (const QString &pattern : patterns)
            out << pattern + QLatin1Char('=') +
                       namesFound(QStringLiteral("C:\\") + folder + QLatin1Char('\\') + pattern).join(QLatin1Char(','));
        return out;
    };
    // Asked before the limit is lowered, so this folder is taken with its names.
    const QStringList listed = answers(QStringLiteral("Listed"));
    // Fixed answers for the first patterns make sure that the measure itself is right; comparing
    // the two folders alone would pass if both were wrong in the same way.
    QCOMPARE(listed.mid(0, 4),
             (QStringList{"Host.exe=HOST.EXE,Host.exe,host.exe", "HOST.exe=HOST.EXE,Host.exe,host.exe",
                          "Copy.exe=Copy.exe", "copy.EXE=Copy.exe"}));
    QCOMPARE(listed.at(4), QStringLiteral("only.exe=ONLY.Exe"));
    QCOMPARE(listed.at(8), QStringLiteral("Windows\\temp1.exe=Temp1.exe"));
    QCOMPARE(listed.at(10), QStringLiteral("sub\\X.TXT=")); // "SUB" comes first, and has no x.txt

    // The folder holds 49 entries, the 40 numbered files and nine names beside them, so with a
    // limit of 8 it is handled as a large one. Its three subfolders have one file each and stay
    // below the limit.
    const size_t previous = detail::setLargestKeptListing(8);
    const quint64 reads0 = detail::folderReads();
    const QStringList large = answers(QStringLiteral("Large"));
    const quint64 firstReads = detail::folderReads() - reads0;
    QCOMPARE(large, listed);
    // The second round asks the same questions of an unchanged folder, which sets the expectation
    // of no further reads below.
    QCOMPARE(answers(QStringLiteral("Large")), listed);
    const quint64 laterReads = detail::folderReads() - reads0 - firstReads;
    detail::setLargestKeptListing(previous);
    // Read once whole; again only for each name that is there in several
    // cases (Host.exe, Sub) or in neither the case asked nor lower case
    // (ONLY.Exe, Ёлка.txt), and for each pattern; besides, each of its three
    // small subfolders once. The second time not at all.
    QVERIFY2(firstReads <= 1 + 4 + 2 + 3, qPrintable(QString::number(firstReads)));
    QCOMPARE(laterReads, quint64(0));

    // A change is seen as in any kept folder.
    QVERIFY(writeFile(c("Large/Missing.EXE")));
    // The folder was asked for "missing.exe" before and said no. That answer has to give way once
    // the file is made, also in another case than asked.
    QCOMPARE(namesFound(QStringLiteral("C:\\Large\\missing.exe")), QStringList{"Missing.EXE"});
}

// Above the largest listing kept whole only the names' hashes are kept: a
// folder of that size, made on disk, still gives every name it holds, each
// by its own spelling, and both of two names that differ only in case.
void FilesTest::everyNameOfAFolderOverTheLimitIsFound()
{
    // There is no call that just reads the limit, but the setter returns the old value. Setting 0
    // and then the value returned leaves it unchanged and tells what it is.
    const size_t limit = detail::setLargestKeptListing(0);
    detail::setLargestKeptListing(limit);
    const QString folder = c("Huge");
    QVERIFY(QDir().mkpath(folder));
    QStringList names{"Copy.exe", "COPY.EXE"};
    // Counts up to and including the limit, which makes limit + 1 numbered names. With the two
    // twins the folder is over the limit whatever its value is.
    for (size_t i = 0; i <= limit; ++i)
        names << QStringLiteral("n%1.dat").arg(i, 6, 10, QLatin1Char('0'));
    for (const QString &name : names) {
        // Opens the files directly, since writeFile would look at the parent folder again for each
        // of very many names. O_EXCL makes sure that each name is really new.
        const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    QVERIFY(settle(folder));

    QStringList twins = namesFound(QStringLiteral("C:\\Huge\\copy.exe"));
    // The two spellings are sorted because just their presence matters here.
    twins.sort();
    QCOMPARE(twins, (QStringList{"COPY.EXE", "Copy.exe"}));
    QStringList missed;
    // One scope, as a scan's look-ups are.
    const LookupScope scope;
    // Leaves out the twins, which were asked for above and give two names each. The rest must give
    // exactly their own spelling; the missed ones are collected, so a failure lists them all.
    for (const QString &name : names.mid(2))
        if (namesFound(QStringLiteral("C:\\Huge\\") + name) != QStringList{name})
            missed << name;
    QCOMPARE(missed, QStringList());
    // The first number that was not made. A name that is absent must stay absent, even where
    // hashes stand for the names.
    QCOMPARE(namesFound(QStringLiteral("C:\\Huge\\n%1.dat").arg(limit + 1, 6, 10, QLatin1Char('0'))), QStringList());
    // The folder is big, so it is removed at once and does not wait for the end of the whole test
    // program.
    QVERIFY(QDir(folder).removeRecursively());
}

// A run that saw a change while it worked, after the look-up the change
// concerns, proves nothing: the next look at it must run the work again,
// which then finds what was made. As a monitor round that is under way when
// a file is made.
void FilesTest::aChangeDuringARunProvesNothing()
{
    const QString folder = c("Watched");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(settle(folder));
    ReadWatch watch;
    QStringList found;
    bool makeMidway = false;
    // The file is made after the look-up within the same run, so the run's result is already out
    // of date when it ends.
    const auto work = [&] {
        found = namesFound(QStringLiteral("C:\\Watched\\Copy.exe"));
        // The exchange clears the flag as it reads it, so the file is made in one run only and
        // later runs just look.
        if (std::exchange(makeMidway, false))
            QVERIFY(writeFile(folder + QStringLiteral("/Copy.exe")));
    };
    watch.run("round", work);
    QVERIFY(!watch.holds("round")); // its watches were set after it
    watch.run("round", work);
    QVERIFY(watch.holds("round"));
    QVERIFY(watch.holds("round"));

    makeMidway = true;
    // The run itself still finds nothing, which is right for the moment of its look-up. What
    // matters is that the next line does not take this result as valid.
    watch.run("round", work);
    QCOMPARE(found, QStringList());
    QVERIFY(!watch.holds("round"));
    // Running again is the remedy expected of a caller after a failed check, and now the file is
    // found.
    watch.run("round", work);
    QCOMPARE(found, QStringList{"Copy.exe"});
}

void FilesTest::onlyTheNextPartOnTheWayCounts_data()
{
    QTest::addColumn<QString>("place"); // below the temporary folder; "..": the folder holding it
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("holds");
    // The three places are the folder that holds the temporary one, the temporary folder itself
    // and the folder of drive C:. The search passes through each of them on its way to OnTheWay.
    for (const char *place : {"..", ".", "drive_c"}) {
        QTest::addRow("a folder made and removed in %s", place) << place << "folder" << true;
        QTest::addRow("a file made and removed in %s", place) << place << "file" << true;
    }
    QTest::newRow("the next part renamed and back") << "drive_c"
                                                    << "next part" << false;
}

// The folders on the way to what a run read are passed through by one name
// each: names made and removed beside it there, as other programs do in the
// temporary folder all the time, prove the run still holds; the next part
// itself moved away and back does not.
void FilesTest::onlyTheNextPartOnTheWayCounts()
{
    QFETCH(QString, place);
    QFETCH(QString, change);
    QFETCH(bool, holds);
    const QString folder = c("OnTheWay");
    QVERIFY(writeFile(folder + QStringLiteral("/Copy.exe")));
    QVERIFY(settle(folder));
    ReadWatch watch;
    QStringList found;
    const auto work = [&] { found = namesFound(QStringLiteral("C:\\OnTheWay\\copy.exe")); };
    watch.run("round", work);
    // The second run is needed because the first sets its watches only when it is over and so
    // proves nothing yet.
    watch.run("round", work);
    QVERIFY(watch.holds("round"));

    // cleanPath takes the ".." and "." off, so the name is made straight in the folder that is
    // meant.
    const QString at = QDir::cleanPath(m_root + QLatin1Char('/') + place);
    // The process number keeps the name apart from that of another run of these tests, since one
    // of the places lies outside this run's own temporary folder.
    const QString beside = at + QStringLiteral("/besides-%1").arg(QCoreApplication::applicationPid());
    if (change == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(beside) && QDir().rmdir(beside));
    else if (change == QLatin1String("file"))
        QVERIFY(writeFile(beside) && QFile::remove(beside));
    else
        QVERIFY(QDir().rename(folder, beside) && QDir().rename(beside, folder));
    QCOMPARE(watch.holds("round"), holds);
    // Whether or not the earlier run still held, a new one has to find the file, so the
    // disturbance may not leave a wrong listing behind.
    watch.run("round", work);
    QCOMPARE(found, QStringList{"Copy.exe"});
}

// A look-up scope (one tick, one scan) takes each folder as its first
// look-up found it; what changed meanwhile is there for the next scope.
void FilesTest::scopesTakeFoldersAsFirstFound()
{
    const QString folder = c("Scoped");
    for (int i = 0; i < 20; ++i)
        QVERIFY(writeFile(folder + QStringLiteral("/file%1.txt").arg(i)));
    QVERIFY(writeFile(folder + QStringLiteral("/Old.exe")));
    QVERIFY(settle(folder));
    {
        // The inner block is the scope's lifetime. The first look-up in it fixes what Scoped holds
        // for the rest of the block.
        const LookupScope scope;
        QCOMPARE(namesFound(QStringLiteral("C:\\Scoped\\old.exe")), QStringList{"Old.exe"});
        QVERIFY(writeFile(folder + QStringLiteral("/New.exe")));
        QVERIFY(QFile::remove(folder + QStringLiteral("/Old.exe")));
        // A folder read for the first time takes in what the kernel told
        // of it, and only that.
        QVERIFY(writeFile(c("ScopedToo/Late.exe")));
        QCOMPARE(namesFound(QStringLiteral("C:\\ScopedToo\\late.exe")), QStringList{"Late.exe"});
        // New.exe is on the disk by now but came after the first look-up, so this scope must not
        // see it.
        QCOMPARE(namesFound(QStringLiteral("C:\\Scoped\\new.exe")), QStringList());
        // Gone since, it is not reported all the same.
        QCOMPARE(namesFound(QStringLiteral("C:\\Scoped\\*.exe")), QStringList());
    }
    // The second round opens a scope of its own and must give the same as the first, whether the
    // folder is read again or answered from what was kept.
    for (int round = 0; round < 2; ++round) {
        const LookupScope scope;
        QCOMPARE(namesFound(QStringLiteral("C:\\Scoped\\*.exe")), QStringList{"New.exe"});
        QCOMPARE(namesFound(QStringLiteral("C:\\SCOPED\\OLD.EXE")), QStringList());
    }
    // Outside any scope the current state counts too, so the file is found.
    QCOMPARE(namesFound(QStringLiteral("C:\\Scoped\\new.exe")), QStringList{"New.exe"});
}

void FilesTest::changesBetweenLookUps_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("large");
    // Passes over the folder's entries the look-ups after the change may
    // take; -1: at least one, the folder is read afresh.
    QTest::addColumn<int>("reads");
    // One row of the table gives two tests, one with the names kept and one with just their
    // hashes, each with its own number of expected reads.
    struct Row {
        const char *change;
        int reads;      // names kept
        int readsLarge; // hashes kept
    };
    // In the large folder a name moved where one of that hash was is read
    // once more for that name alone: it cannot tell whether the one it
    // counted was replaced. So is a name there in neither the case asked
    // nor lower case ("NEW.TXT" asked as "new.txt"), as before any change.
    for (const Row &row : {Row{"made", 0, 0}, Row{"removed", 0, 0}, Row{"renamed", 0, 0}, Row{"moved in", 0, 0},
                           Row{"moved out", 0, 0}, Row{"case twin made", 0, 1}, Row{"case twin removed", 0, 0},
                           Row{"renamed over another", 0, 1}, Row{"two swapped", 0, 1}, Row{"made and removed", 0, 1},
                           Row{"folder replaced", -1, -1}, Row{"events lost", -1, -1}}) {
        QTest::addRow("%s", row.change) << QString::fromLatin1(row.change) << false << row.reads;
        QTest::addRow("%s, large", row.change) << QString::fromLatin1(row.change) << true << row.readsLarge;
    }
}

// A kept listing follows each change between look-ups: what they find is
// what the folder holds, as a fresh read finds it, and the folder is not
// read again unless the change leaves a doubt.
void FilesTest::changesBetweenLookUps()
{
    QFETCH(QString, change);
    QFETCH(bool, large);
    QFETCH(int, reads);
    // Counts the rows, so each one gets a folder of its own. A listing kept from the row before
    // can then neither help nor disturb.
    static int rows = 0;
    const QString name = QStringLiteral("Changing%1").arg(++rows);
    const QString folder = c(name), other = c(name + QStringLiteral("Other"));
    for (int i = 0; i < 20; ++i)
        QVERIFY(writeFile(folder + QStringLiteral("/file%1.txt").arg(i)));
    // Adds a pair that differs only in case and the two files to be swapped. With the twenty
    // numbered ones the folder has 24 entries, over the limit of 8 in the large rows.
    for (const char *entry : {"Twin.txt", "TWIN.TXT", "a.txt", "b.txt"})
        QVERIFY(writeFile(folder + QLatin1Char('/') + QLatin1String(entry), entry));
    QVERIFY(writeFile(other + QStringLiteral("/came.txt")));
    // Has to come after the last file and before the first look-up, or the listing would be too
    // fresh to be kept.
    QVERIFY(settle(folder));
    // Above 8 names only their hashes are kept.
    const BoundGuard bound(&detail::setLargestKeptListing, large ? 8 : 200000);
    // With room for 2 events, the three files made by "events lost" are more than the queue can
    // hold. The other rows get 65536, so nothing is lost there by accident.
    const BoundGuard queue(&detail::setEventQueueLimit, change == QLatin1String("events lost") ? 2 : 1 << 16);

    // Covers each name that a change touches, some in another case, and two wildcards that go
    // through the whole folder.
    const QStringList patterns = {"*",         "*.txt",       "new.txt",   "NEW.TXT",   "file3.txt",
                                  "FILE3.TXT", "renamed.txt", "came.txt",  "file5.txt", "file1.txt",
                                  "twin.txt",  "file6.txt",   "file7.txt", "a.txt",     "B.TXT"};
    const auto found = [&] {
        QStringList out;
        for (const QString &pattern : patterns)
            out << pattern + QLatin1Char('=') +
                       namesFound(QStringLiteral("C:\\%1\\%2").arg(name, pattern)).join(QLatin1Char(','));
        return out;
    };
    // Two rounds before the change: after them the folder has been read and its listing kept, so
    // reads counted later come from the change and not from the first look.
    found();
    found();
    QVERIFY2(makeChange(change, folder, other), qPrintable(change));

    // The counter runs for the whole process, so just the difference counts. It is taken before
    // the comparisons below, which read folders themselves.
    const quint64 reads0 = detail::folderReads();
    const QStringList followed = found();
    const quint64 readsAfter = detail::folderReads() - reads0;
    QStringList expected;
    for (const QString &pattern : patterns)
        expected << pattern + QLatin1Char('=') + expectedNames(folder, pattern).join(QLatin1Char(','));
    // The first check is against QDir, the second against the service's own fresh read after its
    // listings are dropped. Together they tell a listing that was followed wrongly from a search
    // that matches wrongly.
    QCOMPARE(followed, expected);
    detail::forgetListings();
    QCOMPARE(found(), followed);
    // Asked only now, so the names have been checked on any file system; just the number of reads
    // depends on the kernel's reports.
    if (!changesFollowed(folder))
        QSKIP("changes are not followed on this file system: every change reads the folder again");
    // A folder replaced or events lost leave no way to follow the listing. At least one read is
    // demanded there, but not how many; the other rows must match their number exactly.
    if (reads < 0)
        QVERIFY2(readsAfter > 0, "the folder was not read again");
    else
        QCOMPARE(readsAfter, quint64(reads));
}

void FilesTest::plantedLinksAreReplaced_data()
{
    QTest::addColumn<QString>("link");
    for (const char *link : {"symbolic", "dangling", "hard"})
        QTest::newRow(link) << QString::fromLatin1(link);
}

// A link waiting under the name of a log must not turn the write on to another file. The new file
// has to take the place of the link itself.
void FilesTest::plantedLinksAreReplaced()
{
    QFETCH(QString, link);
    const QString victim = m_root + QStringLiteral("/victim.txt");
    const QString nowhere = m_root + QStringLiteral("/made-by-the-link.txt");
    QVERIFY(writeFile(victim, "precious"));
    // Both leftovers go first: the rows use the same names, and a file from an earlier row would
    // hide or fake a result.
    QFile::remove(nowhere);
    const QString planted = c("Plant/Scan.log");
    QVERIFY(QDir().mkpath(c("Plant")));
    QFile::remove(planted);
    if (link == QLatin1String("symbolic"))
        QVERIFY(QFile::link(victim, planted));
    else if (link == QLatin1String("dangling"))
        QVERIFY(QFile::link(nowhere, planted));
    else
        QVERIFY(::link(QFile::encodeName(victim).constData(), QFile::encodeName(planted).constData()) == 0);

    platform::writeFileAtomically(QStringLiteral("C:\\Plant\\Scan.log"), "ours");
    QCOMPARE(readFile(victim), QByteArray("precious"));
    // Writing through the dangling link would have made this file.
    QVERIFY(!QFileInfo::exists(nowhere));
    struct stat st;
    // lstat looks at the entry itself. stat would follow a link that is still there and report the
    // regular file behind it.
    QVERIFY(::lstat(QFile::encodeName(planted).constData(), &st) == 0);
    QVERIFY(S_ISREG(st.st_mode));
    // For the hard link this is the proof: a count of 2 would mean that the name still shares its
    // content with the victim.
    QCOMPARE(int(st.st_nlink), 1);
    QCOMPARE(readFile(planted), QByteArray("ours"));
}

// In a locked folder no new name can be made, so a file there cannot be replaced in the usual way.
// An existing writable file must then be written in place, without losing what the usual way
// guarantees.
void FilesTest::writableFileInALockedFolder()
{
    const QString folder = c("Locked");
    // The files and the link have to be there before the folder is locked, since afterwards
    // nothing can be added.
    QVERIFY(writeFile(folder + QStringLiteral("/old.log"), "old"));
    const QString victim = m_root + QStringLiteral("/victim2.txt");
    QVERIFY(writeFile(victim, "precious"));
    QVERIFY(QFile::link(victim, folder + QStringLiteral("/link.log")));
    LockedFolder lock(folder);
    if (!lock.locked())
        QSKIP("no way to lock a folder here");

    platform::writeFileAtomically(QStringLiteral("C:\\Locked\\old.log"), "a longer new content");
    QCOMPARE(readFile(folder + QStringLiteral("/old.log")), QByteArray("a longer new content"));
    // The 20 characters written before are followed by 5. Writing in place must cut the file to
    // the new length, or the end of the longer text would remain.
    platform::writeFileAtomically(QStringLiteral("C:\\Locked\\OLD.LOG"), "short");
    QCOMPARE(readFile(folder + QStringLiteral("/old.log")), QByteArray("short"));

    const QString create = QStringLiteral("Cannot create file \"%1\". %2");
    // Catches the message without the size limit that failureOf sets, since these writes should
    // fail because of the lock alone.
    const auto failure = [](const QString &path, const QByteArray &content) -> QString {
        try {
            platform::writeFileAtomically(path, content);
        } catch (const Error &e) {
            return e.message();
        }
        return QStringLiteral("<written>");
    };
    // The reason depends on the way the folder could be locked, so it is taken from the lock and
    // not fixed here.
    QCOMPARE(failure(QStringLiteral("C:\\Locked\\new.log"), "x"),
             create.arg(folder + QStringLiteral("/new.log"), systemErrorText(lock.error())));
    // A link there cannot be replaced, and is not written through.
    QCOMPARE(failure(QStringLiteral("C:\\Locked\\link.log"), "x"),
             create.arg(folder + QStringLiteral("/link.log"), systemErrorText(lock.error())));
    QCOMPARE(readFile(victim), QByteArray("precious"));
    // A full disk while writing in place is reported, and the old content
    // is still there.
    const std::optional<QString> message =
        failureOf([] { platform::writeFileAtomically(QStringLiteral("C:\\Locked\\old.log"), QByteArray(100, 'n')); });
    // In place there is no old file to fall back on, so the content has to be put back after the
    // failed write; the next line checks for "short".
    QCOMPARE(message.value_or("<written>"), create.arg(folder + QStringLiteral("/old.log"), systemErrorText(EFBIG)));
    QCOMPARE(readFile(folder + QStringLiteral("/old.log")), QByteArray("short"));
    // Exactly the two entries made before the lock are left: no new.log and no temporary name.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"link.log", "old.log"}));
}

void FilesTest::reasonsComeFromTheErrorNumber()
{
    // With the toolkit's own texts in Russian, as the program runs, the
    // reason is still the system's, never a translated "Unknown error".
    QTranslator russian;
    // Where the translations are not installed the load fails, and the test goes on without them.
    // The checks below hold either way.
    const bool loaded = russian.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(&russian);
    // The expected text comes from the C library itself, which ties the reason to the error number
    // and not to a text of the toolkit.
    QCOMPARE(systemErrorText(ENOSPC), QString::fromLocal8Bit(std::strerror(ENOSPC)));

    // A device is not opened at all: it might wait, or act.
    QString device;
    // Opening the device for reading must raise an Error. If it did not, `device` would stay empty
    // and the comparison below would fail.
    try {
        FileStream full(QStringLiteral("/dev/full"));
    } catch (const Error &e) {
        device = e.message();
    }
    // The path starts with a slash and the current folder is on no lettered drive, so it names the
    // host's own device.
    QCOMPARE(device, QStringLiteral("Cannot open file \"/dev/full\". %1").arg(systemErrorText(ENXIO)));

    QVERIFY(writeFile(c("Reason/State.orv"), "old"));
    // The same failure as in the Keep test, now with the toolkit's texts translated: the reason
    // must not change with the language.
    const std::optional<QString> failed =
        failureOf([] { platform::writeFileAtomically(QStringLiteral("C:\\Reason\\State.orv"), QByteArray(100, 'n')); });
    QCOMPARE(failed.value_or("<written>"),
             QStringLiteral("Cannot create file \"%1\". %2").arg(c("Reason/State.orv"), systemErrorText(EFBIG)));
    // The translator is a local object, so it is taken out before it ends, and the message texts
    // are as before again.
    if (loaded)
        QCoreApplication::removeTranslator(&russian);
}

// Makes the main function with an application object, which applicationDirPath and the translator
// need, and runs the class. The class is declared in a source file, so its generated meta-object
// code has to be included after it.
QTEST_MAIN(FilesTest)
#include "tst_files.moc"
