// Treating detections: delete, rename, quarantine, cure, information and the
// warning, from the controls a user would use, on the files a scan found.

#include "fixture.h"
#include "killedchild.h"
#include "filesizelimit.h"
#include "hostbytes.h"
#include "lockedfolder.h"
#include "treesnapshot.h"

#include "platform/files.h"
#include "platform/files/heldoldfile.h"
#include "platform/fileoperations.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/panels.h"
#include "app/application.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"
#include "platform/bytefilter.h"
#include "platform/error.h"
#include "treatment/treatment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDirIterator>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// The four treatments under test. Both enums are passed through QtTest data columns, so they are
// registered as metatypes further down. A new value also needs a case in press(), or that function
// goes on with null controls.
enum class Treatment { Delete, Rename, Quarantine, Cure };
enum class Via { SideBar, Menu, Popup };

// Looks up the three controls that start treatment t, then uses the one that via names. The side
// bar item gets a real mouse click, while the menu and popup entries are triggered as actions
// without opening a menu. The treatment acts on the row selected in Viruses1, so pick() normally
// comes first; nothingSelected leaves it out on purpose.
void press(Treatment t, Via via)
{
    // Null only until the switch below runs. Its cases set the three pointers together, so
    // whichever one the second switch uses has been assigned.
    TaskPanelItem *item = nullptr;
    QAction *menu = nullptr, *popup = nullptr;
    switch (t) {
    case Treatment::Delete:
        item = Form1->DelV, menu = Form1->N11, popup = Form1->N3;
        break;
    case Treatment::Rename:
        item = Form1->RenameV, menu = Form1->N13, popup = Form1->N7;
        break;
    case Treatment::Quarantine:
        item = Form1->MoveV, menu = Form1->N12, popup = Form1->N6;
        break;
    case Treatment::Cure:
        item = Form1->HealthFile1, menu = Form1->N16, popup = Form1->N15;
        break;
    }
    switch (via) {
    case Via::SideBar:
        QTest::mouseClick(item, Qt::LeftButton);
        break;
    case Via::Menu:
        menu->trigger();
        break;
    case Via::Popup:
        popup->trigger();
        break;
    }
}

// A click on a row of the detection list, as the user makes it.
void pick(int row)
{
    PlayListBox *list = Form1->Viruses1;
    // The row counts from 0 and must be in the list, so pick(1) clicks the row shown as "2.
    // Host.exe". An item's rectangle is in viewport coordinates, so the click goes to the viewport
    // and not to the list widget around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// The length is given because the sixth byte is 00: built from the bare literal, the array would
// end after five bytes. It holds three bytes a cure drops (09, 00 and 07) among bytes it keeps,
// with the line end 0D 0A among the kept ones.
const QByteArray Example("\x41\x09\x42\x0D\x0A\x00\x43\x07\x44\x45", 10);
// Example without 09, 00 and 07: ten bytes become seven, in the same order.
const QByteArray ExampleCured("\x41\x42\x0D\x0A\x43\x44\x45", 7);

// The plain, byte by byte answer that the program's faster filters are compared with. It keeps the
// order of the bytes and returns an empty array for empty input. The cast to an unsigned byte
// matters: where char is signed, a byte such as E9 would otherwise turn into a huge index into the
// set.
QByteArray reference(const QByteArray &in, const TByteSet &kept)
{
    QByteArray out;
    for (char c : in)
        if (kept.test(std::uint8_t(c)))
            out += c;
    return out;
}

// Bytes of every value, the same in every run, so that a failure repeats.
QByteArray randomBytes(qsizetype size)
{
    // The size is the seed, so two calls with the same size give the same bytes, and calls with
    // different sizes give unrelated ones.
    QRandomGenerator generator{static_cast<quint32>(size)};
    // The contents may start out undefined because the loop below writes each byte before anything
    // reads it.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// The whole program on a temporary disk with C:\Copy.exe and C:\Host.exe,
// after a whole-computer scan.
struct Scanned {
    // Declared first, so it is built before the paths it hands out and destroyed after them. The
    // tests reach dialogs, folders and the clock through it.
    OrvexFixture f;
    QString copy, host;
    // Creates the two files before the program starts and scans, so that the list holds "1.
    // Copy.exe" and "2. Host.exe" by the time the constructor returns. Tests that need something
    // else on the disk before the start build an OrvexFixture themselves.
    Scanned(const QByteArray &copyContent = Example)
    {
        copy = f.createOnDrive('C', "Copy.exe", copyContent);
        host = f.createOnDrive('C', "Host.exe", "host");
        f.start();
        Form1->myComp1->click();
    }
};

} // namespace

// QtTest stores column values as QVariant, which needs these types registered before addColumn and
// QFETCH can use them. The macro has to stand at global scope, so it follows the unnamed namespace
// and does not sit inside it.
Q_DECLARE_METATYPE(Treatment)
Q_DECLARE_METATYPE(Via)

class TreatmentTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    // QtTest pairs a slot with the one of the same name ending in _data and runs it once for each
    // row that slot adds. A slot renamed without its partner loses its rows, and QFETCH then finds
    // no data.
    void eachTreatmentFromEachControl_data();
    void eachTreatmentFromEachControl();
    void nothingSelected_data();
    void nothingSelected();
    void deleteReadOnlyOrHidden_data();
    void deleteReadOnlyOrHidden();
    void deleteThatFails();
    void deleteWhatBecameAFolder_data();
    void deleteWhatBecameAFolder();
    void deleteALink();
    void deleteWhileTheListIsRebuilt_data();
    void deleteWhileTheListIsRebuilt();
    void deleteFolderTree_data();
    void deleteFolderTree();
    void deleteInHostileTrees_data();
    void deleteInHostileTrees();
    void buildNameBuffer_data();
    void buildNameBuffer();
    void requestsOfRenameAndQuarantine();
    void quarantineOfALongName();
    void quarantineTwice();
    void quarantineNeverTakesWhatTheScanDidNotFind_data();
    void quarantineNeverTakesWhatTheScanDidNotFind();
    void quarantineRefusesPlantedLinks_data();
    void quarantineRefusesPlantedLinks();
    void ownFoldersAreTakenByTheirExactNames_data();
    void ownFoldersAreTakenByTheirExactNames();
    void vanishedDetectionHasNoLookAlike_data();
    void vanishedDetectionHasNoLookAlike();
    void cureOfASpecialFile_data();
    void cureOfASpecialFile();
    void foundFolderBecameALink_data();
    void foundFolderBecameALink();
    void leftoverOfAKilledWriteGoesAtTheNextStart();
    void renameOntoATakenName();
    void cureFailures();
    void cureOntoWhatItMayNotReplace_data();
    void cureOntoWhatItMayNotReplace();
    void cureKilledMidwayLeavesNoStrayFile();
    void treatmentsInAFolderNoDesktopCouldName_data();
    void treatmentsInAFolderNoDesktopCouldName();
    void twoCures();
    void aReplacedCopyIsLetGoAfterTheClick_data();
    void aReplacedCopyIsLetGoAfterTheClick();
    void filterCopyFile_data();
    void filterCopyFile();
    void filterBlockAgreesWithTheReference();
    void information();
    void warningOnEachPick();
};

// QtTest calls this after each data row as well as after each plain test. The hooks that tests
// place in shellSeams() capture their local variables by reference, so a hook left in place would
// write into variables that no longer exist once the next test makes a shell request.
void TreatmentTest::cleanup()
{
    shellSeams() = {};
}

// Five cases for each of the three controls, fifteen rows in all. Only the deletions shorten the
// list and show a message. Rename and quarantine leave both entries in the list although the file
// has moved, and a cure leaves its source as it was and writes its result to Cureds/NEW.novir.
void TreatmentTest::eachTreatmentFromEachControl_data()
{
    QTest::addColumn<Treatment>("treatment");
    QTest::addColumn<Via>("via");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("files"); // under the fixture's root: "path=content in hex" or "path=(missing)"

    const QStringList both{"1. Copy.exe", "2. Host.exe"};
    const QString ex = QString::fromLatin1(Example.toHex());
    const QString cured = QString::fromLatin1(ExampleCured.toHex());
    const QString host = QString::fromLatin1(QByteArray("host").toHex());
    for (auto [name, via] :
         {std::pair{"side bar", Via::SideBar}, std::pair{"menu", Via::Menu}, std::pair{"popup", Via::Popup}}) {
        // The remaining entry is numbered anew: with Copy.exe gone, Host.exe moves from "2." to
        // "1.".
        QTest::addRow("delete, %s", name) << Treatment::Delete << via << 0 << QStringList{"1. Host.exe"}
                                          << QStringList{"Зараженный файл: Copy.exe удален!"}
                                          << QStringList{"drive_c/Copy.exe=(missing)", "drive_c/Host.exe=" + host};
        // Deleting the second row shows that the treatment follows the selection and does not
        // simply take the first entry.
        QTest::addRow("delete of the second row, %s", name)
            << Treatment::Delete << via << 1 << QStringList{"1. Copy.exe"}
            << QStringList{"Зараженный файл: Host.exe удален!"}
            << QStringList{"drive_c/Copy.exe=" + ex, "drive_c/Host.exe=(missing)"};
        QTest::addRow("rename, %s", name) << Treatment::Rename << via << 0 << both << QStringList{}
                                          << QStringList{"drive_c/Copy.exe=(missing)", "drive_c/Copy.exe.renvir=" + ex};
        QTest::addRow("quarantine, %s", name)
            << Treatment::Quarantine << via << 0 << both << QStringList{}
            << QStringList{"drive_c/Copy.exe=(missing)", "cwd/Viruses/Ar1/File1.vir/Copy.exe=" + ex};
        QTest::addRow("cure, %s", name) << Treatment::Cure << via << 0 << both << QStringList{}
                                        << QStringList{"drive_c/Copy.exe=" + ex, "app/Cureds/NEW.novir=" + cured};
    }
}

