// The eight scan commands, each started from a control the user would use:
// what each one sets up, and what it finds.

#include "fixture.h"

#include "platform/widgets/indicators.h"
#include "windows/logwindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <functional>
#include <utility>

namespace {

// The expected stamp is one constant because these tests find the same text before and after
// virtual time is advanced. newScanWhileOneRuns uses it for the start lines and for a finish line
// written thousands of virtual milliseconds later.
const QString Stamp = QStringLiteral("22.12.2026 2:48:48");
// Planted in Status1 before the command runs. A row that expects this text back asserts that its
// command leaves the status line alone, as the Windows and critical areas rows do.
const QString Unchanged = QStringLiteral("(as it was)");

// Lists controls rather than commands, so several values may start the same scan. The first four
// share one set of expectations in command_data(), and so do MyComputer and ScanDisc.
enum class Control {
    ToolButton3,
    BScan2,
    StartScanning1,
    TrayQuickScan, // the folder scan
    MyComputer,
    ScanDisc, // the whole computer
    BScan1,
    Windows,
    CriticalZones,
    Desktop,
    DesktopNested,
    StartUp,
    Recent,
};

// Goes through the widget or action itself, so the signal wiring is tested along with the command.
// DesktopNested toggles CheckBox1 before it clicks, so it selects nested folders only if the box
// starts unticked. A fresh fixture per row keeps one row's tick from reaching the next.
void press(Control c)
{
    switch (c) {
    case Control::ToolButton3:
        Form1->ToolButton3->trigger();
        break;
    case Control::BScan2:
        Form1->BScan2->click();
        break;
    case Control::StartScanning1:
        Form1->StartScanning1->trigger();
        break;
    case Control::TrayQuickScan:
        Form1->N25->trigger();
        break;
    case Control::MyComputer:
        Form1->myComp1->click();
        break;
    case Control::ScanDisc:
        Form1->ScanDisc->trigger();
        break;
    case Control::BScan1:
        Form1->BScan1->click();
        break;
    case Control::Windows:
        Form1->Wind1->click();
        break;
    case Control::CriticalZones:
        Form1->CryticZones->click();
        break;
    case Control::Desktop:
        Form1->JvXPButton1->click();
        break;
    case Control::DesktopNested:
        Form1->CheckBox1->click();
        Form1->JvXPButton1->click();
        break;
    case Control::StartUp:
        Form1->JvXPButton3->click();
        break;
    case Control::Recent:
        Form1->JvXPButton2->click();
        break;
    }
}

// One file at every place some command looks, each under a name that tells
// which command found it.
void layFiles(OrvexFixture &f)
{
    f.createOnDrive('C', QStringLiteral("Copy.exe"));
    f.createOnDrive('C', QStringLiteral("Windows/System32/Temp1.exe"));
    f.createOnDrive('C', QStringLiteral("Windows/System32/Temp2.exe"));
    f.createOnDrive('C', QStringLiteral("Windows/System32/svchost.exe"));
    f.createOnDrive('C', QStringLiteral("Windows/xcopy.exe"));
    f.createOnDrive('C', QStringLiteral("Documents and Settings/Copy.exe"));
    f.createOnDrive('C', QStringLiteral("Documents and Settings/Recent Files/COPY.EXE"));
    f.createOnDrive('C', QStringLiteral("Data/Auto.exe"));
    f.createOnDrive('C', QStringLiteral("Data/temp2.exe"));
    f.createOnDrive('D', QStringLiteral("Host.exe"));
    f.createOnDrive('D', QStringLiteral("TEMP1.exe"));
}

// Collects names in the fixed order JvLED2 to JvLED6. QStringList comparison is ordered, so an
// expected list with two LEDs must follow that order too.
QStringList blinkingPageLeds()
{
    QStringList on;
    for (platform::Led *led : {Form1->JvLED2, Form1->JvLED3, Form1->JvLED4, Form1->JvLED5, Form1->JvLED6})
        if (led->active())
            on << led->objectName();
    return on;
}

// Advances one millisecond at a time so that it stops as soon as the position appears and cannot
// jump over it. It returns the position actually reached, so after a timeout the caller's QCOMPARE
// prints where the clock stood. If the position already matches, no time passes.
int runUntilPosition(OrvexFixture &f, int position, qint64 limitMs = 20000)
{
    for (qint64 t = 0; t < limitMs && Form1->VProgress->position() != position; ++t)
        f.advance(1);
    return Form1->VProgress->position();
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace and ahead
// of the addColumn and QFETCH calls that carry the enum as test data.
Q_DECLARE_METATYPE(Control)

class ScanCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void command_data();
    void command();
    void newScanWhileOneRuns();
    void folderScanBringsTheApplicationBack_data();
    void folderScanBringsTheApplicationBack();
};

// Each row describes the whole state expected right after the press. Values are streamed in column
// order, so a new column needs a value at the same place in every row, including those made in the
// loop.
void ScanCommandsTest::command_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QString>("logLine"); // followed by the time stamp
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("leds");
    QTest::addColumn<int>("interval"); // 77 = left as it was
    QTest::addColumn<bool>("timerC");
    // Also serves command() as the mark of a folder scan, when it checks whether LogButton was
    // hidden.
    QTest::addColumn<bool>("scanFolderTimer");
    QTest::addColumn<QString>("page"); // TabSheet4 = left as it was
    QTest::addColumn<bool>("play");
    QTest::addColumn<QStringList>("found");

