// The probe: which files count as detections, in what order, under which
// name, and where each one was found.

#include "fixture.h"

#include "platform/widgets/lists.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"
#include "windows/patterns.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// Picks the control that probe() works for a row: Computer clicks myComp1, Folder triggers
// StartScanning1, and Drive selects E in SelDrive before clicking BScan1. The drive letter is
// fixed there, so a Drive row has to map E itself.
enum class Command { Computer, Folder, Drive };

// Marks a file hidden or system the way the file services read it; false
// when the temporary file system keeps no user attributes.
bool setDosAttribute(const QString &hostPath, const char *value)
{
    // The encoded bytes stay in a local so that the pointer handed to setxattr is still valid
    // during the call.
    const QByteArray path = QFile::encodeName(hostPath);
    // The value is stored without its closing zero, since qstrlen leaves it out. Flags of 0 create
    // the attribute or replace one already there.
    return ::setxattr(path.constData(), "user.DOSATTRIB", value, qstrlen(value), 0) == 0;
}

// Resolves links and dots, so two spellings of one file compare equal. A missing file gives an
// empty string, and a relative path is taken from the folder current at the time of the call.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// Lets Command be a column type for addColumn and QFETCH. The macro has to stand at global scope
// and come before the first use of the type in either.
Q_DECLARE_METATYPE(Command)

class ProbeTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs these slots by name: probe_data fills a table, then probe runs once for each
    // of its rows. Renaming one without the other breaks the pair. The slots run in the order
    // declared here.
    void probe_data();
    void probe();
    void folderPattern_data();
    void folderPattern();
    void drivePattern();
    void displayOptions_data();
    void displayOptions();
    void hostPathOutlivesTheFolderText();
    void listWithoutWindows();
};