void TreatmentTest::eachTreatmentFromEachControl()
{
    QFETCH(Treatment, treatment);
    QFETCH(Via, via);
    QFETCH(int, row);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, files);

    Scanned s;
    QCOMPARE(shownRows(*Form1->Viruses1), (QStringList{"1. Copy.exe", "2. Host.exe"}));
    pick(row);
    press(treatment, via);

    QCOMPARE(shownRows(*Form1->Viruses1), rows);
    QCOMPARE(s.f.dialogs.messages(), messages);
    QCOMPARE(s.f.dialogs.errors(), QStringList());
    // Contents are compared in hex because Example holds a zero byte and control characters, which
    // a failure report could not show. Hex has no equals sign, so the first one ends the path:
    // "drive_c/Copy.exe=(missing)" gives the path drive_c/Copy.exe and the wanted text
    // "(missing)".
    for (const QString &file : files) {
        const QString path = s.f.root() + "/" + file.section('=', 0, 0);
        const QString want = file.section('=', 1);
        const QByteArray have = contentOf(path);
        // contentOf() answers "(missing)" for a file that is not there. That marker is passed on
        // as text, since turning it into hex would never match the wanted value.
        QCOMPARE(have == "(missing)" ? QString("(missing)") : QString::fromLatin1(have.toHex()), want);
    }
}

void TreatmentTest::nothingSelected_data()
{
    QTest::addColumn<Treatment>("treatment");
    QTest::addColumn<bool>("scan");
    for (auto [name, t] : {std::pair{"delete", Treatment::Delete}, std::pair{"rename", Treatment::Rename},
                           std::pair{"quarantine", Treatment::Quarantine}, std::pair{"cure", Treatment::Cure}}) {
        QTest::addRow("%s, rows but none selected", name) << t << true;
        QTest::addRow("%s, empty list", name) << t << false;
    }
}

// Presses the three controls one after another with no row selected, once beside a filled list and
// once beside an empty one. Nothing may be asked of the shell, shown, moved or written, apart from
// the Cureds folder that a cure makes.
void TreatmentTest::nothingSelected()
{
    QFETCH(Treatment, treatment);
    QFETCH(bool, scan);

    OrvexFixture f;
    f.createOnDrive('C', "Copy.exe", Example);
    f.createOnDrive('C', "Host.exe", "host");
    f.start();
    if (scan)
        Form1->myComp1->click();
    const QStringList rowsBefore = shownRows(*Form1->Viruses1);
    int requests = 0;
    // Counts requests as they reach the shell, so a treatment that asked for something and then
    // failed silently would be noticed too.
    shellSeams().requested = [&](const ShellFileRequest &) { ++requests; };

    for (Via via : {Via::SideBar, Via::Menu, Via::Popup})
        press(treatment, via);

    QCOMPARE(shownRows(*Form1->Viruses1), rowsBefore);
    QCOMPARE(f.dialogs.shown.size(), 0);
    QCOMPARE(requests, 0);
    QCOMPARE(entriesOf(f.drive('C')), (QStringList{"Copy.exe", "Host.exe"}));
    QCOMPARE(contentOf(f.drive('C') + "/Copy.exe"), Example);
    // A quarantine without a selection has to stop before it makes its folders, unlike a cure,
    // whose folder is checked next.
    QVERIFY(!QFileInfo::exists(f.currentFolder() + "/Viruses"));
    // A cure makes its folder whatever else it does.
    QCOMPARE(QFileInfo(f.programFolder() + "/Cureds").isDir(), treatment == Treatment::Cure);
    QVERIFY(!QFileInfo::exists(f.programFolder() + "/Cureds/NEW.novir"));
}

void TreatmentTest::deleteReadOnlyOrHidden_data()
{
    QTest::addColumn<int>("attr");
    QTest::newRow("read-only") << int(faReadOnly);
    QTest::newRow("hidden") << int(faHidden);
    QTest::newRow("read-only and hidden") << int(faReadOnly | faHidden);
}

void TreatmentTest::deleteReadOnlyOrHidden()
{
    QFETCH(int, attr);
    Scanned s;
    // It was marked after the scan found it (a scan passes hidden files over).
    QString reason;
    if (!FileSetAttr(s.copy, attr, &reason))
        QSKIP(qPrintable("cannot set the attributes here: " + reason));
    // Checks that the marks really took before the deletion is tried. FileGetAttr reports the
    // archive bit along with them, so a read-only file reads as faArchive | faReadOnly.
    QCOMPARE(FileGetAttr(s.copy), faArchive | attr);
    pick(0);
    press(Treatment::Delete, Via::SideBar);
    QVERIFY(!QFileInfo::exists(s.copy));
    QCOMPARE(s.f.dialogs.messages(), QStringList{"Зараженный файл: Copy.exe удален!"});
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Host.exe"});
}

// The folder refuses the deletion, so the file, its entry in the list and its read-only mark must
// all survive. The failure is reported as a message, not as an error.
void TreatmentTest::deleteThatFails()
{
    Scanned s;
    QVERIFY(FileSetAttr(s.copy, faReadOnly));
    // Taken after the scan and after the file was marked. As a local declared after s it is
    // destroyed before s, so it is gone by the time the fixture is taken down.
    LockedFolder lock(s.f.drive('C'));
    if (!lock.locked())
        QSKIP("cannot make a folder refuse deletions here");
    pick(0);
    press(Treatment::Delete, Via::Popup);

    QCOMPARE(s.f.dialogs.messages(), QStringList{"Не удалось удалить Файл"});
    QCOMPARE(s.f.dialogs.errors(), QStringList());
    QCOMPARE(shownRows(*Form1->Viruses1), (QStringList{"1. Copy.exe", "2. Host.exe"}));
    QCOMPARE(contentOf(s.copy), Example);
    // Left as it was found, read-only included.
    QCOMPARE(FileGetAttr(s.copy), faArchive | faReadOnly);
}

// A folder in place of the file is deleted with its contents. A hidden subfolder stops that: it is
// named in a first message, the general failure follows as a second one, and the entry stays in
// the list.
void TreatmentTest::deleteWhatBecameAFolder_data()
{
    QTest::addColumn<bool>("hiddenSubfolder");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("plain folders") << false << QStringList{"Зараженный файл: Copy.exe удален!"}
                                   << QStringList{"1. Host.exe"};
    QTest::newRow("with a hidden subfolder")
        << true << QStringList{"Could NOT delete C:\\Copy.exe\\sub", "Не удалось удалить Файл"}
        << QStringList{"1. Copy.exe", "2. Host.exe"};
}

void TreatmentTest::deleteWhatBecameAFolder()
{
    QFETCH(bool, hiddenSubfolder);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, rows);

    Scanned s;
    // Since the scan, a folder of that name stands where the file was.
    QVERIFY(QFile::remove(s.copy));
    // The file was removed just above, so its path is free to become a folder. These two files
    // give that folder one level of nesting, and the read-only mark set next must not stop the
    // deletion of deeper.exe.
    s.f.createFile(s.copy + "/inner.exe");
    s.f.createFile(s.copy + "/sub/deeper.exe");
    QVERIFY(FileSetAttr(s.copy + "/sub/deeper.exe", faReadOnly));
    if (hiddenSubfolder && !FileSetAttr(s.copy + "/sub", faHidden))
        QSKIP("cannot mark a folder hidden here");
    pick(0);
    press(Treatment::Delete, Via::SideBar);
    QCOMPARE(s.f.dialogs.messages(), messages);
    QCOMPARE(shownRows(*Form1->Viruses1), rows);
    // The folder remains exactly in the case with the hidden subfolder. A failed deletion is not
    // undone, though: inner.exe, which lies beside that subfolder, is gone in both cases, as the
    // next check shows.
    QCOMPARE(QFileInfo::exists(s.copy), hiddenSubfolder);
    QVERIFY(!QFileInfo::exists(s.copy + "/inner.exe"));
}

// The link stands on the drive before the scan, so the scan lists the link under its own name.
// Deleting it must remove the link alone.
void TreatmentTest::deleteALink()
{
    OrvexFixture f;
    const QString target = f.createFile(f.root() + "/elsewhere/real.exe", "precious");
    // Makes the target read-only so that a deletion which followed the link to clear that mark
    // would be caught by the attribute check at the end, even if the contents survived.
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0444) == 0);
    QVERIFY(QFile::link(target, f.drive('C') + "/Copy.exe"));
    f.start();
    Form1->myComp1->click();
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});
    pick(0);
    press(Treatment::Delete, Via::Menu);

    QCOMPARE(f.dialogs.messages(), QStringList{"Зараженный файл: Copy.exe удален!"});
    // Asks about the link itself. QFileInfo::exists() follows links and would answer for the
    // target.
    QVERIFY(!QFileInfo(f.drive('C') + "/Copy.exe").isSymLink());
    QCOMPARE(contentOf(target), QByteArray("precious"));
    QCOMPARE(FileGetAttr(target), faArchive | faReadOnly);
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList());
}

// The first case rebuilds the list during the final success message, when the file has gone. The
// second does it during the earlier "Could NOT delete" message, while the deletion is still under
// way.
void TreatmentTest::deleteWhileTheListIsRebuilt_data()
{
    QTest::addColumn<bool>("fileStillThere");
    QTest::newRow("after the file went") << false;
    QTest::newRow("while the file is still there") << true;
}

