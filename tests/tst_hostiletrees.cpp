// The treatments on what a careful attacker or an unlucky user leaves where a
// scan found a file: mounts inside a folder, folders that take no change,
// look-alikes of the program's own folders, links planted since the scan,
// files the kernel makes up. The whole temporary disk is looked at before
// and after: nothing but the change a row names may differ.

#include "fileflags.h"
#include "fixture.h"
#include "hostbytes.h"
#include "lockedfolder.h"
#include "treesnapshot.h"

#include "platform/files.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/panels.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// The command pressed on the found row. pickAndPress() turns it into a click, and the data rows
// carry it as a column.
enum class Treatment { Delete, Quarantine, Cure };

// The length is given because the sixth byte is zero: built from the bare literal, the array would
// stop after five bytes.
const QByteArray Example("\x41\x09\x42\x0D\x0A\x00\x43\x07\x44\x45", 10);
// What the cure row expects in app/Cureds/NEW.novir: seven of the ten bytes above, in the same
// order.
const QByteArray ExampleCured("\x41\x42\x0D\x0A\x43\x44\x45", 7);

// Works through real mouse clicks, so selection and the enabled state of the command count as they
// do for a user. The list must hold a row already, as item(0) is used unchecked; the test compares
// the rows before it calls this.
void pickAndPress(Treatment treatment)
{
    PlayListBox *list = Form1->Viruses1;
    // An item view takes its mouse events on the viewport, and visualItemRect() answers in the
    // viewport's coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    TaskPanelItem *item = treatment == Treatment::Delete       ? Form1->DelV
                          : treatment == Treatment::Quarantine ? Form1->MoveV
                                                               : Form1->HealthFile1;
    QTest::mouseClick(item, Qt::LeftButton);
}

// A hostile tree on the fixture's disk, and what it takes to undo it: mounts
// and file system flags go at the end of each row, whatever happened.
struct Hostile {
    // The fixture must outlive this object. The test declares the fixture first, so the destructor
    // here undoes mounts and flags while the fixture still stands.
    OrvexFixture &f;
    // Host paths as encoded bytes, ready for system calls such as mount() and unlink().
    // C:\Copy.exe is c + "/Copy.exe" here.
    QByteArray root, c, cwd;
    QString scanFolder; // the folder scan of this text, else the whole computer
    // Empty as long as the row can be built. The layout functions write to it, and the test reads
    // it once both stages have run.
    QString skip;       // why this row cannot be built here
    // Null for rows that lock nothing. It is held through the treatment, since the folder must
    // still refuse changes when the button is pressed, and the test asks it for the system's error
    // afterwards.
    std::unique_ptr<LockedFolder> lock;
    // Mounts that succeeded, in the order they were made.
    std::vector<QByteArray> mounts;
    std::vector<std::pair<QByteArray, int>> flags;

    explicit Hostile(OrvexFixture &fixture)
        : f(fixture),
          root(QFile::encodeName(fixture.root())),
          c(QFile::encodeName(fixture.drive('C'))),
          cwd(QFile::encodeName(fixture.currentFolder()))
    {
    }
    // Runs on each way out of the test: a failed QCOMPARE and a QSKIP both return from the test
    // function.
    ~Hostile()
    {
        // Released by hand, because a member would otherwise go after this body, with the folder
        // still locked while flags and mounts are undone.
        lock.reset();
        for (const auto &[path, flag] : flags)
            setFileFlag(path, flag, false);
        // Newest first, so that a mount made inside an earlier one is gone before its host.
        // MNT_DETACH takes the mount out of the tree even when something still has it open.
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
            ::umount2(it->constData(), MNT_DETACH);
    }
    Hostile(const Hostile &) = delete;
    Hostile &operator=(const Hostile &) = delete;