namespace {

// The computer scan's rows of the probe table.
void computerRows()
{
    // Each row gives its values in the column order set by probe_data: command, folder text,
    // drives, files, attribute, finds. A new column there needs a value in every row here and in
    // folderAndDriveRows.
    const auto C = Command::Computer;
    QTest::newRow("nothing anywhere") << C << ""
                                      << "" << QStringList{} << "" << QStringList{};
    QTest::newRow("C:\\Copy.exe") << C << ""
                                  << "" << QStringList{"drive_c/Copy.exe"} << ""
                                  << QStringList{"Copy.exe|drive_c/Copy.exe"};
    QTest::newRow("one file at rows 3 and 10") << C << "C:\\"
                                               << "" << QStringList{"drive_c/Auto.exe"} << ""
                                               << QStringList{"Auto.exe|drive_c/Auto.exe", "Auto.exe|drive_c/Auto.exe"};
    // The name listed is the one stored on disk, not the spelling that was searched for.
    QTest::newRow("stored letter case") << C << ""
                                        << "" << QStringList{"drive_d/HOST.EXE"} << ""
                                        << QStringList{"HOST.EXE|drive_d/HOST.EXE"};
    QTest::newRow("hidden") << C << ""
                            << "" << QStringList{"drive_c/Copy.exe"} << "hidden" << QStringList{};
    QTest::newRow("system") << C << ""
                            << "" << QStringList{"drive_c/Copy.exe"} << "system" << QStringList{};
    QTest::newRow("a folder of that name") << C << ""
                                           << "" << QStringList{"drive_c/Copy.exe"} << "folder" << QStringList{};
    // Unlike hidden and system files, a file without write permission still counts as a find.
    QTest::newRow("read-only") << C << ""
                               << "" << QStringList{"drive_c/Copy.exe"} << "readonly"
                               << QStringList{"Copy.exe|drive_c/Copy.exe"};
    // The file under drive_d is made on the host all the same, but with D unmapped it can't be
    // reached. The missing drive must not stop the patterns that come after it.
    QTest::newRow("drive D missing") << C << ""
                                     << "-D" << QStringList{"drive_d/Copy.exe", "drive_c/Host.exe", "drive_c/Flash.scr"}
                                     << "" << QStringList{"Host.exe|drive_c/Host.exe", "Flash.scr|drive_c/Flash.scr"};
    // Fixes the whole order: Copy, Auto and Host, each on C and then D, next the three names in
    // the Windows folders, then the folder text's Auto.exe, and last Flash.scr by drive letter.
    // Reordering the program's patterns shows up here.
    QTest::newRow("every row in order") << C << "C:\\Data"
                                        << "+E+H"
                                        << QStringList{"drive_c/Copy.exe",
                                                       "drive_d/Copy.exe",
                                                       "drive_c/Auto.exe",
                                                       "drive_d/Auto.exe",
                                                       "drive_c/Host.exe",
                                                       "drive_d/Host.exe",
                                                       "drive_c/Windows/System32/Temp1.exe",
                                                       "drive_c/Windows/System32/Temp2.exe",
                                                       "drive_c/Windows/xcopy.exe",
                                                       "drive_c/Data/Auto.exe",
                                                       "drive_c/Flash.scr",
                                                       "drive_d/Flash.scr",
                                                       "drive_e/Flash.scr",
                                                       "drive_h/Flash.scr"}
                                        << ""
                                        << QStringList{"Copy.exe|drive_c/Copy.exe",
                                                       "Copy.exe|drive_d/Copy.exe",
                                                       "Auto.exe|drive_c/Auto.exe",
                                                       "Auto.exe|drive_d/Auto.exe",
                                                       "Host.exe|drive_c/Host.exe",
                                                       "Host.exe|drive_d/Host.exe",
                                                       "Temp1.exe|drive_c/Windows/System32/Temp1.exe",
                                                       "Temp2.exe|drive_c/Windows/System32/Temp2.exe",
                                                       "xcopy.exe|drive_c/Windows/xcopy.exe",
                                                       "Auto.exe|drive_c/Data/Auto.exe",
                                                       "Flash.scr|drive_c/Flash.scr",
                                                       "Flash.scr|drive_d/Flash.scr",
                                                       "Flash.scr|drive_e/Flash.scr",
                                                       "Flash.scr|drive_h/Flash.scr"};

    // Each Flash.scr row by its own drive, B to J; the monitor's rows reuse them.
    QTest::newRow("Flash.scr on every drive")
        << C << ""
        << "+B+E+F+G+H+I+J" << QStringList{"drive_j/Flash.scr", "drive_i/Flash.scr", "drive_h/Flash.scr",
                                           "drive_g/Flash.scr", "drive_f/Flash.scr", "drive_e/Flash.scr",
                                           "drive_d/Flash.scr", "drive_c/Flash.scr", "drive_b/Flash.scr"}
        << ""
        << QStringList{"Flash.scr|drive_b/Flash.scr", "Flash.scr|drive_c/Flash.scr", "Flash.scr|drive_d/Flash.scr",
                       "Flash.scr|drive_e/Flash.scr", "Flash.scr|drive_f/Flash.scr", "Flash.scr|drive_g/Flash.scr",
                       "Flash.scr|drive_h/Flash.scr", "Flash.scr|drive_i/Flash.scr", "Flash.scr|drive_j/Flash.scr"};
}

// The folder and drive scans' rows.
void folderAndDriveRows()
{
    const auto F = Command::Folder;
    // The files are made in another order than they are expected, so the list must follow the
    // patterns and not the folder's own order. Flash.scr is there to show that a folder scan
    // doesn't look for it.
    QTest::newRow("folder text in probe order")
        << F << "C:\\Data"
        << ""
        << QStringList{"drive_c/Data/temp2.exe", "drive_c/Data/Host.exe", "drive_c/Data/Copy.exe",
                       "drive_c/Data/Flash.scr"}
        << ""
        << QStringList{"Copy.exe|drive_c/Data/Copy.exe", "Host.exe|drive_c/Data/Host.exe",
                       "temp2.exe|drive_c/Data/temp2.exe"};
    // The pattern becomes C:\*\Copy.exe. It matches neither the file in the root nor the one in
    // Sub, because a wildcard in the folder part is not expanded.
    QTest::newRow("wildcard in the folder text")
        << F << "C:\\*"
        << "" << QStringList{"drive_c/Copy.exe", "drive_c/Sub/Copy.exe"} << "" << QStringList{};
    // Empty text leaves bare names as patterns, and these are looked up in the current folder, cwd
    // under the fixture's root. Auto.exe in the root of C must stay unlisted.
    QTest::newRow("empty folder text: current folder")
        << F << ""
        << "" << QStringList{"cwd/Copy.exe", "cwd/Temp1.exe", "drive_c/Auto.exe"} << ""
        << QStringList{"Copy.exe|cwd/Copy.exe", "Temp1.exe|cwd/Temp1.exe"};

    // The files are made in reverse, so the expected order can only come from the patterns. The
    // copy on C checks that no other drive is searched.
    QTest::newRow("chosen drive E, five names in order")
        << Command::Drive << ""
        << "+E" << QStringList{"drive_e/temp2.exe", "drive_e/temp1.exe", "drive_e/Host.exe",
                               "drive_e/Auto.exe",  "drive_e/Copy.exe",  "drive_c/Copy.exe"}
        << ""
        << QStringList{"Copy.exe|drive_e/Copy.exe", "Auto.exe|drive_e/Auto.exe", "Host.exe|drive_e/Host.exe",
                       "temp1.exe|drive_e/temp1.exe", "temp2.exe|drive_e/temp2.exe"};
}

} // namespace