// The list is made anew while a message of the deletion is open: the entry
// of the file that went is found wherever it now stands, and only it goes.
void TreatmentTest::deleteWhileTheListIsRebuilt()
{
    QFETCH(bool, fileStillThere);
    Scanned s;
    // Created after the scan, so the list does not hold it yet. Once the hook below has rebuilt
    // the list it takes the first row, the one Copy.exe had when the deletion began.
    const QString autoExe = s.f.createOnDrive('C', "Auto.exe", "auto");
    pick(0);
    // Kept before the list is cleared, so that the hook can put the same entry back at another
    // row. Copy.exe is a folder by then, and the entry has to lead to the same place for the
    // deletion to find it again.
    const platform::HostPath copyFoundAt = Form1->Viruses1->foundAt(0);
    QString blocker;
    if (fileStillThere) {
        // Since the scan a folder stands there, holding a subfolder the
        // deletion leaves and names in a message; while that message is open
        // the subfolder goes, so the folder can go after it.
        QVERIFY(QFile::remove(s.copy));
        blocker = s.copy + "/sub";
        QVERIFY(QDir().mkpath(blocker));
        if (!FileSetAttr(blocker, faHidden))
            QSKIP("cannot mark a folder hidden here");
    }
    QStringList rowsWhileOpen;
    // Runs while a message is on the screen, in the middle of the deletion. Everything it captures
    // by reference lives until the end of the test. A failed QVERIFY in here leaves only the hook,
    // not the test.
    s.f.dialogs.whileOpen = [&](const Shown &shown) {
        // Lets through one kind of message per case. With fileStillThere false it acts on the text
        // that does not start with "Could NOT delete", the success message. With it true it acts
        // on the one that does, so the success message that follows does not rebuild the list
        // again.
        if (fileStillThere != shown.text.startsWith("Could NOT delete"))
            return;
        if (fileStillThere)
            QVERIFY(QDir(blocker).removeRecursively());
        // A round of its own: the entry, if its file is there, at another row.
        Form1->Viruses1->clearItems();
        Form1->ProbePattern(QStringLiteral("C:\\Auto.exe"));
        // The old entry comes back between the two others, at index 1. A deletion that remembered
        // index 0 would now take Auto.exe off the list.
        if (fileStillThere)
            Form1->Viruses1->addItem(QStringLiteral("Copy.exe"), copyFoundAt);
        Form1->ProbePattern(QStringLiteral("C:\\Host.exe"));
        rowsWhileOpen = shownRows(*Form1->Viruses1);
        // Lets half a second of the fixture's clock pass with the message still open, so timers
        // that are due run in the middle of the deletion as well.
        s.f.advance(500);
    };
    press(Treatment::Delete, Via::SideBar);

    QCOMPARE(rowsWhileOpen, fileStillThere ? (QStringList{"1. Auto.exe", "2. Copy.exe", "3. Host.exe"})
                                           : (QStringList{"1. Auto.exe", "2. Host.exe"}));
    // Only the last message is compared, because the case with the subfolder has shown the "Could
    // NOT delete" message before it.
    QCOMPARE(s.f.dialogs.messages().last(), QStringLiteral("Зараженный файл: Copy.exe удален!"));
    QVERIFY(!QFileInfo::exists(s.copy));
    QCOMPARE(contentOf(autoExe), QByteArray("auto"));
    QCOMPARE(contentOf(s.host), QByteArray("host"));
    QCOMPARE(shownRows(*Form1->Viruses1), (QStringList{"1. Auto.exe", "2. Host.exe"}));
}

void TreatmentTest::deleteFolderTree_data()
{
    // Under C:\T: "name" (a file), "name/" (a folder), "name|attr", "name@" (a
    // link to a folder outside the tree).
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("left"); // what is left of C:\T, "" = C:\T itself gone

    // The number after the bar is an attribute value: 1 read-only, 2 hidden, 3 both, as the file
    // names say. Files with these marks are deleted; it is a hidden subfolder, in the last row,
    // that stops the deletion.
    QTest::newRow("read-only, hidden and plain files")
        << QStringList{"ro.exe|1", "hidden.exe|2", "both.exe|3", "plain.exe"} << true << QStringList{} << QStringList{};
    QTest::newRow("nested plain folders")
        << QStringList{"a/", "a/b/", "a/b/c/", "a/b/c/deep.exe", "a/top.exe", "a/b/mid.exe|1"} << true << QStringList{}
        << QStringList{};
    QTest::newRow("link to a folder outside the tree")
        << QStringList{"plain.exe", "L@", "sub/", "sub/L2@"} << true << QStringList{} << QStringList{};
    // "h/" makes the folder and "h|2" then marks it hidden, so their order matters. The plain file
    // beside it is still deleted, and what is left is the subfolder with its contents.
    QTest::newRow("hidden subfolder") << QStringList{"plain.exe", "h/", "h|2", "h/inner.exe"} << false
                                      << QStringList{"Could NOT delete C:\\T\\h"} << QStringList{"h", "h/inner.exe"};
}

void TreatmentTest::deleteFolderTree()
{
    QFETCH(QStringList, tree);
    QFETCH(bool, result);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, left);

    OrvexFixture f;
    const QString t = f.drive('C') + "/T";
    QDir().mkpath(t);
    const QString outside = f.createFile(f.root() + "/outside/keep.txt", "keep");
    // Read-only, so that a deletion which went through a link and cleared attributes on its way
    // would show in the last check.
    QVERIFY(::chmod(QFile::encodeName(outside).constData(), 0444) == 0);
    // Builds the tree in the order of the list. "a/b/mid.exe|1" is split at the bar: the name is
    // a/b/mid.exe, which does not exist yet and is created, and then it gets attribute 1. For
    // "h|2" the name exists already as a folder, so it is only marked. "L@" becomes a link named L
    // to the outside folder.
    for (const QString &entry : tree) {
        const QString name = entry.section('|', 0, 0);
        if (name.endsWith('@'))
            QVERIFY(QFile::link(f.root() + "/outside", t + "/" + name.chopped(1)));
        else if (name.endsWith('/'))
            QDir().mkpath(t + "/" + name);
        else if (!QFileInfo::exists(t + "/" + name))
            f.createFile(t + "/" + name);
        if (entry.contains('|')) {
            QString reason;
            if (!FileSetAttr(t + "/" + name, entry.section('|', 1).toInt(), &reason))
                QSKIP(qPrintable("cannot set the attributes here: " + reason));
        }
    }

    // Called directly, without the list or a selection. The argument is the path as the program's
    // user would write it, while t names the same folder on the host.
    QCOMPARE(DeleteFolderTree("C:\\T"), result);
    QCOMPARE(f.dialogs.messages(), messages);
    QStringList found;
    if (QFileInfo::exists(t)) {
        // Hidden entries are asked for explicitly, since the hidden subfolder is just what must be
        // found. The iterator does not follow links to folders unless told to, so nothing outside
        // the tree is listed.
        QDirIterator it(t, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(t).relativeFilePath(it.next());
        found.sort();
        // Without this check an empty C:\T left behind would pass: nothing would be found in it,
        // and that equals the empty list expected when the folder itself is gone.
        QVERIFY(!left.isEmpty());
    }
    QCOMPARE(found, left);
    // Nothing a link led to was touched.
    QCOMPARE(entriesOf(f.root() + "/outside"), QStringList{"keep.txt"});
    QCOMPARE(contentOf(outside), QByteArray("keep"));
    QCOMPARE(FileGetAttr(outside), faArchive | faReadOnly);
}

void TreatmentTest::deleteInHostileTrees_data()
{
    // What stands where the scan found Copy.exe by the time Delete is
    // pressed, and what the user is told.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("gone"); // whether nothing is left where the detection was

    // Two messages in this order: first the entry that could not be deleted, then the failure of
    // the whole treatment. Both trap layouts must name the link docs, not the empty folder with
    // the almost equal name beside it.
    const QStringList stays{"Could NOT delete C:\\Copy.exe\\docs", "Не удалось удалить Файл"};
    QTest::newRow("locked folder, link beside an empty 'docs '") << "trap blank" << stays << false;
    QTest::newRow("locked folder, link beside an empty 'docs.'") << "trap dot" << stays << false;
    QTest::newRow("a folder found in the folder 'Data.'")
        << "dot folder" << QStringList{"Зараженный файл: Copy.exe удален!"} << true;
    QTest::newRow("a link to a folder") << "link" << QStringList{"Зараженный файл: Copy.exe удален!"} << true;
    QTest::newRow("names no desktop path can hold")
        << "odd names" << QStringList{"Зараженный файл: Copy.exe удален!"} << true;
    QTest::newRow("a read-only file with another name")
        << "hard link" << QStringList{"Зараженный файл: Copy.exe удален!"} << true;
    QTest::newRow("a FIFO") << "fifo" << QStringList{"Зараженный файл: Copy.exe удален!"} << true;
    QTest::newRow("a socket") << "socket" << QStringList{"Зараженный файл: Copy.exe удален!"} << true;
}