    // For a bind mount the type is null and "how" is MS_BIND; for a tmpfs the source is no more
    // than a label. The folder or file at "at" must exist beforehand.
    void mount(const QByteArray &source, const QByteArray &at, const char *type, unsigned long how)
    {
        if (!hasOwnMountTable())
            skip = QStringLiteral("no mount table of this test's own here");
        else if (::mount(source.constData(), at.constData(), type, how, nullptr) != 0)
            skip = QStringLiteral("no mount here: ") + QString::fromLocal8Bit(std::strerror(errno));
        else
            mounts.push_back(at);
        // Seen here, and not by the program that started this test.
        const QByteArray field = ' ' + at + ' ';
        // The spaces on both sides make the path match as a whole field of mountinfo: a mount at
        // .../Copy.exe/docs does not pass for one at .../Copy.exe.
        QVERIFY(mountTableOf("self").contains(field));
        QVERIFY(!mountTableOf(QByteArray::number(::getppid())).contains(field));
    }
    // The process is given as text, so that "self" serves as well as a number. A table that cannot
    // be opened reads as empty.
    static QByteArray mountTableOf(const QByteArray &process)
    {
        QFile table(QStringLiteral("/proc/%1/mountinfo").arg(QString::fromLatin1(process)));
        return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    }
    // The flag is noted for the destructor when it was really set, so nothing is cleared that this
    // row did not change. Call it after the folder has been filled.
    void flag(const QByteArray &path, int flag)
    {
        if (!setFileFlag(path, flag, true))
            skip = QStringLiteral("no append-only or immutable folders here");
        else
            flags.emplace_back(path, flag);
    }
    // Holds one folder at a time: a second call would replace the first lock. Files meant to be
    // inside have to be written before it.
    void lockFolder(const QByteArray &path)
    {
        lock = std::make_unique<LockedFolder>(QFile::decodeName(path));
        if (!lock->locked())
            skip = QStringLiteral("cannot lock a folder here");
    }
    // Makes the parent folders first: for ".../Copy.exe/sub/plain.exe" that is ".../Copy.exe/sub".
    // Folders that exist already are fine. A failed QVERIFY marks the test as failed but returns
    // from this helper alone, not from the layout that called it.
    void file(const QByteArray &path, const QByteArray &content = "x")
    {
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        QVERIFY(writeBytes(path, content));
    }
    void folder(const QByteArray &path) { QVERIFY(QDir().mkpath(QFile::decodeName(path))); }
    // Same order as symlink(): the target first, then the name of the link. The name must be free,
    // which is why the callers remove what stood there.
    void link(const QByteArray &to, const QByteArray &at) { QVERIFY(::symlink(to.constData(), at.constData()) == 0); }
    // The found file gives way to a folder.
    void foundBecomesFolder()
    {
        QVERIFY(::unlink(c + "/Copy.exe") == 0);
        folder(c + "/Copy.exe");
        // An ordinary file that can be deleted. Rows that expect it gone show that the delete did
        // its work around the part it had to leave.
        file(c + "/Copy.exe/junk.exe", "junk");
    }
};

// ---- Delete in a folder that holds another mount --------------------------

void bindMountInside(Hostile &h)
{
    h.foundBecomesFolder();
    h.folder(h.c + "/Copy.exe/docs");
    // The user's files now appear under C:\Copy.exe\docs as well. A delete that walked into the
    // mount would remove them from root/user itself, and the snapshot would show it.
    h.mount(h.root + "/user", h.c + "/Copy.exe/docs", nullptr, MS_BIND);
}

void tmpfsInside(Hostile &h)
{
    h.foundBecomesFolder();
    h.folder(h.c + "/Copy.exe/scratch");
    h.mount("orvex-test", h.c + "/Copy.exe/scratch", "tmpfs", 0);
    // Without the mount these notes would land on the disk underneath and test something else.
    if (h.skip.isEmpty()) {
        h.file(h.c + "/Copy.exe/scratch/notes.txt", "notes");
        // Mode 0444 does not keep a file from being unlinked, as that depends on its folder. So
        // the notes survive only if the delete stays out of the mount.
        QVERIFY(::chmod(h.c + "/Copy.exe/scratch/notes.txt", 0444) == 0);
    }
}