void ProbeTest::probe_data()
{
    // The columns have to be declared before the first row is added, so both helpers are called
    // after them.
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("drives");    // "+E" maps a drive, "-D" unmaps one
    QTest::addColumn<QStringList>("files"); // host paths under the fixture's root
    QTest::addColumn<QString>("attribute"); // given to the first file
    QTest::addColumn<QStringList>("found"); // "Name|host path where found"

    computerRows();
    folderAndDriveRows();
}

// Lays out drives and files, starts the program, runs one command through its real control, then
// checks the list three ways: plain names, rows as displayed, and the place behind each name.
void ProbeTest::probe()
{
    QFETCH(Command, command);
    QFETCH(QString, folderText);
    QFETCH(QString, drives);
    QFETCH(QStringList, files);
    QFETCH(QString, attribute);
    QFETCH(QStringList, found);

    OrvexFixture f;
    // Reads the text two characters at a time, a sign and a letter: "+E+H" maps E at i = 0 and H
    // at i = 2. Empty text changes nothing.
    for (qsizetype i = 0; i + 1 < drives.size(); i += 2) {
        if (drives.at(i) == QLatin1Char('+'))
            f.mapDrive(drives.at(i + 1));
        else
            f.unmapDrive(drives.at(i + 1));
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString host = f.root() + QLatin1Char('/') + files.at(i);
        // A folder takes the place of the first file, so the loop moves on before createFile can
        // make a file at the same path.
        if (i == 0 && attribute == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(host));
            continue;
        }
        f.createFile(host);
        if (i != 0 || attribute.isEmpty())
            continue;
        // Read-only is set through the host's permission bits, while hidden and system need the
        // extended attribute. Anything other than "hidden" that gets as far as the second branch
        // is marked 0x4, so a new attribute word needs a branch of its own.
        if (attribute == QLatin1String("readonly")) {
            QVERIFY(::chmod(QFile::encodeName(host).constData(), 0444) == 0);
        } else if (!setDosAttribute(host, attribute == QLatin1String("hidden") ? "0x2" : "0x4")) {
            // Ends just this row as skipped, since without the attribute the file would be an
            // ordinary find and the row would fail for the wrong reason.
            QSKIP("the temporary file system keeps no user extended attributes");
        }
    }

    f.start();
    // Counted after the start, so dialogs shown while starting are not blamed on the scan.
    const qsizetype shownAtStart = f.dialogs.shown.size();
    Form1->Directory1->setText(folderText);
    // A leftover from before the scan. Each command has to clear the list first, and even the row
    // that finds nothing would fail if this name stayed.
    Form1->Viruses1->addItem(QStringLiteral("Earlier.exe"));
    switch (command) {
    case Command::Computer:
        Form1->myComp1->click();
        break;
    case Command::Folder:
        Form1->StartScanning1->trigger();
        break;
    case Command::Drive:
        Form1->SelDrive->setDrive('E');
        // Checks that the selection took, so a drive that could not be chosen fails here and not
        // later as missing finds.
        QCOMPARE(Form1->SelDrive->drive(), QChar('E'));
        Form1->BScan1->click();
        break;
    }

    QStringList names, rows;
    // Splits "Copy.exe|drive_c/Copy.exe" at the bar: the name goes to names, and with its number,
    // "1. Copy.exe", to rows.
    for (int i = 0; i < found.size(); ++i) {
        const QString name = found.at(i).section(QLatin1Char('|'), 0, 0);
        names << name;
        rows << QStringLiteral("%1. %2").arg(i + 1).arg(name);
    }
    // This also settles the length of the list, so the foundAt calls below stay in range.
    QCOMPARE(Form1->Viruses1->items(), names);

    QCOMPARE(shownRows(*Form1->Viruses1), rows);

    for (int i = 0; i < found.size(); ++i) {
        const QString where = Form1->Viruses1->foundAt(i).keptText();
        // Checked before the comparison, because canonical would resolve a relative place against
        // the current folder and might match by luck.
        QVERIFY2(QFileInfo(where).isAbsolute(), qPrintable(where));
        QCOMPARE(canonical(where), canonical(f.root() + QLatin1Char('/') + found.at(i).section(QLatin1Char('|'), 1)));
    }
    // A probe says nothing of its own, whatever it finds or misses.
    QCOMPARE(f.dialogs.shown.size(), shownAtStart);
}