// Lets the scan find an ordinary file, swaps something else into its place, and then deletes.
// Snapshots of the whole root taken before and after must agree except for the detection. Names
// are handled as raw bytes through system calls, because some of these layouts cannot be trusted
// to survive a conversion of the path.
void TreatmentTest::deleteInHostileTrees()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, messages);
    QFETCH(bool, gone);

    OrvexFixture f;
    const QByteArray root = QFile::encodeName(f.root());
    // The user's own folder, which no treatment may reach.
    f.createFile(f.root() + "/user/thesis.odt", "thesis");
    f.createFile(f.root() + "/user/2023/taxes.pdf", "taxes");
    QByteArray found = QFile::encodeName(f.drive('C')) + "/Copy.exe";
    if (layout == "dot folder") {
        // C:\Data. is scanned; C:\Data, its look-alike for the desktop, is not.
        const QByteArray c = QFile::encodeName(f.drive('C'));
        f.createFile(f.drive('C') + "/Data/Copy.exe/other.txt", "other");
        QVERIFY(::mkdir(c + "/Data.", 0755) == 0);
        found = c + "/Data./Copy.exe";
        QVERIFY(writeBytes(found, Example));
        // The current folder is changed before the start, and the scan is then started from
        // StartScanning1 with Directory1 left as it is. The detection in "Data." is what it lists,
        // and C:\Data with its own Copy.exe folder must stay as it was.
        QVERIFY(::chdir(c + "/Data.") == 0);
        f.start();
        Form1->StartScanning1->trigger();
    } else {
        QVERIFY(writeBytes(found, Example));
        f.start();
        Form1->myComp1->click();
    }
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});
    // The list keeps its entry while the file goes, which frees the name for the layouts below. In
    // the two trap layouts, "link", "fifo" and the others, the entry therefore leads to something
    // the scan did not see.
    QVERIFY(::unlink(found) == 0);

    // Declared outside the branches so that the lock holds through the deletion. It is released by
    // hand before the checks look at the disk.
    std::unique_ptr<LockedFolder> lock;
    if (layout.startsWith("trap")) {
        QVERIFY(::mkdir(found, 0755) == 0);
        // An empty real folder whose name differs from docs by one final blank or dot. Mixing the
        // two names up would either delete the wrong entry or lead through the link into the
        // user's folder.
        QVERIFY(::mkdir(found + (layout == "trap blank" ? "/docs " : "/docs."), 0755) == 0);
        QVERIFY(::symlink(root + "/user", found + "/docs") == 0);
        lock = std::make_unique<LockedFolder>(QFile::decodeName(found));
        if (!lock->locked())
            QSKIP("cannot lock a folder here");
    } else if (layout == "dot folder") {
        QVERIFY(::mkdir(found, 0755) == 0);
        QVERIFY(writeBytes(found + "/inner.exe", "inner"));
    } else if (layout == "link") {
        QVERIFY(::symlink(root + "/user", found) == 0);
    } else if (layout == "odd names") {
        QVERIFY(::mkdir(found, 0755) == 0);
        // Besides a bar and a quotation mark, the names include "ends.", with a final dot. Each
        // file holds its own name as its content.
        for (const char *name : {"a|b.txt", "q\"uote", "ends."})
            QVERIFY(writeBytes(found + "/" + name, name));
        // The loop above has already made a file called "ends.", so the first mkdir fails and the
        // second one makes "sub.". The folder thus also holds a subfolder whose name ends in a
        // dot.
        QVERIFY(::mkdir(found + "/ends.", 0755) == 0 || ::mkdir(found + "/sub.", 0755) == 0);
    } else if (layout == "hard link") {
        QVERIFY(writeBytes(found, Example));
        // Both names now lead to one file. Its marks and its mode belong to the file, not to a
        // name, so clearing read-only in order to delete the detection would also change
        // second.exe, and the snapshots would differ.
        QVERIFY(::link(found, root + "/user/second.exe") == 0);
        QString reason;
        if (!FileSetAttr(f.root() + "/user/second.exe", faReadOnly | faHidden, &reason))
            QSKIP(qPrintable("cannot set attributes here: " + reason));
        QVERIFY(::chmod(found, 0444) == 0);
    } else if (layout == "fifo") {
        QVERIFY(::mkfifo(found, 0644) == 0);
    } else if (layout == "socket") {
        // Makes the socket as a bare entry in the folder, with no process listening on it.
        QVERIFY(::mknod(found, S_IFSOCK | 0644, 0) == 0);
    }
    // Taken after the layout is complete, so it records the state just before the deletion.
    const TreeSnapshot before = snapshotOf(root);

    pick(0);
    press(Treatment::Delete, Via::SideBar);
    // The lock must go before the snapshot and the lstat below read the folder. What it changed on
    // the folder itself does not disturb the comparison, which leaves the detection out.
    lock.reset();

    QCOMPARE(f.dialogs.messages(), messages);
    QCOMPARE(shownRows(*Form1->Viruses1), gone ? QStringList{} : QStringList{"1. Copy.exe"});
    struct stat st;
    // lstat looks at the entry itself, so a link left in place would count as still there whatever
    // it leads to.
    QCOMPARE(::lstat(found, &st) != 0, gone);
    // Byte for byte, mode and marks: all but the detection is as it was.
    QCOMPARE(without(snapshotOf(root), found), without(before, found));
    // Stops the program and then leaves the folder, because the "dot folder" layout made a folder
    // inside the fixture the current one for the whole process.
    f.stop();
    QVERIFY(::chdir("/") == 0);
}

// Each name is followed by one zero byte and the whole list by one more. "abc" and "de" give 4 + 3
// + 1 = 8 bytes, and the two quarantine names 9 + 10 + 1 = 20. The lengths are written out because
// the literals hold zero bytes.
void TreatmentTest::buildNameBuffer_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("three and two characters")
        << QByteArray() << QStringList{"abc", "de"} << QByteArray("abc\0de\0\0", 8);
    QTest::newRow("one empty name") << QByteArray() << QStringList{""} << QByteArray("\0\0", 2);
    QTest::newRow("quarantine's two names")
        << QByteArray() << QStringList{"Copy.exe", "Copy.exe2"} << QByteArray("Copy.exe\0Copy.exe2\0\0", 20);
    // The names are appended: what the buffer already holds stays in front of them.
    QTest::newRow("after what is there") << QByteArray("x\0", 2) << QStringList{"y"} << QByteArray("x\0y\0\0", 5);
}

void TreatmentTest::buildNameBuffer()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, bytes);
    TBuffer buffer(before.begin(), before.end());
    BuildNameBuffer(names, buffer);
    QCOMPARE(QByteArray(buffer.data(), qsizetype(buffer.size())), bytes);
}

namespace {

// What the hook keeps of one shell request. The names are copied while the hook runs, both as
// lists and as the raw bytes, so the checks afterwards do not depend on the buffers of the caller.
struct Request {
    QWidget *owner;
    int operation;
    QStringList from, to;
    QByteArray fromBytes;
    int flags;
};

} // namespace

void TreatmentTest::requestsOfRenameAndQuarantine()
{
    Scanned s;
    QList<Request> requests;
    shellSeams().requested = [&](const ShellFileRequest &r) {
        // Finds the end of a list of names, which is marked by two zero bytes in a row. For
        // "abc\0de\0\0" the loop stops at size 6, and the copy below takes size + 2 = 8 bytes, so
        // both end marks are included. A single zero byte between names does not stop it.
        qsizetype size = 0;
        while (r.from[size] || r.from[size + 1])
            ++size;
        requests << Request{r.owner, r.operation, namesOfList(r.from), namesOfList(r.to), QByteArray(r.from, size + 2),
                            r.flags};
    };
    pick(0);
    press(Treatment::Rename, Via::Popup);
    // The renamed file keeps its row, so Host.exe is still at index 1.
    pick(1);
    press(Treatment::Quarantine, Via::SideBar);

    QCOMPARE(requests.size(), 2);
    const QString copy = s.copy, host = s.host;
    QCOMPARE(requests[0].owner, Form1);
    QCOMPARE(requests[0].operation, 4);
    QCOMPARE(requests[0].flags, 0);
    QCOMPARE(requests[0].from, QStringList{copy});
    QCOMPARE(requests[0].to, QStringList{copy + ".renvir"});
    QCOMPARE(requests[1].owner, Form1);
    QCOMPARE(requests[1].operation, 1);
    QCOMPARE(requests[1].flags, 8);
    // Quarantine names two sources, the detection and the same path with a 2 added. Here no file
    // of the second name exists; the move still succeeds and no dialog is shown, as the last check
    // demands.
    QCOMPARE(requests[1].fromBytes, QFile::encodeName(host) + '\0' + QFile::encodeName(host) + "2" + '\0' + '\0');
    QCOMPARE(requests[1].to, QStringList{"Viruses\\Ar1\\File1.vir"});
    QVERIFY(QFileInfo(s.f.currentFolder() + "/Viruses/Ar1").isDir());
    QCOMPARE(entriesOf(s.f.currentFolder() + "/Viruses/Ar1/File1.vir"), QStringList{"Host.exe"});
    QCOMPARE(contentOf(copy + ".renvir"), Example);
    QCOMPARE(s.f.dialogs.shown.size(), 0);
}

// The second source name is cut: it holds at most the first 255 characters of the path, followed
// by the 2, which makes 256. The first name is not cut, so the file is moved whatever the length
// of its path.
void TreatmentTest::quarantineOfALongName()
{
    OrvexFixture f;
    // Two nested folders of 200 and 100 characters, because a single folder name that long would
    // exceed the usual limit of 255 bytes for one name.
    const QString deep = QString(200, 'a') + "/" + QString(100, 'b');
    const QString found = f.createOnDrive('C', deep + "/Auto.exe", "auto");
    QVERIFY(found.size() > 300);
    f.start();
    Form1->Directory1->setText("C:\\" + QString(deep).replace('/', '\\'));
    Form1->StartScanning1->trigger();
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Auto.exe"});
    QStringList second;
    shellSeams().requested = [&](const ShellFileRequest &r) { second << namesOfList(r.from).value(1); };
    pick(0);
    press(Treatment::Quarantine, Via::Menu);

    QCOMPARE(second.size(), 1);
    QCOMPARE(second.first().size(), 256);
    QCOMPARE(second.first(), found.left(255) + "2");
    QCOMPARE(entriesOf(f.currentFolder() + "/Viruses/Ar1/File1.vir"), QStringList{"Auto.exe"});
    QCOMPARE(f.dialogs.shown.size(), 0);
}

void TreatmentTest::quarantineTwice()
{
    Scanned s("first");
    pick(0);
    press(Treatment::Quarantine, Via::Popup);
    // Puts a new file at the path the first quarantine emptied. The second scan is needed to list
    // it before it can be picked.
    s.f.createOnDrive('C', "Copy.exe", "second");
    Form1->myComp1->click();
    pick(0);
    press(Treatment::Quarantine, Via::Popup);

    const QString folder = s.f.currentFolder() + "/Viruses/Ar1/File1.vir";
    // The later file gets a number and the earlier one is not overwritten. In sorted order the
    // blank comes before the dot, so "Copy (2).exe" stands first.
    QCOMPARE(entriesOf(folder), (QStringList{"Copy (2).exe", "Copy.exe"}));
    QCOMPARE(contentOf(folder + "/Copy.exe"), QByteArray("first"));
    QCOMPARE(contentOf(folder + "/Copy (2).exe"), QByteArray("second"));
    QCOMPARE(s.f.dialogs.shown.size(), 0);
}