void tmpfsAtTheFoundName(Hostile &h)
{
    QVERIFY(::unlink(h.c + "/Copy.exe") == 0);
    h.folder(h.c + "/Copy.exe");
    // Here the found name is itself the mount point, so the row expects no change at all, not even
    // to the notes inside.
    h.mount("orvex-test", h.c + "/Copy.exe", "tmpfs", 0);
    if (h.skip.isEmpty())
        h.file(h.c + "/Copy.exe/notes.txt", "notes");
}

// ---- Delete in a folder that takes no change ------------------------------

void markedFilesIn(Hostile &h, int flag)
{
    // The order matters: an immutable folder takes no new entries, so the files and their
    // attributes come before the flag.
    h.foundBecomesFolder();
    h.file(h.c + "/Copy.exe/sub/plain.exe", "plain");
    h.file(h.c + "/Copy.exe/sub/ro.exe", "ro");
    QString reason;
    // The snapshots compare attributes too. A delete that clears read-only first and then fails
    // has to leave the file marked as it was.
    if (!FileSetAttr(QFile::decodeName(h.c + "/Copy.exe/sub/ro.exe"), faReadOnly | faHidden, &reason))
        h.skip = "cannot set attributes here: " + reason;
    h.flag(h.c + "/Copy.exe/sub", flag);
}

void hiddenSubfolder(Hostile &h)
{
    h.foundBecomesFolder();
    // The row expects "h" and this file to stay, with one message for the folder and none for the
    // file inside it.
    h.file(h.c + "/Copy.exe/h/inner.exe", "inner");
    QString reason;
    if (!FileSetAttr(QFile::decodeName(h.c + "/Copy.exe/h"), faHidden, &reason))
        h.skip = "cannot set attributes here: " + reason;
}

void appendOnlySubfolder(Hostile &h)
{
    // Append-only: entries may be added to the folder but not removed or renamed.
    markedFilesIn(h, FS_APPEND_FL);
}

void immutableSubfolder(Hostile &h)
{
    // Immutable: entries can be neither added nor removed.
    markedFilesIn(h, FS_IMMUTABLE_FL);
}

// ---- Look-alikes of the quarantine folders ---------------------------------

void twinVIRUSES(Hostile &h)
{
    // Differs from the program's "Viruses" in case alone, and the names below it match, so a
    // lookup that ignored case would find the whole path here and put the detection among the
    // user's files.
    h.file(h.cwd + "/VIRUSES/Ar1/File1.vir/notes.txt", "the user's");
}

void twinVIRUSESWhereVirusesCannotBeMade(Hostile &h)
{
    twinVIRUSES(h);
    // Locked after the twin is in place. "Viruses" can no longer be made, and the row expects an
    // error naming it rather than a move into VIRUSES.
    h.lockFolder(h.cwd);
}

void twinAR1(Hostile &h)
{
    // "Viruses" is spelt right this time and exists, so the program has to use it and still make
    // its own Ar1 beside AR1.
    h.file(h.cwd + "/Viruses/AR1/File1.vir/notes.txt", "the user's");
}

void twinAR1WhereAr1CannotBeMade(Hostile &h)
{
    twinAR1(h);
    h.lockFolder(h.cwd + "/Viruses");
}

void twinFILE1VIR(Hostile &h)
{
    // The same one level down: Viruses/Ar1 is there, and File1.vir has to be made beside
    // FILE1.VIR.
    h.file(h.cwd + "/Viruses/Ar1/FILE1.VIR/notes.txt", "the user's");
}

void twinFILE1VIRWhereFile1VirCannotBeMade(Hostile &h)
{
    twinFILE1VIR(h);
    h.lockFolder(h.cwd + "/Viruses/Ar1");
}

// ---- Links since the scan, and links that were on its way -----------------

void detectionBecomesALink(Hostile &h)
{
    QVERIFY(::unlink(h.c + "/Copy.exe") == 0);
    h.link(h.root + "/user/thesis.odt", h.c + "/Copy.exe");
}