void ProbeTest::folderPattern_data()
{
    // The rule the rows pin down: a backslash goes between folder and name unless the text is
    // empty or already ends in one. Nothing else is changed, so a trailing space or forward slash
    // still gets a backslash after it.
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("folder") << "C:\\Data"
                            << "C:\\Data\\Copy.exe";
    QTest::newRow("folder with backslash") << "C:\\Data\\"
                                           << "C:\\Data\\Copy.exe";
    QTest::newRow("drive root") << "C:\\"
                                << "C:\\Copy.exe";
    QTest::newRow("empty") << ""
                           << "Copy.exe";
    QTest::newRow("not trimmed") << " C:\\Data "
                                 << " C:\\Data \\Copy.exe";
    QTest::newRow("wildcard passed on") << "C:\\*"
                                        << "C:\\*\\Copy.exe";
    QTest::newRow("only a backslash ends a folder") << "C:/Data/"
                                                    << "C:/Data/\\Copy.exe";
}

void ProbeTest::folderPattern()
{
    QFETCH(QString, folderText);
    QFETCH(QString, pattern);
    OrvexFixture f;
    f.start();
    Form1->Directory1->setText(folderText);
    QCOMPARE(Form1->FolderPattern(QStringLiteral("Copy.exe")), pattern);
}

// Changes the selection several times in one run, so the pattern must follow the drive chosen now
// and not the one from the start.
void ProbeTest::drivePattern()
{
    OrvexFixture f;
    f.mapDrive('E');
    f.start();
    for (QChar letter : {QChar('E'), QChar('D'), QChar('C')}) {
        Form1->SelDrive->setDrive(letter);
        QCOMPARE(Form1->DrivePattern(QStringLiteral("temp1.exe")), QString(letter) + QStringLiteral(":\\temp1.exe"));
    }
}

void ProbeTest::displayOptions_data()
{
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<bool>("extension");
    QTest::addColumn<bool>("drive");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("as at start") << true << true << true << QStringList{"1. Copy.exe", "2. Flash.scr"};
    QTest::newRow("no extension") << true << false << true << QStringList{"1. Copy", "2. Flash"};
    QTest::newRow("no numbers") << false << true << true << QStringList{"Copy.exe", "Flash.scr"};
    QTest::newRow("no drive part: bare names unchanged")
        << true << true << false << QStringList{"1. Copy.exe", "2. Flash.scr"};
}

void ProbeTest::displayOptions()
{
    QFETCH(bool, numbers);
    QFETCH(bool, extension);
    QFETCH(bool, drive);
    QFETCH(QStringList, rows);
    OrvexFixture f;
    f.createOnDrive('C', QStringLiteral("Copy.exe"));
    f.createOnDrive('D', QStringLiteral("Flash.scr"));
    f.start();
    // All three options are set in every row, so the result doesn't depend on their starting
    // values. They are set before the scan fills the list.
    Form1->Viruses1->setShowNumbers(numbers);
    Form1->Viruses1->setShowExtension(extension);
    Form1->Viruses1->setShowDrive(drive);
    Form1->myComp1->click();

    // The options change only what is displayed; the stored names keep their extension in every
    // row.
    QCOMPARE(Form1->Viruses1->items(), (QStringList{"Copy.exe", "Flash.scr"}));
    QCOMPARE(shownRows(*Form1->Viruses1), rows);
}