    // The folder, drive, Windows and critical areas rows expect this same wording, so the log line
    // alone does not tell those scans apart.
    const QString computer = QStringLiteral("Сканирование компьютера начато в: ");
    // Both files lie in Data on drive C, the folder that command() types into Directory1.
    const QStringList folderFinds{"Auto.exe", "temp2.exe"};
    // Four controls, one set of expectations: a difference between any two of these routes fails a
    // row.
    for (auto [name, control] :
         {std::pair{"folder, toolbar", Control::ToolButton3}, std::pair{"folder, page button", Control::BScan2},
          std::pair{"folder, menu", Control::StartScanning1},
          std::pair{"folder, tray quick scan", Control::TrayQuickScan}})
        QTest::newRow(name) << control << computer << "Сканирование" << QStringList{"JvLED2"} << 20 << false << true
                            << "TabSheet4" << false << folderFinds;

    // Host.exe exists only on D and Auto.exe only in the typed folder, so this list shows that the
    // scan covers both drives and the folder text. Temp1.exe appears once, in the spelling used on
    // C, although D holds TEMP1.exe.
    const QStringList computerFinds{"Copy.exe", "Host.exe", "Temp1.exe", "Temp2.exe", "xcopy.exe", "Auto.exe"};
    QTest::newRow("computer, side bar") << Control::MyComputer << computer << "Сканирование дисков" << QStringList{}
                                        << 77 << true << false << "TabSheet2" << true << computerFinds;
    QTest::newRow("computer, menu Диски") << Control::ScanDisc << computer << "Сканирование дисков" << QStringList{}
                                          << 77 << true << false << "TabSheet2" << true << computerFinds;
    // Depends on command() having set SelDrive to D. The upper-case TEMP1.exe shows that the hit
    // comes from that drive and not from System32 on C.
    QTest::newRow("drive D") << Control::BScan1 << computer << "Сканирование D" << QStringList{"JvLED3"} << 77 << false
                             << false << "TabSheet4" << true << QStringList{"Host.exe", "TEMP1.exe"};
    QTest::newRow("Windows") << Control::Windows << computer << Unchanged << QStringList{} << 77 << false << false
                             << "TabSheet4" << true
                             << QStringList{"Temp1.exe", "Temp2.exe", "svchost.exe", "xcopy.exe"};
    // The Windows row's list without xcopy.exe, which lies directly in Windows and not in
    // System32.
    QTest::newRow("critical areas") << Control::CriticalZones << computer << Unchanged << QStringList{} << 15 << false
                                    << false << "TabSheet4" << true
                                    << QStringList{"Temp1.exe", "Temp2.exe", "svchost.exe"};
    QTest::newRow("desktop") << Control::Desktop << "Сканирование рабочего стола начато в: "
                             << "Сканирование рабочего стола" << QStringList{"JvLED4"} << 12 << false << false
                             << "TabSheet3" << true << QStringList{"Copy.exe"};
    // Finds the same file as the plain desktop row. What the ticked box changes here is the status
    // text and the interval, 35 instead of 12.
    QTest::newRow("desktop with nested folders")
        << Control::DesktopNested << "Сканирование рабочего стола начато в: "
        << "Сканирование рабочего стола (со всеми вложенными папками)" << QStringList{"JvLED4"} << 35 << false << false
        << "TabSheet3" << true << QStringList{"Copy.exe"};
    QTest::newRow("start-up") << Control::StartUp << "Сканирование автозагрузки: "
                              << "Сканирование автозагрузки" << QStringList{"JvLED6"} << 12 << false << false
                              << "TabSheet4" << true << QStringList{"Copy.exe"};
    // The one row with two LEDs blinking, and the upper-case name can only come from the Recent
    // Files folder.
    QTest::newRow("recent documents") << Control::Recent << "Сканирование недавних документов: "
                                      << "Сканирование недавних документов" << QStringList{"JvLED4", "JvLED5"} << 12
                                      << false << false << "TabSheet4" << true << QStringList{"COPY.EXE"};
}