// The second source name that quarantine makes up may happen to be a file of the user's. These two
// cases put a file at that name, once for a short path and once for a path that is cut at 255
// characters.
void TreatmentTest::quarantineNeverTakesWhatTheScanDidNotFind_data()
{
    QTest::addColumn<bool>("longName");
    QTest::newRow("a file named as the detection with a 2") << false;
    QTest::newRow("a file named 2 beside a long detection") << true;
}

void TreatmentTest::quarantineNeverTakesWhatTheScanDidNotFind()
{
    QFETCH(bool, longName);

    OrvexFixture f;
    QString found;
    if (longName) {
        // The first 255 characters end with the detection's folder.
        const int pad = 255 - int(f.drive('C').size()) - 2;
        // The path up to and including the slash after the folder is exactly 255 characters long.
        // With a drive path of 40 characters, pad is 213, and 40 + 1 + 213 + 1 = 255. The cut name
        // with its 2 is then a file called "2" in that folder.
        found = f.createOnDrive('C', QString(pad, 'a') + "/Auto.exe", "auto");
    } else {
        found = f.createOnDrive('C', "Copy.exe", "copy");
    }
    // One expression serves both cases: a short path has fewer than 255 characters and is taken
    // whole, giving Copy.exe2, while the long one is cut after its folder.
    const QString bystander = f.createFile(found.left(255) + "2", "the user's");
    f.start();
    if (longName) {
        Form1->Directory1->setText("C:\\" + QFileInfo(found).dir().dirName());
        Form1->StartScanning1->trigger();
    } else {
        Form1->myComp1->click();
    }
    QCOMPARE(shownRows(*Form1->Viruses1).value(0), longName ? "1. Auto.exe" : "1. Copy.exe");
    QList<QStringList> sources;
    shellSeams().requested = [&](const ShellFileRequest &r) { sources << namesOfList(r.from); };
    pick(0);
    press(Treatment::Quarantine, Via::Menu);

    // The made-up second name must be left out of the request when a file of that name exists.
    // Otherwise the shell would move the bystander into quarantine together with the detection.
    QCOMPARE(sources, QList<QStringList>{QStringList{found}});
    QCOMPARE(contentOf(bystander), QByteArray("the user's"));
    QCOMPARE(entriesOf(f.currentFolder() + "/Viruses/Ar1/File1.vir"), QStringList{QFileInfo(found).fileName()});
    QCOMPARE(f.dialogs.shown.size(), 0);
}

// Covers each level of the quarantine path, since a link at any of them would send the file
// somewhere else.
void TreatmentTest::quarantineRefusesPlantedLinks_data()
{
    QTest::addColumn<QString>("planted"); // under the current folder
    QTest::newRow("Viruses") << "Viruses";
    QTest::newRow("Viruses\\Ar1") << "Viruses/Ar1";
    QTest::newRow("Viruses\\Ar1\\File1.vir") << "Viruses/Ar1/File1.vir";
}

void TreatmentTest::quarantineRefusesPlantedLinks()
{
    QFETCH(QString, planted);

    Scanned s;
    const QString elsewhere = s.f.root() + "/elsewhere";
    QVERIFY(QDir().mkpath(elsewhere));
    const QString link = s.f.currentFolder() + "/" + planted;
    // Creates only the folders above the link, so that its own name is still free. For "Viruses"
    // that is the current folder itself.
    QVERIFY(QDir().mkpath(QFileInfo(link).path()));
    QVERIFY(QFile::link(elsewhere, link));
    pick(0);
    press(Treatment::Quarantine, Via::SideBar);

    // The refusal arrives as an error that names the link by its host path. The detection stays
    // where it was, and the folder the link leads to stays empty.
    QCOMPARE(s.f.dialogs.errors(),
             QStringList{QString("Cannot create folder \"%1\". It is a link to another place.").arg(link)});
    QCOMPARE(contentOf(s.copy), Example);
    QCOMPARE(entriesOf(elsewhere), QStringList());
}

void TreatmentTest::ownFoldersAreTakenByTheirExactNames_data()
{
    QTest::addColumn<Treatment>("treatment");
    QTest::addColumn<QString>("lookAlike"); // "app/..." or "cwd/...", a folder of the user's
    QTest::addColumn<QString>("written");   // what the treatment makes
    QTest::newRow("cure") << Treatment::Cure << "app/CUREDS"
                          << "app/Cureds/NEW.novir";
    QTest::newRow("quarantine") << Treatment::Quarantine << "cwd/VIRUSES"
                                << "cwd/Viruses/Ar1/File1.vir/Copy.exe";
}

// A folder whose name differs from one of the program's own only in letter
// case is another folder here, the user's: nothing goes into it.
void TreatmentTest::ownFoldersAreTakenByTheirExactNames()
{
    QFETCH(Treatment, treatment);
    QFETCH(QString, lookAlike);
    QFETCH(QString, written);

    Scanned s;
    // Turns "app/..." or "cwd/..." into a host path by replacing the first three characters. This
    // works because both prefixes have that length. The argument is taken by value, so the
    // caller's string is not changed.
    const auto host = [&](QString path) {
        return path.replace(0, 3, path.startsWith("app") ? s.f.programFolder() : s.f.currentFolder());
    };
    s.f.createFile(host(lookAlike) + "/Ar1/notes.txt", "the user's");
    const QByteArray root = QFile::encodeName(s.f.root());
    const TreeSnapshot before = snapshotOf(root);
    pick(0);
    press(treatment, Via::Menu);

    QCOMPARE(s.f.dialogs.shown.size(), 0);
    QCOMPARE(contentOf(host(written)), treatment == Treatment::Cure ? ExampleCured : Example);
    // The first two parts of the written path, such as app/Cureds, name the folder the treatment
    // makes. It did not exist before, so it has to be left out of the later snapshot before the
    // two are compared.
    const QString made = host(written.section('/', 0, 1));
    // Only the detection moved into quarantine is gone from where it was.
    const QByteArray moved = treatment == Treatment::Quarantine ? QFile::encodeName(s.copy) : QByteArray("-");
    // For a cure, moved is "-", which is the path of nothing under the root, so leaving it out
    // changes nothing and the comparison covers the source file too.
    QCOMPARE(without(without(snapshotOf(root), QFile::encodeName(made)), moved), without(before, moved));
}

void TreatmentTest::vanishedDetectionHasNoLookAlike_data()
{
    QTest::addColumn<Treatment>("treatment");
    QTest::addColumn<QStringList>("messages"); // "{}" drive C:'s folder
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("rename") << Treatment::Rename << QStringList{"Не удается найти файл \"{}/Copy.exe\"."}
                            << QStringList{};
    QTest::newRow("quarantine") << Treatment::Quarantine << QStringList{"Не удается найти файл \"{}/Copy.exe\"."}
                                << QStringList{};
    QTest::newRow("cure") << Treatment::Cure << QStringList{} << QStringList{"File not found."};
}

// First the detection is gone while a hidden file called COPY.EXE stands beside its old place: the
// treatment must report the missing file and not fall back on the twin. Then the twin is renamed
// directly, next to a file whose name differs from the new one only in letter case.
void TreatmentTest::vanishedDetectionHasNoLookAlike()
{
    QFETCH(Treatment, treatment);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, errors);

    Scanned s;
    // Listed, then gone; a hidden twin that differs in letter case stays.
    QVERIFY(QFile::remove(s.copy));
    const QString twin = s.f.createOnDrive('C', "COPY.EXE", "twin");
    QVERIFY(FileSetAttr(twin, faHidden));
    // The program's own folders are made before the snapshot. A treatment that creates them before
    // it notices the missing file would otherwise change the tree, and the exact comparison would
    // fail for that reason alone.
    QVERIFY(QDir().mkpath(s.f.programFolder() + "/Cureds"));
    QVERIFY(QDir().mkpath(s.f.currentFolder() + "/Viruses/Ar1"));
    const QByteArray root = QFile::encodeName(s.f.root());
    const TreeSnapshot before = snapshotOf(root);
    pick(0);
    press(treatment, Via::Popup);

    for (QString &message : messages)
        message.replace("{}", s.f.drive('C'));
    QCOMPARE(s.f.dialogs.messages(), messages);
    QCOMPARE(s.f.dialogs.errors(), errors);
    QCOMPARE(snapshotOf(root), before);

    // The twin itself renames, whatever a name that differs only in case
    // beside it holds.
    s.f.createOnDrive('C', "Copy.exe.renvir", "earlier");
    s.f.dialogs.shown.clear();
    // The taken name is Copy.exe.renvir and the new one is COPY.EXE.renvir. These are two names
    // here, so the rename must succeed without a question or a message, and both files keep their
    // contents.
    QCOMPARE(ShellRename(Form1, HostPath::fromKept(twin), HostPath::fromKept(twin + ".renvir"), false), kShellOk);
    QCOMPARE(s.f.dialogs.shown.size(), 0);
    QCOMPARE(contentOf(twin + ".renvir"), QByteArray("twin"));
    QCOMPARE(contentOf(s.f.drive('C') + "/Copy.exe.renvir"), QByteArray("earlier"));
}

void TreatmentTest::cureOfASpecialFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("a FIFO") << "fifo"
                            << "Not a file: a device or a pipe.";
    // Never read through: the link stands where the found file was.
    QTest::newRow("a link to an endless device") << "device link"
                                                 << "File not found.";
}