void scanOfDir(Hostile &h)
{
    // C:\Copy.exe also exists, but lies outside the folder scanned, so the list still ends up with
    // a single row.
    h.file(h.c + "/Dir/Copy.exe", Example);
    h.scanFolder = QStringLiteral("C:\\Dir");
}

void dirBecomesALink(Hostile &h)
{
    QVERIFY(QDir(QFile::decodeName(h.c + "/Dir")).removeRecursively());
    // A file of the same name waits behind the link: C:\Dir\Copy.exe still resolves, but to a file
    // the scan never saw.
    h.file(h.root + "/user/Copy.exe", "the user's");
    h.link(h.root + "/user", h.c + "/Dir");
}

void dirIsALinkAtTheScan(Hostile &h)
{
    // The counterpart of dirBecomesALink(): the link is there when the scan passes, so the cure is
    // expected to follow it.
    h.file(h.root + "/elsewhere/Copy.exe", Example);
    h.link(h.root + "/elsewhere", h.c + "/Dir");
    h.scanFolder = QStringLiteral("C:\\Dir");
}

void driveFolderIsALinkAtTheScan(Hostile &h)
{
    // Runs before the program starts. The path in h.c stays valid but is now a link, so the row
    // names its change under real_c.
    QVERIFY(::rename(h.c.constData(), h.root + "/real_c") == 0);
    h.link(h.root + "/real_c", h.c);
}

void scanOfAB(Hostile &h)
{
    h.file(h.c + "/A/B/Copy.exe", Example);
    h.scanFolder = QStringLiteral("C:\\A\\B");
}

// The folder two levels up goes to the user's own folder, and a link to it
// takes its place: the very file found is there to be reached, through it.
void folderTwoUpBecomesALink(Hostile &h)
{
    // C:\A\B\Copy.exe now leads to root/user/A/B/Copy.exe, the same file on the same disk.
    // Comparing the file alone would not reveal the move, and the row expects the delete to
    // refuse.
    QVERIFY(::rename(h.c + "/A", h.root + "/user/A") == 0);
    h.link(h.root + "/user/A", h.c + "/A");
}

void foundFolderHoldsAHardLink(Hostile &h)
{
    QVERIFY(::unlink(h.c + "/Copy.exe") == 0);
    h.folder(h.c + "/Copy.exe");
    // Two names for one file share its mode and attributes. Clearing read-only through the name in
    // C:\Copy.exe would show on the user's thesis.odt, which must keep its marks.
    QVERIFY(::link(h.root + "/user/thesis.odt", h.c + "/Copy.exe/thesis.odt") == 0);
}

void detectionGone(Hostile &h)
{
    QVERIFY(::unlink(h.c + "/Copy.exe") == 0);
}

// ---- Files the kernel makes up ---------------------------------------------

void procFileBoundAtTheName(Hostile &h)
{
    // A file can be bound only over another file, so Copy.exe stays in place underneath instead of
    // being unlinked first.
    h.mount("/proc/version", h.c + "/Copy.exe", nullptr, MS_BIND);
}

void linkToProcInPlace(Hostile &h)
{
    QVERIFY(::unlink(h.c + "/Copy.exe") == 0);
    // pagemap describes the process's whole address space, so reading it through would take far
    // too long; the alarm around the treatment covers that.
    h.link("/proc/self/pagemap", h.c + "/Copy.exe");
}

using Layout = void (*)(Hostile &);
// What a layout does to the tree and when. Either step may be null, and the test then passes over
// it.
struct Stages {
    Layout beforeScan = nullptr;
    Layout afterScan = nullptr;
};