// No virtual time passes between the press and the first block of checks, so everything compared
// there, the list of finds included, must be done by the command itself and not by a later timer
// step.
void ScanCommandsTest::command()
{
    QFETCH(Control, control);
    QFETCH(QString, logLine);
    QFETCH(QString, status);
    QFETCH(QStringList, leds);
    QFETCH(int, interval);
    QFETCH(bool, timerC);
    QFETCH(bool, scanFolderTimer);
    QFETCH(QString, page);
    QFETCH(bool, play);
    QFETCH(QStringList, found);

    OrvexFixture f;
    layFiles(f);
    f.start();
    Form1->Directory1->setText(QStringLiteral("C:\\Data"));
    Form1->SelDrive->setDrive('D');
    f.advance(20); // the refresh step enables the folder page's button
    QVERIFY(Form1->BScan2->isEnabled());

    // Leave traces of an earlier state that each command must reset or keep.
    Form1->Status1->setText(Unchanged);
    // 77 differs from the intervals the commands set (12, 15, 20 and 35), so finding it afterwards
    // proves that the command left the interval alone.
    Form1->Timer1->setInterval(77);
    Form1->VProgress->setPosition(37);
    Form1->LogButton->show();
    // No expected list contains this name, so the comparison fails if a command appends to the old
    // list instead of replacing it.
    Form1->Viruses1->addItem(QStringLiteral("Earlier.exe"));
    // Counting from here keeps the check independent of anything logged during start-up: the
    // command must add exactly one entry.
    const int logBefore = LogF->SLOG->entryCount();

    press(control);

    QCOMPARE(LogF->SLOG->entryCount(), logBefore + 1);
    QCOMPARE(LogF->SLOG->entries().constLast(), logLine + Stamp);
    QCOMPARE(Form1->TimeScan->text(), QStringLiteral("Запущено в: ") + Stamp);
    QCOMPARE(Form1->Status1->text(), status);
    QCOMPARE(blinkingPageLeds(), leds);
    QCOMPARE(Form1->Timer1->interval(), interval);
    QVERIFY(Form1->Timer1->enabled());
    QCOMPARE(Form1->TimerC->enabled(), timerC);
    QCOMPARE(Form1->ScanFolderTimer->enabled(), scanFolderTimer);
    QCOMPARE(Form1->PageControl1->activePage()->objectName(), page);
    QCOMPARE(Form1->PlayScan->isEnabled(), play);
    QVERIFY(Form1->PauseScan->isEnabled());
    QVERIFY(Form1->StopScan->isEnabled());
    QCOMPARE(Form1->VProgress->position(), 0);
    QCOMPARE(Form1->LogButton->isHidden(), scanFolderTimer); // only the folder scan hides it
    // Order counts as well as content, so this also fixes the sequence in which the places are
    // searched.
    QCOMPARE(Form1->Viruses1->items(), found);

    // The first tick sees position 0 and the finished list.
    f.advance(interval);
    // Exactly one interval has passed, for example 12 ms in the desktop row, so the clock must
    // have made a single step.
    QCOMPARE(Form1->VProgress->position(), 1);
    QCOMPARE(Form1->Viruses1->items(), found);
}