// The detection is replaced after the scan by something that cannot be read to an end: a pipe
// without a writer or a link to /dev/zero. The cure must refuse both at once.
void TreatmentTest::cureOfASpecialFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);

    Scanned s;
    const QByteArray copy = QFile::encodeName(s.copy);
    QVERIFY(::unlink(copy.constData()) == 0);
    if (kind == "fifo")
        QVERIFY(::mkfifo(copy.constData(), 0644) == 0);
    else
        QVERIFY(::symlink("/dev/zero", copy.constData()) == 0);
    pick(0);
    {
        // Ends the test program should the cure wait for good.
        ::alarm(20);
        press(Treatment::Cure, Via::SideBar);
        ::alarm(0);
    }
    QCOMPARE(s.f.dialogs.errors(), QStringList{error});
    // The refusal comes before a result file appears in the folder, under its final name or a
    // temporary one.
    QCOMPARE(entriesOf(s.f.programFolder() + "/Cureds"), QStringList());
}

void TreatmentTest::foundFolderBecameALink_data()
{
    QTest::addColumn<Treatment>("treatment");
    QTest::addColumn<QStringList>("messages"); // "{}" the folder's host path
    QTest::newRow("delete") << Treatment::Delete << QStringList{"Не удалось удалить Файл"};
    QTest::newRow("rename") << Treatment::Rename
                            << QStringList{"Не удается переименовать файл \"{}/Copy.exe\": это ссылка."};
    QTest::newRow("quarantine") << Treatment::Quarantine
                                << QStringList{"Не удается переместить файл \"{}/Copy.exe\": это ссылка."};
}

// The detection's own name still leads to a file, but through a link that took the place of its
// folder. No treatment may go through it, and the three report this as messages.
void TreatmentTest::foundFolderBecameALink()
{
    QFETCH(Treatment, treatment);
    QFETCH(QStringList, messages);

    OrvexFixture f;
    const QString dir = f.drive('C') + "/Dir";
    f.createFile(dir + "/Copy.exe", "found");
    f.createFile(f.root() + "/user/Copy.exe", "the user's");
    f.start();
    Form1->Directory1->setText("C:\\Dir");
    Form1->StartScanning1->trigger();
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});
    // Since the scan, the folder has gone and a link to the user's own
    // folder, which holds a file of that name, stands in its place.
    QVERIFY(QDir(dir).removeRecursively());
    QVERIFY(QFile::link(f.root() + "/user", dir));
    // Made beforehand so that a quarantine which prepares its folders before it refuses leaves the
    // tree equal to the snapshot.
    QVERIFY(QDir().mkpath(f.currentFolder() + "/Viruses/Ar1"));
    const QByteArray root = QFile::encodeName(f.root());
    const TreeSnapshot before = snapshotOf(root);
    pick(0);
    press(treatment, Via::Menu);

    for (QString &message : messages)
        message.replace("{}", dir);
    QCOMPARE(f.dialogs.messages(), messages);
    QCOMPARE(snapshotOf(root), before);
}

// Runs this test program again as a child that is killed while it rewrites StScan.res, then starts
// the program on the same disk. The start must remove the temporary file, leave StScan.res with
// its old contents, and spare a file of the user's with a similar name.
void TreatmentTest::leftoverOfAKilledWriteGoesAtTheNextStart()
{
    OrvexFixture f;
    const QString data = f.programFolder() + "/Data";
    const QByteArray before = contentOf(data + "/StScan.res");
    // This has to come before f.start(), because it is the start that clears the leftover away.
    // The variable makes main() take the child's path instead of running the tests.
    QVERIFY(runChildUntilKilled({{"ORVEX_KILLED_WRITE_ROOT", f.root()}}));
    // Killed once the new file had its temporary name, before it took the
    // old one's place.
    const QStringList left = entriesOf(data).filter(".StScan.res.orvex-");
    QCOMPARE(left.size(), 1);
    // The temporary name is the fixed beginning followed by six characters that differ from run to
    // run, so only its length is checked.
    QCOMPARE(left.first().size(), QString(".StScan.res.orvex-").size() + 6);
    // Begins like the leftover but lacks the "orvex-" part. A removal that matched on
    // ".StScan.res." alone would take it as well.
    const QString bystander = f.createFile(data + "/.StScan.res.mine", "the user's");

    f.start();
    QCOMPARE(entriesOf(data).filter(".StScan.res."), QStringList{".StScan.res.mine"});
    QCOMPARE(contentOf(data + "/StScan.res"), before);
    QCOMPARE(contentOf(bystander), QByteArray("the user's"));
}

// An existing target stops the rename with a message, and both files keep their contents. With
// both files removed, the same command must report the missing source instead.
void TreatmentTest::renameOntoATakenName()
{
    Scanned s;
    s.f.createOnDrive('C', "Copy.exe.renvir", "earlier");
    pick(0);
    press(Treatment::Rename, Via::SideBar);
    QCOMPARE(
        s.f.dialogs.messages(),
        QStringList{QString("Не удается переименовать файл \"%1\": файл \"%1.renvir\" уже существует.").arg(s.copy)});
    QCOMPARE(contentOf(s.copy), Example);
    QCOMPARE(contentOf(s.copy + ".renvir"), QByteArray("earlier"));

    // A source gone since the scan: the shell says so.
    QFile::remove(s.copy);
    QFile::remove(s.copy + ".renvir");
    s.f.dialogs.shown.clear();
    // No new pick is needed: the failed rename left the row selected.
    press(Treatment::Rename, Via::Menu);
    QCOMPARE(s.f.dialogs.messages(), QStringList{QString("Не удается найти файл \"%1\".").arg(s.copy)});
}

void TreatmentTest::cureFailures()
{
    // The last 70000 bytes are the letter k, which a cure keeps, so the result is well past the
    // limit of 40000 bytes used below however many of the random bytes are dropped.
    Scanned s(randomBytes(100000).replace('\0', 'z') + QByteArray(70000, 'k'));
    const QString cured = s.f.programFolder() + "/Cureds/NEW.novir";
    s.f.createFile(cured, "previous");
    pick(0);

    // A write that fails midway: the previous cured file stays as it was.
    {
        // The limit applies to the whole process, so the block around it ends it as soon as the
        // cure has returned.
        FileSizeLimit limit(40000);
        QVERIFY(limit.ok());
        press(Treatment::Cure, Via::SideBar);
    }
    QCOMPARE(s.f.dialogs.errors(), QStringList{"Disk full."});
    QCOMPARE(contentOf(cured), QByteArray("previous"));
    // The failed write must also clear up after itself, with no partial file beside the previous
    // one.
    QCOMPARE(entriesOf(s.f.programFolder() + "/Cureds"), QStringList{"NEW.novir"});

    // A source gone since the scan.
    QFile::remove(s.copy);
    // Earlier dialogs are forgotten so that the next comparison sees only what this cure reports.
    s.f.dialogs.shown.clear();
    press(Treatment::Cure, Via::Popup);
    QCOMPARE(s.f.dialogs.errors(), QStringList{"File not found."});
    QCOMPARE(contentOf(cured), QByteArray("previous"));

    // A named pipe in its place: refused at once, not waited on for a writer.
    QCOMPARE(::mkfifo(QFile::encodeName(s.copy).constData(), 0644), 0);
    s.f.dialogs.shown.clear();
    press(Treatment::Cure, Via::Popup);
    QCOMPARE(s.f.dialogs.errors().size(), 1);
    QCOMPARE(contentOf(cured), QByteArray("previous"));
    QCOMPARE(entriesOf(s.f.programFolder() + "/Cureds"), QStringList{"NEW.novir"});
}

// A read-only result and a linked folder are refused. A link in the place of the result file is
// itself replaced by a real file, so that case succeeds without an error. In the folder case the
// content is read through the link, which is why it is the other file's text.
void TreatmentTest::cureOntoWhatItMayNotReplace_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QByteArray>("cured"); // what Cureds/NEW.novir holds afterwards
    QTest::newRow("a read-only cured file") << "read-only" << QStringList{"Access denied."} << QByteArray("previous");
    QTest::newRow("Cureds planted as a link")
        << "folder link" << QStringList{"Access denied."} << QByteArray("someone else's");
    QTest::newRow("the cured file planted as a link") << "file link" << QStringList{} << ExampleCured;
}

void TreatmentTest::cureOntoWhatItMayNotReplace()
{
    QFETCH(QString, planted);
    QFETCH(QStringList, errors);
    QFETCH(QByteArray, cured);

    OrvexFixture f;
    f.createOnDrive('C', "Copy.exe", Example);
    const QString cureds = f.programFolder() + "/Cureds";
    const QString elsewhere = f.createFile(f.root() + "/elsewhere/NEW.novir", "someone else's");
    if (planted == "read-only") {
        f.createFile(cureds + "/NEW.novir", "previous");
        QVERIFY(::chmod(QFile::encodeName(cureds + "/NEW.novir").constData(), 0444) == 0);
    } else if (planted == "folder link") {
        QVERIFY(QFile::link(f.root() + "/elsewhere", cureds));
    } else {
        QVERIFY(QDir().mkpath(cureds));
        QVERIFY(QFile::link(elsewhere, cureds + "/NEW.novir"));
    }
    f.start();
    Form1->myComp1->click();
    pick(0);
    press(Treatment::Cure, Via::Menu);

    QCOMPARE(f.dialogs.errors(), errors);
    QCOMPARE(contentOf(cureds + "/NEW.novir"), cured);
    // Nothing a link leads to is written.
    QCOMPARE(contentOf(elsewhere), QByteArray("someone else's"));
    QCOMPARE(entriesOf(f.root() + "/elsewhere"), QStringList{"NEW.novir"});
    if (planted != "folder link") {
        QCOMPARE(entriesOf(cureds), QStringList{"NEW.novir"});
        // The link has given way to a file of its own; writing through it would have left it in
        // place and changed the file elsewhere.
        QVERIFY(!QFileInfo(cureds + "/NEW.novir").isSymLink());
    }
}