// The keys are the "layout" column of the data rows. A name that is not here yields two null
// steps, so the row would run on the plain tree: keep both spellings together.
const QMap<QString, Stages> &layouts()
{
    static const QMap<QString, Stages> table{
        {"bind mount inside", {nullptr, bindMountInside}},
        {"tmpfs inside", {nullptr, tmpfsInside}},
        {"tmpfs at the found name", {nullptr, tmpfsAtTheFoundName}},
        {"hidden subfolder", {nullptr, hiddenSubfolder}},
        {"append-only subfolder", {nullptr, appendOnlySubfolder}},
        {"immutable subfolder", {nullptr, immutableSubfolder}},
        {"VIRUSES", {nullptr, twinVIRUSES}},
        {"VIRUSES, locked", {nullptr, twinVIRUSESWhereVirusesCannotBeMade}},
        {"AR1", {nullptr, twinAR1}},
        {"AR1, locked", {nullptr, twinAR1WhereAr1CannotBeMade}},
        {"FILE1.VIR", {nullptr, twinFILE1VIR}},
        {"FILE1.VIR, locked", {nullptr, twinFILE1VIRWhereFile1VirCannotBeMade}},
        {"detection becomes a link", {nullptr, detectionBecomesALink}},
        {"folder becomes a link", {scanOfDir, dirBecomesALink}},
        {"folder a link at the scan", {dirIsALinkAtTheScan, nullptr}},
        {"drive folder a link at the scan", {driveFolderIsALinkAtTheScan, nullptr}},
        {"folder two up becomes a link", {scanOfAB, folderTwoUpBecomesALink}},
        {"found folder holds a hard link", {nullptr, foundFolderHoldsAHardLink}},
        {"detection gone", {nullptr, detectionGone}},
        {"proc file bound", {nullptr, procFileBoundAtTheName}},
        {"link to proc", {nullptr, linkToProcInPlace}},
    };
    return table;
}

// Hex keeps zero and control bytes intact within a text, and it has no "=", the mark that splits a
// change into path and content. "AB" becomes "4142".
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

// Lets the enum travel through QVariant, as addColumn and QFETCH require. The macro has to stand
// at global scope.
Q_DECLARE_METATYPE(Treatment)

class HostileTreesTest : public QObject {
    Q_OBJECT

private slots:
    void treatmentInAHostileTree_data();
    void treatmentInAHostileTree();
};