// No question asked: the new scan starts over, the old one never finishes.
void ScanCommandsTest::newScanWhileOneRuns()
{
    OrvexFixture f;
    layFiles(f);
    f.start();
    // Drops whatever boxes start-up recorded, so the check at the end speaks only of the scans.
    f.dialogs.shown.clear();
    Form1->myComp1->click();
    QCOMPARE(runUntilPosition(f, 20), 20);
    QVERIFY(Form1->TimerC->enabled());

    Form1->JvXPButton1->click();
    QCOMPARE(Form1->VProgress->position(), 0);
    QCOMPARE(Form1->Viruses1->items(), QStringList{"Copy.exe"});
    // Two start lines and no finish line between them: the interrupted scan leaves no closing
    // entry. The full log is compared, so it must also have been empty before the first scan.
    QCOMPARE(LogF->SLOG->entries(), (QStringList{"Сканирование компьютера начато в: " + Stamp,
                                                 "Сканирование рабочего стола начато в: " + Stamp}));
    QVERIFY(Form1->TimerC->enabled()); // the earlier scan's poller stays on

    QCOMPARE(runUntilPosition(f, 50), 50);
    Form1->JvXPButton2->click();
    QCOMPARE(Form1->VProgress->position(), 0);
    QCOMPARE(blinkingPageLeds(), (QStringList{"JvLED4", "JvLED5"}));
    // Waits for the clock to stop rather than for position 100, because the completion step puts
    // the position back to 0. The limit only keeps a clock that never stops from hanging the test,
    // and the QVERIFY below catches that case.
    for (qint64 t = 0; t < 20000 && Form1->Timer1->enabled(); ++t)
        f.advance(1);
    QVERIFY(!Form1->Timer1->enabled());
    // Skips the two start lines already checked. A single report and finish line after three
    // starts shows that only the last scan completed. The finish line speaks of the computer even
    // though recent documents were scanned.
    QCOMPARE(LogF->SLOG->entries().mid(2),
             (QStringList{"Сканирование недавних документов: " + Stamp, "Обнаруженные вирусы: ", "COPY.EXE\r\n",
                          "Сканирование компьютера завершено в: " + Stamp}));
    QVERIFY(f.dialogs.messages().isEmpty());
}

void ScanCommandsTest::folderScanBringsTheApplicationBack_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<bool>("shown");
    QTest::newRow("tray quick scan") << Control::TrayQuickScan << true;
    QTest::newRow("folder scan from the toolbar") << Control::ToolButton3 << true;
    // The counter-case: without it, a program that came back for every scan would pass.
    QTest::newRow("computer scan stays in the tray") << Control::MyComputer << false;
}

void ScanCommandsTest::folderScanBringsTheApplicationBack()
{
    QFETCH(Control, control);
    QFETCH(bool, shown);
    OrvexFixture f;
    f.start();
    // Shown explicitly so that a hidden button later can only be the command's doing. The checks
    // use isHidden(), since isVisible() is false for any child of a hidden window.
    Form1->LogButton->show();
    Form1->Tray1->trigger();
    QVERIFY(Form1->applicationHidden());
    QVERIFY(!Form1->isVisible());

    press(control); // with an empty folder text, too
    QCOMPARE(Form1->applicationHidden(), !shown);
    QCOMPARE(Form1->isVisible(), shown);
    QCOMPARE(Form1->LogButton->isHidden(), shown);
    // Holds for the computer row too, so that scan really started although the window stayed
    // hidden.
    QVERIFY(Form1->Timer1->enabled());
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class definition.
QTEST_MAIN(ScanCommandsTest)
#include "tst_scan.moc"