// The detection remembers the very file it stands for, even when the folder
// it was found through is no longer the one typed or current.
void ProbeTest::hostPathOutlivesTheFolderText()
{
    OrvexFixture f;
    const QString inData = f.createOnDrive('C', QStringLiteral("Data/Host.exe"));
    const QString inCwd = f.createFile(f.currentFolder() + QStringLiteral("/Host.exe"));
    // With this there are three files named Host.exe, so a place worked out again later would lead
    // to a real but wrong file instead of failing to resolve.
    f.createOnDrive('D', QStringLiteral("Host.exe"));
    f.start();

    Form1->StartScanning1->trigger(); // empty folder text: the current folder
    QCOMPARE(Form1->Viruses1->items(), QStringList{"Host.exe"});
    QCOMPARE(canonical(Form1->Viruses1->foundAt(0).keptText()), canonical(inCwd));
    // Had only the bare name been kept, it would now lead to the Host.exe on D.
    QDir::setCurrent(f.drive('D'));
    QCOMPARE(canonical(Form1->Viruses1->foundAt(0).keptText()), canonical(inCwd));
    // Goes back to the fixture's folder before the second half, which again starts from the state
    // the fixture set up.
    QDir::setCurrent(f.currentFolder());

    Form1->Directory1->setText(QStringLiteral("C:\\Data"));
    Form1->ToolButton3->trigger();
    Form1->Directory1->setText(QStringLiteral("D:\\"));
    QCOMPARE(Form1->Viruses1->items(), QStringList{"Host.exe"});
    QCOMPARE(canonical(Form1->Viruses1->foundAt(0).keptText()), canonical(inData));
}

// The generated main needs only the class declaration, so a test body can follow it.
QTEST_MAIN(ProbeTest)
// The probe and the detection list work with no window built; a list box
// given the list later shows what it already holds, and a removal keeps
// every later name paired with the place it was found.
void ProbeTest::listWithoutWindows()
{
    OrvexFixture fixture;
    // Run in declaration order, this test comes after others that started the program, so it also
    // checks that their windows are gone.
    QVERIFY(!Form1);
    const QString onC = canonical(fixture.createOnDrive('C', QStringLiteral("Copy.exe")));
    const QString onD = canonical(fixture.createOnDrive('D', QStringLiteral("Host.exe")));
    fixture.createOnDrive('D', QStringLiteral("Copy.exe"));

    detection::DetectionList list;
    // The four calls cover a find, the same find again, a pattern in other letter case and a
    // missing file. That gives three entries: the repeat is kept, Host.exe appears as stored, and
    // the miss adds nothing.
    scanning::probe(list, QStringLiteral("C:\\Copy.exe"));
    scanning::probe(list, QStringLiteral("C:\\Copy.exe"));
    scanning::probe(list, QStringLiteral("d:\\host.EXE"));
    scanning::probe(list, QStringLiteral("C:\\Missing.exe"));
    QCOMPARE(list.names(), (QStringList{"Copy.exe", "Copy.exe", "Host.exe"}));
    QCOMPARE(canonical(list.foundAt(2).keptText()), onD);

    platform::PlayListBox box;
    box.setShowNumbers(true);
    box.setShowExtension(true);
    // The box works from the list's address. Being declared after the list, it is destroyed first.
    box.display(&list);
    // Captures the box by reference, so each call reads the texts as they are at that moment.
    const auto rows = [&box] {
        QStringList texts;
        // The qualified call asks the base widget how many rows it really holds.
        for (int i = 0; i < box.QListWidget::count(); ++i)
            texts << box.item(i)->text();
        return texts;
    };
    QCOMPARE(rows(), (QStringList{"1. Copy.exe", "2. Copy.exe", "3. Host.exe"}));

    // No call is made on the box, so the change has to reach it from the list. Host.exe moves from
    // index 2 to 1 and is renumbered. Its place is the telling check: if names moved up but places
    // did not, index 1 would still give the file on C.
    list.remove(0);
    QCOMPARE(rows(), (QStringList{"1. Copy.exe", "2. Host.exe"}));
    QCOMPARE(canonical(list.foundAt(0).keptText()), onC);
    QCOMPARE(canonical(list.foundAt(1).keptText()), onD);
    list.clear();
    QCOMPARE(rows(), QStringList());
    QCOMPARE(box.count(), 0);
}

#include "tst_probe.moc"