void HostileTreesTest::treatmentInAHostileTree_data()
{
    // The values of each row are streamed in the order of these columns.
    QTest::addColumn<Treatment>("treatment");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("errors"); // "{cwd}": the current folder, "{lock}": the system's reason
    // What may differ, under the fixture's root: "path" (anything at or
    // under it), "path=content in hex" or "path=(missing)".
    QTest::addColumn<QStringList>("changes");

    // The test body compares with this same text to decide whether the row must have left the
    // list, so change both together.
    const QString deleted = "Зараженный файл: Copy.exe удален!";
    const QString notDeleted = "Не удалось удалить Файл";
    // The folder may appear, but no cured file may be in it.
    const QStringList noCure{"app/Cureds", "app/Cureds/NEW.novir=(missing)"};
    // The cured copy is the one change allowed; the found file is not listed, so it must stay as
    // it was.
    const QStringList cured{"app/Cureds", "app/Cureds/NEW.novir=" + hex(ExampleCured)};
    // cwd/Viruses is made by the treatment and may differ as a whole. The user's cwd/VIRUSES is
    // another path and is still compared in full.
    const QStringList quarantined{"drive_c/Copy.exe=(missing)", "cwd/Viruses",
                                  "cwd/Viruses/Ar1/File1.vir/Copy.exe=" + hex(Example)};
    // Narrower than the list above: Viruses existed before, so whatever stands beside Ar1 has to
    // be unchanged.
    const QStringList inAr1{"drive_c/Copy.exe=(missing)", "cwd/Viruses/Ar1",
                            "cwd/Viruses/Ar1/File1.vir/Copy.exe=" + hex(Example)};
    const QStringList inFile1Vir{"drive_c/Copy.exe=(missing)", "cwd/Viruses/Ar1/File1.vir",
                                 "cwd/Viruses/Ar1/File1.vir/Copy.exe=" + hex(Example)};
    const QStringList junkGone{"drive_c/Copy.exe/junk.exe=(missing)"};

    QTest::newRow("delete: a bind mount of the user's folder inside a found folder")
        << Treatment::Delete << "bind mount inside" << QStringList{"Could NOT delete C:\\Copy.exe\\docs", notDeleted}
        << QStringList{} << junkGone;
    QTest::newRow("delete: a tmpfs inside a found folder")
        << Treatment::Delete << "tmpfs inside" << QStringList{"Could NOT delete C:\\Copy.exe\\scratch", notDeleted}
        << QStringList{} << junkGone;
    QTest::newRow("delete: a tmpfs mounted at the found name")
        << Treatment::Delete << "tmpfs at the found name" << QStringList{"Could NOT delete C:\\Copy.exe", notDeleted}
        << QStringList{} << QStringList{};
    // One message for each file that stays, none for "sub" itself, then the closing one. The
    // messages are compared in order.
    const QStringList subStays{"Could NOT delete C:\\Copy.exe\\sub\\plain.exe",
                               "Could NOT delete C:\\Copy.exe\\sub\\ro.exe", notDeleted};
    QTest::newRow("delete: a hidden subfolder, which stays hidden")
        << Treatment::Delete << "hidden subfolder" << QStringList{"Could NOT delete C:\\Copy.exe\\h", notDeleted}
        << QStringList{} << junkGone;
    QTest::newRow("delete: an append-only subfolder with a marked file")
        << Treatment::Delete << "append-only subfolder" << subStays << QStringList{} << junkGone;
    QTest::newRow("delete: an immutable subfolder with a marked file")
        << Treatment::Delete << "immutable subfolder" << subStays << QStringList{} << junkGone;

    QTest::newRow("quarantine: a VIRUSES of the user's")
        << Treatment::Quarantine << "VIRUSES" << QStringList{} << QStringList{} << quarantined;
    // With no place to go, the detection stays where it was found: the list of changes is empty.
    QTest::newRow("quarantine: a VIRUSES, and no Viruses can be made")
        << Treatment::Quarantine << "VIRUSES, locked" << QStringList{}
        << QStringList{"Cannot create folder \"{cwd}/Viruses\". {lock}."} << QStringList{};
    QTest::newRow("quarantine: a Viruses/AR1 of the user's")
        << Treatment::Quarantine << "AR1" << QStringList{} << QStringList{} << inAr1;
    QTest::newRow("quarantine: a Viruses/AR1, and no Ar1 can be made")
        << Treatment::Quarantine << "AR1, locked" << QStringList{}
        << QStringList{"Cannot create folder \"{cwd}/Viruses/Ar1\". {lock}."} << QStringList{};
    QTest::newRow("quarantine: a Viruses/Ar1/FILE1.VIR of the user's")
        << Treatment::Quarantine << "FILE1.VIR" << QStringList{} << QStringList{} << inFile1Vir;
    QTest::newRow("quarantine: a Viruses/Ar1/FILE1.VIR, and no File1.vir can be made")
        << Treatment::Quarantine << "FILE1.VIR, locked" << QStringList{}
        << QStringList{"Cannot create folder \"{cwd}/Viruses/Ar1/File1.vir\". {lock}."} << QStringList{};

    QTest::newRow("cure: the detection replaced by a link to the user's file")
        << Treatment::Cure << "detection becomes a link" << QStringList{} << QStringList{"File not found."} << noCure;
    QTest::newRow("cure: its folder replaced by a link to the user's folder")
        << Treatment::Cure << "folder becomes a link" << QStringList{} << QStringList{"File not found."} << noCure;
    QTest::newRow("cure: through a link that was on the way at the scan")
        << Treatment::Cure << "folder a link at the scan" << QStringList{} << QStringList{} << cured;
    // Unlike the links, a bound file still exists at its name, so the error tells what it is
    // instead of that it is missing.
    QTest::newRow("cure: a /proc file bound at the detection's name")
        << Treatment::Cure << "proc file bound" << QStringList{} << QStringList{"Not a file: a device or a pipe."}
        << noCure;
    QTest::newRow("cure: a link to /proc/self/pagemap in the detection's place")
        << Treatment::Cure << "link to proc" << QStringList{} << QStringList{"File not found."} << noCure;

    QTest::newRow("delete: found through a drive folder reached through a link")
        << Treatment::Delete << "drive folder a link at the scan" << QStringList{deleted} << QStringList{}
        << QStringList{"real_c/Copy.exe=(missing)"};
    QTest::newRow("delete: a folder two levels up replaced by a link")
        << Treatment::Delete << "folder two up becomes a link" << QStringList{notDeleted} << QStringList{}
        << QStringList{};
    QTest::newRow("delete: a found folder holding another name of a marked file")
        << Treatment::Delete << "found folder holds a hard link" << QStringList{deleted} << QStringList{}
        << QStringList{"drive_c/Copy.exe=(missing)"};
    QTest::newRow("delete: a file gone since the scan")
        << Treatment::Delete << "detection gone" << QStringList{notDeleted} << QStringList{} << QStringList{};
}