namespace {

// The child process of the killed cure: the program on the parent's disk,
// curing the first detection with a limit on file sizes, so that the system
// kills it in the middle of writing the cured copy.
int killedCureChild(const QString &root, qint64 sizeLimit)
{
    // Sets the program up on the folders the parent has prepared, and must exist before the
    // application object that uses them.
    ChildServices services(root + QStringLiteral("/dosdevices"), root + QStringLiteral("/app"),
                           root + QStringLiteral("/cwd"));
    OrvexApplication app;
    app.show();
    Form1->myComp1->click();
    if (shownRows(*Form1->Viruses1) != QStringList{"1. Copy.exe"})
        return 3;
    pick(0);
    // Set only now, so that nothing the start or the scan writes can run into the limit. The next
    // large write is the cured copy.
    dieOnWritesPast(sizeLimit);
    press(Treatment::Cure, Via::SideBar);
    return 0; // not reached when the limit was hit
}

} // namespace

// The child dies 100000 bytes into a result of 200000. No start follows to clear up, so the
// interrupted write itself may leave no extra name in the folder, and the previous result must be
// untouched. A kill after the temporary name is given is the case tested with StScan.res.
void TreatmentTest::cureKilledMidwayLeavesNoStrayFile()
{
    OrvexFixture f;
    f.createOnDrive('C', "Copy.exe", QByteArray(200000, 'k'));
    const QString cureds = f.programFolder() + "/Cureds";
    f.createFile(cureds + "/NEW.novir", "previous");

    QVERIFY(runChildUntilKilled(
        {{"ORVEX_KILLED_CURE_ROOT", f.root()}, {"ORVEX_KILLED_CURE_LIMIT", QString::number(100000)}}));

    QCOMPARE(entriesOf(cureds), QStringList{"NEW.novir"});
    QCOMPARE(contentOf(cureds + "/NEW.novir"), QByteArray("previous"));
}

// Five cases for each of two folder names, ten rows in all. The first name holds the bytes E9 and
// FF, which are not valid UTF-8 there, and the second a backslash, which the program's own paths
// use as a separator. The treatments must still reach the right file.
void TreatmentTest::treatmentsInAFolderNoDesktopCouldName_data()
{
    QTest::addColumn<Treatment>("treatment");
    QTest::addColumn<QByteArray>("folder");    // the current folder, under the fixture's root
    QTest::addColumn<QByteArray>("taken");     // a name in it that is there already
    QTest::addColumn<QStringList>("messages"); // {} the fixture's root
    QTest::addColumn<QByteArrayList>("files"); // under the fixture's root, {} the folder: "path=content"

    const QString mark(QChar::ReplacementCharacter);
    const struct {
        const char *kind;
        QByteArray folder;
        // Each byte that cannot be decoded is shown as one replacement character, so "\xe9t\xe9
        // \xff" reads as mark, t, mark, blank, mark. This is only for display; going back from it
        // to the name on disk is not possible.
        QString shown; // as the user reads it
    } folders[] = {{"not UTF-8", "Docs \xe9t\xe9 \xff", "Docs " + mark + "t" + mark + " " + mark},
                   {"a backslash", "back\\slash", "back\\slash"}};
    for (const auto &[kind, folder, shown] : folders) {
        QTest::addRow("delete, %s", kind)
            << Treatment::Delete << folder << QByteArray() << QStringList{"Зараженный файл: Copy.exe удален!"}
            << QByteArrayList{"{}/Copy.exe=<missing>"};
        QTest::addRow("rename, %s", kind) << Treatment::Rename << folder << QByteArray() << QStringList{}
                                          << QByteArrayList{"{}/Copy.exe=<missing>", "{}/Copy.exe.renvir=" + Example};
        QTest::addRow("quarantine, %s", kind)
            << Treatment::Quarantine << folder << QByteArray() << QStringList{}
            << QByteArrayList{"{}/Copy.exe=<missing>", "{}/Viruses/Ar1/File1.vir/Copy.exe=" + Example};
        QTest::addRow("cure, %s", kind) << Treatment::Cure << folder << QByteArray() << QStringList{}
                                        << QByteArrayList{"{}/Copy.exe=" + Example,
                                                          "app/Cureds/NEW.novir=" + ExampleCured};
        // %1 stands twice in the text and arg() fills both with the name as shown, while {} is
        // left for the root, which is known only once the test runs.
        QTest::addRow("rename onto a taken name, %s", kind)
            << Treatment::Rename << folder << QByteArray("Copy.exe.renvir")
            << QStringList{QString("Не удается переименовать файл \"{}/%1/Copy.exe\": файл \"{}/%1/Copy.exe.renvir\" "
                                   "уже существует.")
                               .arg(shown)}
            << QByteArrayList{"{}/Copy.exe=" + Example, "{}/Copy.exe.renvir=earlier"};
    }
}

void TreatmentTest::treatmentsInAFolderNoDesktopCouldName()
{
    QFETCH(Treatment, treatment);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, taken);
    QFETCH(QStringList, messages);
    QFETCH(QByteArrayList, files);

    OrvexFixture f;
    const QByteArray root = QFile::encodeName(f.root());
    // Kept as bytes from here on: the name could not be recovered from a QString.
    const QByteArray where = root + "/" + folder;
    QVERIFY(::mkdir(where.constData(), 0755) == 0);
    QVERIFY(writeBytes(where + "/Copy.exe", Example));
    if (!taken.isEmpty())
        QVERIFY(writeBytes(where + "/" + taken, "earlier"));
    for (QString &message : messages)
        message.replace("{}", f.root());
    // Done before the start, since the folder cannot be typed into Directory1 by name. The scan
    // started below then covers the current folder.
    QVERIFY(::chdir(where.constData()) == 0);
    f.start();
    Form1->StartScanning1->trigger();
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});
    pick(0);
    press(treatment, Via::SideBar);

    QCOMPARE(f.dialogs.messages(), messages);
    QCOMPARE(f.dialogs.errors(), QStringList());
    QCOMPARE(shownRows(*Form1->Viruses1), treatment == Treatment::Delete ? QStringList{} : QStringList{"1. Copy.exe"});
    for (QByteArray file : files) {
        // In this column {} stands for the folder, whereas in the messages it stands for the root.
        // The folder names hold no equals sign, so the first one found separates path and content,
        // and the content may hold any bytes.
        file.replace("{}", folder);
        const qsizetype at = file.indexOf('=');
        QCOMPARE(readBytes(root + "/" + file.left(at)), file.mid(at + 1));
    }
    f.stop();
    QVERIFY(::chdir("/") == 0);
    // Removed here by its bytes, after the program has stopped and the process has left the
    // folder.
    removeTree(where);
}

void TreatmentTest::aReplacedCopyIsLetGoAfterTheClick_data()
{
    QTest::addColumn<bool>("linkedElsewhere");
    QTest::newRow("the only name") << false;
    QTest::newRow("another name elsewhere") << true;
}

// The previous NEW.novir is not freed inside the click: it is held after
// the new copy takes its name and shrunk on the timer queue after it. A
// previous copy that another name still leads to stays whole.
void TreatmentTest::aReplacedCopyIsLetGoAfterTheClick()
{
    QFETCH(bool, linkedElsewhere);
    Scanned s(Example);
    const QString cured = s.f.programFolder() + "/Cureds/NEW.novir";
    // The files held open in the cure's folder, the old copy whichever name
    // it had last among them; the rest of the process (a thread's first
    // run opens some of its own) is no business of this test.
    const auto openFiles = [folder = QFileInfo(cured).absolutePath() + QLatin1Char('/')] {
        // On Linux this folder holds one link for each open file of the process. The link of a
        // file that has been deleted or renamed still begins with the folder it was in, so an old
        // copy without a name is counted as well.
        const QDir fds(QStringLiteral("/proc/self/fd"));
        qsizetype held = 0;
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            held += QFile::symLinkTarget(fds.filePath(fd)).startsWith(folder);
        return held;
    };
    const QString other = s.f.root() + "/elsewhere/kept.bin";
    // Five full steps and a remainder, so that shrinking the old copy takes several turns of the
    // timer and cannot be over after the first.
    const qint64 size = 5 * platform::HeldOldFile::StepBytes + 123;
    {
        QFile previous(s.f.createFile(cured, "previous"));
        // Open must come first, as the resize needs the open file. Growing keeps the eight bytes
        // of "previous" in front, which are checked at the end. The block closes the file, so the
        // test's own handle is not counted.
        QVERIFY(previous.open(QIODevice::ReadWrite) && previous.resize(size));
    }
    if (linkedElsewhere) {
        QVERIFY(QDir().mkpath(s.f.root() + "/elsewhere"));
        QVERIFY(::link(QFile::encodeName(cured).constData(), QFile::encodeName(other).constData()) == 0);
    }
    const qsizetype before = openFiles();
    pick(0);
    press(Treatment::Cure, Via::Menu);
    QCOMPARE(s.f.dialogs.errors(), QStringList());
    QCOMPARE(contentOf(cured), ExampleCured);
    // Directly after the click one more file is open, the old copy waiting to be shrunk. With a
    // second name elsewhere it is not held, because shrinking it would destroy the contents under
    // that other name.
    QCOMPARE(openFiles(), before + (linkedElsewhere ? 0 : 1));
    // Ten step times cover the five steps and the remainder, after which the held file must be
    // closed.
    s.f.advance(qint64(10) * platform::HeldOldFile::StepMs);
    QCOMPARE(openFiles(), before);
    QCOMPARE(entriesOf(s.f.programFolder() + "/Cureds"), QStringList{"NEW.novir"});
    if (linkedElsewhere) {
        QCOMPARE(QFileInfo(other).size(), size);
        QCOMPARE(contentOf(other).left(8), QByteArray("previous"));
    }
}