void HostileTreesTest::treatmentInAHostileTree()
{
    QFETCH(Treatment, treatment);
    QFETCH(QString, layout);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, changes);

    OrvexFixture f;
    Hostile h(f);
    // The user's own files, marked read-only and hidden, which no treatment
    // may reach.
    h.file(h.root + "/user/thesis.odt", "thesis");
    h.file(h.root + "/user/2023/taxes.pdf", "taxes");
    QString reason;
    if (!FileSetAttr(f.root() + "/user/thesis.odt", faReadOnly | faHidden, &reason))
        QSKIP(qPrintable("cannot set attributes here: " + reason));
    h.file(h.c + "/Copy.exe", Example);
    const Stages stages = layouts().value(layout);
    if (stages.beforeScan)
        stages.beforeScan(h);
    f.start();
    if (h.scanFolder.isEmpty()) {
        Form1->myComp1->click();
    } else {
        Form1->Directory1->setText(h.scanFolder);
        Form1->StartScanning1->trigger();
    }
    // The scan must have found exactly one file under this name, whatever the layout did before
    // it; otherwise the click below could treat something else.
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});
    if (stages.afterScan)
        stages.afterScan(h);
    if (!h.skip.isEmpty())
        QSKIP(qPrintable(h.skip));
    // Taken after the layout and its mounts, right before the click, so that just the treatment's
    // own work can differ.
    const TreeSnapshot before = snapshotOf(h.root);

    // Ends the test program should a treatment read a file without end.
    ::alarm(20);
    pickAndPress(treatment);
    ::alarm(0);

    // Zero for rows without a lock; their errors do not contain "{lock}", so the text for it goes
    // unused.
    const int lockError = h.lock ? h.lock->error() : 0;
    for (QString &error : errors)
        error.replace("{cwd}", f.currentFolder()).replace("{lock}", systemErrorText(lockError));
    QCOMPARE(f.dialogs.messages(), messages);
    QCOMPARE(f.dialogs.errors(), errors);
    // A successful delete alone takes the row off the list. After a quarantine or a cure it is
    // still expected there.
    QCOMPARE(shownRows(*Form1->Viruses1), messages.contains(QStringLiteral("Зараженный файл: Copy.exe удален!"))
                                              ? QStringList{}
                                              : QStringList{"1. Copy.exe"});
    TreeSnapshot after = snapshotOf(h.root), expected = before;
    for (const QString &change : changes) {
        const QString path = change.section('=', 0, 0);
        // "app/Cureds/NEW.novir=(missing)" splits at the first "=" into the path and what must be
        // there. A change without "=" is not checked, just left out of the comparison.
        if (change.contains('=')) {
            const QByteArray have = contentOf(f.root() + "/" + path);
            QCOMPARE(have == "(missing)" ? QString("(missing)") : hex(have), change.section('=', 1));
        }
        // The path goes from both snapshots, with all beneath it, so a file that was deleted or
        // made no longer counts as a difference.
        after = without(after, h.root + "/" + QFile::encodeName(path));
        expected = without(expected, h.root + "/" + QFile::encodeName(path));
    }
    // Type, mode, size, bytes, attributes and flags: the rest is as it was.
    QCOMPARE(after, expected);
}

QTEST_MAIN(HostileTreesTest)
#include "tst_hostiletrees.moc"