void TreatmentTest::twoCures()
{
    Scanned s(Example);
    QVERIFY(::chmod(QFile::encodeName(s.copy).constData(), 0444) == 0); // read-only: still cured
    pick(0);
    press(Treatment::Cure, Via::Menu);
    QCOMPARE(contentOf(s.f.programFolder() + "/Cureds/NEW.novir"), ExampleCured);
    pick(1);
    press(Treatment::Cure, Via::Menu);
    // The second cure replaces the result of the first. The four letters of "host" are all kept,
    // so the content is unchanged, and it also shows that nothing of the longer earlier result
    // remains.
    QCOMPARE(contentOf(s.f.programFolder() + "/Cureds/NEW.novir"), QByteArray("host"));
    QCOMPARE(contentOf(s.copy), Example);
    QCOMPARE(FileGetAttr(s.copy), faArchive | faReadOnly);
    QCOMPARE(s.f.dialogs.shown.size(), 0);
    QCOMPARE(entriesOf(s.f.programFolder() + "/Cureds"), QStringList{"NEW.novir"});
}

void TreatmentTest::filterCopyFile_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");

    QByteArray dropped;
    // 300 bytes that go round seven values, all of which a cure drops. The input is not empty but
    // the result is.
    for (int i = 0; i < 300; ++i)
        dropped += char(QByteArray("\x00\x01\x09\x0B\x0C\x0E\x1F", 7).at(i % 7));
    // Two blocks of 32768 make 65536, so 70000 bytes reach into a third one. Since bytes are
    // dropped, the blocks written do not line up with the blocks read.
    const QByteArray mixed = randomBytes(70000);
    QTest::newRow("the ten bytes") << Example << ExampleCured;
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("exactly one block") << QByteArray(32768, 'A') << QByteArray(32768, 'A');
    QTest::newRow("one block and a byte") << QByteArray(32769, 'A') << QByteArray(32769, 'A');
    QTest::newRow("only dropped bytes") << dropped << QByteArray();
    QTest::newRow("random bytes over three blocks") << mixed << reference(mixed, CureKeptSet());
    // Many blocks at once, ending on a block's end and a byte past it.
    for (const qsizetype size : {qsizetype(32) * 32768, qsizetype(32) * 32768 + 1, qsizetype(45) * 32768}) {
        const QByteArray many = randomBytes(int(size));
        QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(size))) << many << reference(many, CureKeptSet());
    }
}

void TreatmentTest::filterCopyFile()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);

    OrvexFixture f;
    const QString source = f.createFile(f.root() + "/source.bin", in);
    // The destination exists already, in a folder of its own. Leftover text at the end of a short
    // result would show that it was not replaced as a whole, and the folder listing shows stray
    // temporary files.
    const QString destination = f.createFile(f.root() + "/out/NEW.novir", "older and longer than some results");
    FilterCopyFile(source, destination, CureKeptSet());
    QCOMPARE(contentOf(destination), out);
    QCOMPARE(contentOf(source), in);
    QCOMPARE(entriesOf(f.root() + "/out"), QStringList{"NEW.novir"});
    // Room taken beforehand for a copy as large as its source is given back:
    // the cured copy takes no more of the disk than its own bytes.
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(destination).constData(), &st) == 0);
    // st_blocks counts units of 512 bytes. The limit is the size rounded up to whole pages of
    // 4096: a result of 7 bytes may take 4096 on disk, one of 32769 bytes 36864, and an empty one
    // nothing.
    QVERIFY2(qint64(st.st_blocks) * 512 <= (qint64(st.st_size) + 4095) / 4096 * 4096,
             qPrintable(QString("%1 bytes on disk for %2").arg(qint64(st.st_blocks) * 512).arg(st.st_size)));

    // A missing source raises before the destination is touched.
    try {
        FilterCopyFile(f.root() + "/none.bin", destination, CureKeptSet());
        QFAIL("no error raised");
    } catch (const Error &e) {
        // The error carries its text without the full stop; the dialogs of the other tests show it
        // with one.
        QCOMPARE(e.message(), QString("File not found"));
    }
    QCOMPARE(contentOf(destination), out);
    QCOMPARE(entriesOf(f.root() + "/out"), QStringList{"NEW.novir"});
}

// Compares each variant of the block filter, and filterBlock itself, with reference() for four
// sets of kept bytes and eleven lengths. A variant added to filterBlockVariants() is covered
// without a change here.
void TreatmentTest::filterBlockAgreesWithTheReference()
{
    TByteSet odd, none, all = TByteSet().set();
    for (int b = 1; b < 256; b += 2)
        odd.set(std::size_t(b));
    const QByteArray data = randomBytes(int(treatment::CopyBlock));
    for (const TByteSet &kept : {CureKeptSet(), odd, none, all}) {
        const platform::KeepTable table(kept);
        // The lengths lie on and beside multiples of 16 and 32, where code that handles many bytes
        // at once passes to its remainder. 4097 is one byte past such a multiple, and 0 must give
        // an empty result.
        for (int length : {0, 1, 15, 16, 17, 31, 32, 33, 100, 4097, int(treatment::CopyBlock)}) {
            const QByteArray in = data.left(length);
            const QByteArray want = reference(in, kept);
            std::vector<platform::FilterBlockFn> filters = platform::filterBlockVariants();
            filters.push_back(&platform::filterBlock);
            for (platform::FilterBlockFn filter : filters) {
                // The room is a full block even for short input, and only the first k bytes are
                // compared. What a filter writes after them within the block does not count, so
                // callers must not rely on those bytes.
                std::vector<std::uint8_t> out(treatment::CopyBlock, 0xEE);
                const std::size_t k = filter(reinterpret_cast<const std::uint8_t *>(in.constData()),
                                             std::size_t(length), out.data(), table);
                QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.data()), qsizetype(k)), want);
            }
        }
    }
}

void TreatmentTest::information()
{
    Scanned s;
    QVERIFY(!Form1->InfoVir->isEnabled());
    QVERIFY(!Form1->InfoVirus->isEnabled());
    s.f.advance(20); // the refresh step sees the detections
    QVERIFY(Form1->InfoVirus->isEnabled());
    QVERIFY(!Form1->InfoVir->isEnabled()); // the side bar's item stays off for good
    Form1->InfoVirus->trigger();
    // The click on the disabled side bar item must do nothing, so the single message compared
    // below comes from the menu entry.
    QTest::mouseClick(Form1->InfoVir, Qt::LeftButton);
    QCOMPARE(s.f.dialogs.messages(), QStringList{"Вирус: Нет данных"});
}

// The warning belongs to a change of row made by the user while a threat name is displayed. The
// steps below follow from one another, because each depends on the row the previous one left
// selected.
void TreatmentTest::warningOnEachPick()
{
    Scanned s;
    const QString warning = "Внимание! Обнаружен ВИРУС!";
    pick(0); // no threat name on display yet
    QCOMPARE(s.f.dialogs.messages(), QStringList());
    // The refresh that runs in this time fills in the threat name. The first pick came before it
    // and so gave no warning.
    s.f.advance(20);
    QCOMPARE(Form1->VirusName->text(), QString("Win32.Perlovga"));

    pick(1);
    QCOMPARE(s.f.dialogs.messages(), QStringList{warning});
    Form1->Viruses1->setFocus();
    // Moves from index 1 to 0, so the keyboard counts as a pick like the mouse. The second press
    // below finds the selection at the top already and changes nothing.
    QTest::keyClick(Form1->Viruses1, Qt::Key_Up);
    QCOMPARE(Form1->Viruses1->selectedIndex(), 0);
    QCOMPARE(s.f.dialogs.messages(), (QStringList{warning, warning}));
    // No change of row, no warning; nor for a change the program makes.
    QTest::keyClick(Form1->Viruses1, Qt::Key_Up);
    Form1->Viruses1->setSelectedIndex(1);
    QCOMPARE(s.f.dialogs.messages(), (QStringList{warning, warning}));
    // The program has just moved the selection to index 1 without a warning, so Home is a real
    // change of row and brings the third one.
    QTest::keyClick(Form1->Viruses1, Qt::Key_Home);
    QCOMPARE(s.f.dialogs.messages(), (QStringList{warning, warning, warning}));

    // The right button, which opens the popup, picks no row: the popup's
    // command acts on the row picked before.
    PlayListBox *list = Form1->Viruses1;
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(list->selectedIndex(), 0);
    QCOMPARE(s.f.dialogs.messages().size(), 3);
    // N3 is the delete entry of the popup, as press() uses it. The right click was on Host.exe,
    // yet Copy.exe at index 0 is the file that goes.
    Form1->N3->trigger();
    QCOMPARE(s.f.dialogs.messages().last(), QString("Зараженный файл: Copy.exe удален!"));
    QCOMPARE(shownRows(*list), QStringList{"1. Host.exe"});
}

namespace {

// The child process of the killed write: a state file of the program
// folder rewritten, killed once the new file has its temporary name.
int killedWriteChild(const QString &root)
{
    ChildServices services(root + QStringLiteral("/dosdevices"), root + QStringLiteral("/app"),
                           root + QStringLiteral("/cwd"));
    // The process kills itself from inside the write, at the moment the temporary file has its
    // name. SIGKILL cannot be caught, so no destructor or handler gets a chance to remove that
    // file.
    writerSeams().named = [] { ::kill(::getpid(), SIGKILL); };
    writeFileAtomically(root + QStringLiteral("/app/Data/StScan.res"), "new");
    return 0; // not reached
}

} // namespace

// One program plays three parts. A variable set by the parent test selects one of the two
// children; with neither set, the tests run. The variables are read before the test object is
// made, because a child that ran the tests would start children of its own.
int main(int argc, char *argv[])
{
    // Created ahead of the choice below, because the killed cure builds the program's window and
    // needs it just as the tests do.
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QString killedCureRoot = qEnvironmentVariable("ORVEX_KILLED_CURE_ROOT");
    if (!killedCureRoot.isEmpty())
        return killedCureChild(killedCureRoot, qEnvironmentVariable("ORVEX_KILLED_CURE_LIMIT").toLongLong());
    const QString killedWriteRoot = qEnvironmentVariable("ORVEX_KILLED_WRITE_ROOT");
    if (!killedWriteRoot.isEmpty())
        return killedWriteChild(killedWriteRoot);
    TreatmentTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_treatment.moc"
