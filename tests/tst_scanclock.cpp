// The scan clock in virtual time: its pace, the stage texts of its pollers,
// pause, resume, stop and the completion step.

#include "fixture.h"

#include "platform/widgets/indicators.h"
#include "windows/logwindow.h"
#include "windows/optionswindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QMultiMap>
#include <QTest>
#include <QToolBar>

#include <functional>

namespace {

const QString Stamp = QStringLiteral("22.12.2026 2:48:48");
const QString Done = QStringLiteral("Сканирование завершено");
const QString Found = QStringLiteral("Обнаруженные вирусы: ");
// Used for every kind of scan. It is built from Stamp and so has to stay below it, since objects
// at this level are initialised from top to bottom.
const QString FinishLine = QStringLiteral("Сканирование компьютера завершено в: ") + Stamp;
const QString NothingFound = QStringLiteral("Вирусов не обнаружено!");

// One value for each scan that differs in pace; controls that start the same scan are not told
// apart here.
enum class Kind { Folder, Computer, Drive, Windows, Critical, Desktop, DesktopNested, StartUp, Recent };

void start(Kind kind)
{
    switch (kind) {
    case Kind::Folder:
        Form1->ToolButton3->trigger();
        break;
    case Kind::Computer:
        Form1->myComp1->click();
        break;
    case Kind::Drive:
        Form1->BScan1->click();
        break;
    case Kind::Windows:
        Form1->Wind1->click();
        break;
    case Kind::Critical:
        Form1->CryticZones->click();
        break;
    case Kind::Desktop:
        Form1->JvXPButton1->click();
        break;
    case Kind::DesktopNested:
        // A click toggles the box, so it is clicked only when unticked. Otherwise a second nested
        // scan would turn into a plain one.
        if (!Form1->CheckBox1->isChecked())
            Form1->CheckBox1->click();
        Form1->JvXPButton1->click();
        break;
    case Kind::StartUp:
        Form1->JvXPButton3->click();
        break;
    case Kind::Recent:
        Form1->JvXPButton2->click();
        break;
    }
}

// Lets virtual time pass a millisecond at a time until the clock stops (or
// the limit passes), calling `each` after every millisecond. Returns, for
// each position 1..100 that the clock reached, the time from the call.
QList<int> runClock(OrvexFixture &f, const std::function<void()> &each = {}, qint64 limitMs = 200000)
{
    QList<int> reached;
    const qint64 t0 = f.queue.now();
    // Read before the first step, so a clock resumed at 50 reports only the positions from 51 on.
    int last = Form1->VProgress->position();
    while (Form1->Timer1->enabled() && f.queue.now() - t0 < limitMs) {
        f.advance(1);
        const int position = Form1->VProgress->position();
        // Leaves out a return to 0, which is a reset and not a position reached.
        if (position != last && position > 0)
            reached << int(f.queue.now() - t0);
        // The completion step puts the position back to 0 inside the step
        // that reached 100.
        if (position == 0 && last == 99 && !Form1->Timer1->enabled())
            reached << int(f.queue.now() - t0);
        last = position;
        // Called after the step in which the clock stopped, too, so a watcher still sees the texts
        // that completion writes.
        if (each)
            each();
    }
    return reached;
}

// The time taken by the step that reached each position.
QList<int> stepIntervals(const QList<int> &reached)
{
    // Turns times since the call into differences: reached times of 20, 40 and 140 give steps of
    // 20, 20 and 100. The step to position p is at index p - 1.
    QList<int> steps;
    for (qsizetype i = 0; i < reached.size(); ++i)
        steps << reached.at(i) - (i ? reached.at(i - 1) : 0);
    return steps;
}

// Waits on the position and not on the clock, so with a stopped clock it uses up the whole limit
// and returns false. Millisecond steps keep it from running past the target.
bool runUntilPosition(OrvexFixture &f, int position, qint64 limitMs = 200000)
{
    for (qint64 t = 0; t < limitMs && Form1->VProgress->position() != position; ++t)
        f.advance(1);
    return Form1->VProgress->position() == position;
}

// The successive texts a label shows while the clock runs to completion.
struct TextTrail {
    QLabel *label;
    QStringList texts;
    // Starts with the text already shown, so create the trail after the scan command if the
    // command's own text is to come first. It also means that the list is never empty when look()
    // reads its last entry.
    explicit TextTrail(QLabel *l) : label(l), texts{l->text()} {}
    void look()
    {
        if (label->text() != texts.constLast())
            texts << label->text();
    }
};

// The first and last steps of the five stretches with a pace of their own: 1 to 15, 16 to 35, 36
// to 65, 66 to 80 and 81 to 100.
const QList<int> Probed{1, 15, 16, 35, 36, 65, 66, 80, 81, 100};

} // namespace

// Needed for the data columns of this type, and placed outside the unnamed namespace because the
// macro does not work inside one.
Q_DECLARE_METATYPE(Kind)

class ScanClockTest : public QObject {
    Q_OBJECT
private slots:
    void pace_data();
    void pace();
    void computerScanTexts_data();
    void computerScanTexts();
    void statusTextPositions_data();
    void statusTextPositions();
    void focusTextPositions_data();
    void focusTextPositions();
    void completionStopsEveryPageLed_data();
    void completionStopsEveryPageLed();
    void pause_data();
    void pause();
    void stopLeavesThePollersRunning();
    void folderPaceOutlivesAStop();
    void behindTheEndOfRunBoxesTheScanStandsStill_data();
    void behindTheEndOfRunBoxesTheScanStandsStill();
    void resume();
    void deepScan();
    void percentGauge();
    void refreshStepFollowsListAndFolder();
    void threatName_data();
    void threatName();
    void threatNameOfTheSelectedRow_data();
    void threatNameOfTheSelectedRow();
    void threatNameStaysOnceAFolderIsTyped();
};

// The total is each stretch's pace times its number of steps. For the folder scan that is 15 x 20
// + 20 x 100 + 30 x 42 + 15 x 300 + 20 x 15 = 8360 ms.
void ScanClockTest::pace_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QList<int>>("steps"); // at positions 1, 15, 16, 35, 36, 65, 66, 80, 81, 100
    QTest::addColumn<int>("total");

    // For scans that set no interval, so the first 15 steps use the 42 ms already there: 15 x 42 +
    // 20 x 100 + 65 x 42 = 5360.
    const QList<int> kept{42, 42, 100, 100, 42, 42, 42, 42, 42, 42};
    QTest::newRow("folder") << Kind::Folder << QList<int>{20, 20, 100, 100, 42, 42, 300, 300, 15, 15} << 8360;
    QTest::newRow("whole computer") << Kind::Computer << kept << 5360;
    QTest::newRow("drive") << Kind::Drive << kept << 5360;
    QTest::newRow("Windows") << Kind::Windows << kept << 5360;
    // Only the first stretch differs: 15 x 15 + 20 x 100 + 65 x 42 = 4955. The later paces do not
    // depend on the command.
    QTest::newRow("critical areas") << Kind::Critical << QList<int>{15, 15, 100, 100, 42, 42, 42, 42, 42, 42} << 4955;
    const QList<int> quick{12, 12, 100, 100, 42, 42, 42, 42, 42, 42};
    QTest::newRow("desktop") << Kind::Desktop << quick << 4910;
    QTest::newRow("desktop, nested folders")
        << Kind::DesktopNested << QList<int>{35, 35, 100, 100, 42, 42, 42, 42, 42, 42} << 5255;
    QTest::newRow("start-up") << Kind::StartUp << quick << 4910;
    QTest::newRow("recent documents") << Kind::Recent << quick << 4910;
}

void ScanClockTest::pace()
{
    QFETCH(Kind, kind);
    QFETCH(QList<int>, steps);
    QFETCH(int, total);
    OrvexFixture f;
    f.start();
    f.advance(7); // not in step with the pollers
    start(kind);
    const QList<int> reached = runClock(f);
    // The clock must reach each position exactly once, the last one included, or the indexes below
    // would point at the wrong steps.
    QCOMPARE(reached.size(), 100);
    const QList<int> intervals = stepIntervals(reached);
    for (int i = 0; i < Probed.size(); ++i) {
        const int position = Probed.at(i);
        const int got = intervals.at(position - 1);
        // The folder scan's pace is set by a poller that runs every 10 ms,
        // so the step after it may start up to one poll late.
        const int slack = (kind == Kind::Folder && (position == 66 || position == 81)) ? 10 : 0;
        QVERIFY2(got >= steps.at(i) && got <= steps.at(i) + slack,
                 qPrintable(QStringLiteral("step to %1 took %2 ms, not %3").arg(position).arg(got).arg(steps.at(i))));
    }
    // Two late steps of up to 10 ms each, so a folder scan may take from 8360 to 8380 ms. The
    // others have to be exact.
    const int slack = kind == Kind::Folder ? 20 : 0;
    QVERIFY2(reached.constLast() >= total && reached.constLast() <= total + slack,
             qPrintable(QString::number(reached.constLast())));
}

void ScanClockTest::computerScanTexts_data()
{
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QStringList>("files"); // on drive C
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("message");

    // The full sequence needs an empty folder edit: the stage texts come from the refresh step,
    // which writes them only then.
    const QStringList stages{
        "Сканирование дисков",           "Подготовка к сканированию", "Сканирование",    "Обработка...",
        "Сканирование: Локальные диски", "Завершение сканирования",   "Создание отчета", Done};
    QTest::newRow("nothing found, no folder text") << "" << QStringList{} << stages << "" << true;
    // With a folder typed, the status label goes straight from the command's text to the
    // completion text.
    QTest::newRow("nothing found, a folder text")
        << "C:\\Data" << QStringList{} << QStringList{"Сканирование дисков", Done} << "" << true;
    QTest::newRow("two found") << "" << QStringList{"Copy.exe", "Host.exe"} << stages << "Copy.exe\r\nHost.exe\r\n"
                               << false;
}

void ScanClockTest::computerScanTexts()
{
    QFETCH(QString, folderText);
    QFETCH(QStringList, files);
    QFETCH(QStringList, status);
    QFETCH(QString, report);
    QFETCH(bool, message);
    OrvexFixture f;
    for (const QString &name : files)
        f.createOnDrive('C', name);
    f.start();
    // Drops what start-up showed, so that the message check below sees only this scan.
    f.dialogs.shown.clear();
    Form1->Directory1->setText(folderText);
    Form1->LogButton->show();

    Form1->myComp1->click();
    // Created after the click, so the status trail begins with the command's text, while the focus
    // label is still empty.
    TextTrail statusTrail(Form1->Status1), focusTrail(Form1->SF);
    bool logButtonHidden = false;
    runClock(f, [&] {
        statusTrail.look();
        focusTrail.look();
        // Remembers that the button was hidden at some moment, because completion shows it again
        // before the loop ends.
        logButtonHidden = logButtonHidden || Form1->LogButton->isHidden();
    });

    QCOMPARE(statusTrail.texts, status);
    // The same in each row: the focus texts come from another poller, which does not look at the
    // folder edit.
    QCOMPARE(focusTrail.texts, (QStringList{"", "Подготовка к сканированию...", "Диск C", "Диск D", "Windows\\System32",
                                            "Сканирование дисков завершено"}));
    // Hidden at position 1 by the refresh step, only while no folder is typed.
    QCOMPARE(logButtonHidden, folderText.isEmpty());
    QVERIFY(!Form1->LogButton->isHidden());

    // With nothing found the names entry is empty but still added, so a completed scan leaves four
    // entries either way.
    QCOMPARE(LogF->SLOG->entries(),
             (QStringList{"Сканирование компьютера начато в: " + Stamp, Found, report, FinishLine}));
    QCOMPARE(f.dialogs.messages(), message ? QStringList{NothingFound} : QStringList{});
    QCOMPARE(Form1->TimeScan->text(), QStringLiteral("Сканирование завершено в: ") + Stamp);
    // Completion returns the clock to 0, while the two mirrors keep the 100 they were given in the
    // same step.
    QCOMPARE(Form1->VProgress->position(), 0);
    QCOMPARE(Form1->Gauge1->position(), 100);
    QCOMPARE(Form1->SpecialProgress1->position(), 100);
    QVERIFY(!Form1->Timer1->enabled());
    QVERIFY(!Form1->TimerC->enabled());
    // Completion puts the interval back to 42 whatever pace the scan used, and the next scan
    // inherits it unless its command sets another.
    QCOMPARE(Form1->Timer1->interval(), 42);
    QVERIFY(!Form1->PauseScan->isEnabled());
    QVERIFY(!Form1->StopScan->isEnabled());
    QVERIFY(!Form1->PlayScan->isEnabled());
    QCOMPARE(Form1->Viruses1->count(), int(files.size()));
}

namespace {

// The positions at which a label took each text it showed during a whole-
// computer scan with the folder edit empty. The position is the one the clock
// last reached, as the percent gauge mirrors it (it keeps 100 after the
// completion step has put the clock back to 0).
QMultiMap<QString, int> textPositions(OrvexFixture &f, QLabel *label)
{
    // A multimap, so that a text shown twice gives two positions. The caller compares with a list
    // of exactly one, and a repeat fails.
    QMultiMap<QString, int> seen;
    QString last = label->text();
    Form1->myComp1->click();
    // The command changes the label before any tick. The gauge still holds its old value then, so
    // the clock's own position, 0, is recorded.
    if (label->text() != last)
        seen.insert(last = label->text(), Form1->VProgress->position());
    runClock(f, [&] {
        if (label->text() == last)
            return;
        last = label->text();
        seen.insert(last, Form1->Gauge1->position());
    });
    return seen;
}

// A failed check returns from this helper only, not from the test that called it, so callers
// should have nothing left to do after it.
void checkTextPosition(const QString &labelName, const QString &text, int position)
{
    OrvexFixture f;
    f.start();
    f.advance(3); // not in step with the pollers
    // Looks the label up by object name, so renaming the object in the window breaks these tests
    // even though the code still compiles.
    auto *label = Form1->findChild<QLabel *>(labelName);
    QVERIFY(label);
    const QMultiMap<QString, int> seen = textPositions(f, label);
    QCOMPARE(seen.values(text), QList<int>{position});
}

} // namespace

// Each text must appear once, at exactly this position. A poller that ran too slowly to see a
// position would miss the text or show it late.
void ScanClockTest::statusTextPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::newRow("scan command") << "Сканирование дисков" << 0;
    QTest::newRow("1") << "Подготовка к сканированию" << 1;
    QTest::newRow("2") << "Сканирование" << 2;
    QTest::newRow("79") << "Обработка..." << 79;
    QTest::newRow("85") << "Сканирование: Локальные диски" << 85;
    QTest::newRow("95") << "Завершение сканирования" << 95;
    QTest::newRow("98") << "Создание отчета" << 98;
    QTest::newRow("completion") << "Сканирование завершено" << 100;
}

void ScanClockTest::statusTextPositions()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    checkTextPosition(QStringLiteral("Status1"), text, position);
}

// The drive names and the system folder are tied to positions of the clock, not to files being
// read. The fixture has no files here, and the texts still appear.
void ScanClockTest::focusTextPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::newRow("1") << "Подготовка к сканированию..." << 1;
    QTest::newRow("10") << "Диск C" << 10;
    QTest::newRow("43") << "Диск D" << 43;
    QTest::newRow("89") << "Windows\\System32" << 89;
    QTest::newRow("completion") << "Сканирование дисков завершено" << 100;
}

void ScanClockTest::focusTextPositions()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    checkTextPosition(QStringLiteral("SF"), text, position);
}

// The recent documents scan lights JvLED4 as well; its row checks only the LED that no other scan
// here lights.
void ScanClockTest::completionStopsEveryPageLed_data()
{
    QTest::addColumn<Kind>("kind"); // the scan that sets the LED blinking
    QTest::addColumn<QString>("led");
    QTest::newRow("Папки") << Kind::Folder << "JvLED2";
    QTest::newRow("Диски") << Kind::Drive << "JvLED3";
    QTest::newRow("Рабочий стол") << Kind::Desktop << "JvLED4";
    QTest::newRow("Недавние документы") << Kind::Recent << "JvLED5";
    QTest::newRow("Автозагрузка") << Kind::StartUp << "JvLED6";
}

// Any later scan's completion stops every page LED, lit or dark as it was.
void ScanClockTest::completionStopsEveryPageLed()
{
    QFETCH(Kind, kind);
    QFETCH(QString, led);
    OrvexFixture f;
    f.start();
    auto *target = Form1->findChild<platform::Led *>(led);
    QVERIFY(target);
    start(kind);
    f.advance(50);
    QVERIFY(target->active());
    // The Windows scan lights no page LED itself, so whatever changes the target comes from this
    // scan's run and its completion.
    Form1->Wind1->click();
    runClock(f);
    QVERIFY(!Form1->Timer1->enabled());
    QVERIFY(!target->active());
    const bool lit = target->lit();
    // One look could match a blinking LED by chance, so the state is compared five times over
    // about two seconds.
    for (int i = 0; i < 5; ++i) {
        f.advance(401);
        QCOMPARE(target->lit(), lit);
    }
}

// The last column is the status after five seconds of pause. It differs from the pause text when
// the position has a stage text of its own.
void ScanClockTest::pause_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("toolbar"); // the toolbar's "Приостановить", else the menu's "Пауза"
    QTest::addColumn<QString>("afterwards");
    // At 79 the refresh step writes its stage text over the pause text.
    QTest::newRow("at 79") << 79 << false << "Обработка...";
    QTest::newRow("at 50") << 50 << false << "Сканирование приостановлено";
    QTest::newRow("at 50, toolbar") << 50 << true << "Сканирование приостановлено";
}

void ScanClockTest::pause()
{
    QFETCH(int, position);
    QFETCH(bool, toolbar);
    QFETCH(QString, afterwards);
    OrvexFixture f;
    f.start();
    f.dialogs.shown.clear();
    Form1->myComp1->click();
    QVERIFY(runUntilPosition(f, position));

    if (toolbar) {
        // Clicks the button that the toolbar made for the action, so the toolbar's own wiring is
        // tested and not only the action.
        QWidget *button = Form1->ToolBar1->widgetForAction(Form1->ToolButton6);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("Приостановить"));
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        Form1->PauseScan->trigger();
    }
    QCOMPARE(Form1->Status1->text(), QStringLiteral("Сканирование приостановлено"));
    QVERIFY(!Form1->Timer1->enabled());
    QVERIFY(!Form1->PauseScan->isEnabled());
    QVERIFY(Form1->StopScan->isEnabled());
    QVERIFY(Form1->PlayScan->isEnabled());

    // The clock stands still but the pollers run on, so the position must hold while the status
    // label may be rewritten.
    f.advance(5000);
    QCOMPARE(Form1->VProgress->position(), position);
    QCOMPARE(Form1->Status1->text(), afterwards);

    Form1->PlayScan->trigger();
    QVERIFY(Form1->Timer1->enabled());
    QVERIFY(!Form1->PlayScan->isEnabled());
    QVERIFY(Form1->PauseScan->isEnabled());
    QVERIFY(Form1->StopScan->isEnabled());
    // The scan goes on from where it stopped: after a pause at 79, 21 positions remain.
    QCOMPARE(runClock(f).size(), 100 - position);
    QCOMPARE(Form1->Status1->text(), Done);
    QCOMPARE(f.dialogs.messages(), QStringList{NothingFound});
}

// A stop halts the clock and nothing else: the scan-focus poller of a
// whole-computer scan goes on, and names the stages of the next scan.
void ScanClockTest::stopLeavesThePollersRunning()
{
    OrvexFixture f;
    f.createOnDrive('C', QStringLiteral("Copy.exe"));
    f.start();
    // The whole-computer scan that follows lights no LED and does not put this one out, so it
    // shows what a stop leaves alone.
    Form1->JvXPButton1->click(); // the desktop scan sets its LED blinking
    Form1->myComp1->click();
    QVERIFY(runUntilPosition(f, 20));
    const QStringList logBefore = LogF->SLOG->entries();
    const QString started = Form1->TimeScan->text();

    Form1->ToolButton7->trigger();
    QVERIFY(!Form1->Timer1->enabled());
    // The stop puts the clock back to 0, yet the gauges checked below still show 20, because they
    // are updated only by clock ticks.
    QCOMPARE(Form1->VProgress->position(), 0);
    QCOMPARE(Form1->Status1->text(), QStringLiteral("Сканирование отменено пользователем"));
    QVERIFY(!Form1->StopScan->isEnabled());
    QVERIFY(!Form1->PlayScan->isEnabled());
    QVERIFY(!Form1->PauseScan->isEnabled());
    f.advance(1000);
    QVERIFY(Form1->TimerC->enabled());
    QVERIFY(Form1->JvLED4->active());
    QCOMPARE(Form1->TimeScan->text(), started);
    QCOMPARE(Form1->Gauge1->position(), 20);
    QCOMPARE(Form1->SpecialProgress1->position(), 20);
    QCOMPARE(Form1->Viruses1->items(), QStringList{"Copy.exe"});
    QCOMPARE(LogF->SLOG->entries(), logBefore);
    // The poller still runs, but position 0 has no focus text, so the last one stays.
    QCOMPARE(Form1->SF->text(), QStringLiteral("Диск C"));

    Form1->Directory1->setText(QStringLiteral("C:\\")); // keep the stage texts out of Status1
    Form1->SelDrive->setDrive('C');
    Form1->BScan1->click();
    // Created after the click, so it begins with the text left over from the stopped scan.
    TextTrail focus(Form1->SF);
    runClock(f, [&] { focus.look(); });
    // A drive scan does not switch this poller on, so the stages shown here come from the one left
    // running by the stopped scan.
    QCOMPARE(focus.texts, (QStringList{"Диск C", "Подготовка к сканированию...", "Диск C", "Диск D",
                                       "Windows\\System32", "Сканирование дисков завершено"}));
    QVERIFY(!Form1->TimerC->enabled());
    QVERIFY(!Form1->JvLED3->active());
    QVERIFY(!Form1->JvLED4->active());
}

// A folder scan stopped before 80 leaves its pace poller on, which then
// slows the next scan at 65 and speeds it up at 80.
void ScanClockTest::folderPaceOutlivesAStop()
{
    OrvexFixture f;
    f.start();
    Form1->StartScanning1->trigger();
    // Stopped at 40, before the poller has changed the pace and long before the end, where it
    // would switch itself off.
    QVERIFY(runUntilPosition(f, 40));
    Form1->StopScan->trigger();
    f.advance(500);
    QVERIFY(Form1->ScanFolderTimer->enabled());

    Form1->Wind1->click();
    const QList<int> steps = stepIntervals(runClock(f));
    QCOMPARE(steps.size(), 100);
    // Index 64 is the step to 65, still at the normal pace. The poller changes the interval once
    // it sees 65, so the step to 66 takes 300 ms and up to 10 more for a late poll.
    QCOMPARE(steps.at(64), 42);
    QVERIFY2(steps.at(65) >= 300 && steps.at(65) <= 310, qPrintable(QString::number(steps.at(65))));
    QCOMPARE(steps.at(79), 300);
    // The step to 81 is the first after the poller sees 80: 15 ms, or up to 25 with a late poll.
    QVERIFY2(steps.at(80) >= 15 && steps.at(80) <= 25, qPrintable(QString::number(steps.at(80))));
    QCOMPARE(steps.at(99), 15);
    // This time the scan reached its end, and the poller is off.
    QVERIFY(!Form1->ScanFolderTimer->enabled());
}

void ScanClockTest::behindTheEndOfRunBoxesTheScanStandsStill_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("folder scan") << Kind::Folder;
    QTest::newRow("computer scan") << Kind::Computer;
}

// A run ended in the middle of a scan, whose end shows a box (the scan log
// cannot be written): while the box is open the bar stays where it was, the
// scan does not complete behind it, and the pollers sleep.
void ScanClockTest::behindTheEndOfRunBoxesTheScanStandsStill()
{
    QFETCH(Kind, kind);
    OrvexFixture f;
    f.start();
    start(kind);
    QVERIFY(runUntilPosition(f, 40));
    QDir(f.currentFolder()).rmdir("Logs");
    f.createFile(f.currentFolder() + "/Logs"); // a file where the folder should be
    f.dialogs.shown.clear();
    int boxes = 0;
    f.dialogs.whileOpen = [&](const Shown &shown) {
        if (shown.kind != Shown::Error || !Form1)
            return;
        ++boxes;
        const QString status = Form1->Status1->text();
        f.advance(50);
        // Looked at every millisecond: a poller that woke even once would
        // be seen awake for its 10 ms.
        int awake = 0;
        for (int ms = 0; ms < 10000; ++ms) {
            f.advance(1);
            awake += !Form1->OTP->sleeping() || Form1->ScanFolderTimer->enabled() || Form1->TimerC->enabled();
        }
        QCOMPARE(awake, 0);
        QCOMPARE(Form1->VProgress->position(), 40);
        QCOMPARE(Form1->Status1->text(), status);
    };
    f.stop();
    QCOMPARE(boxes, 1);
    QCOMPARE(f.dialogs.messages(), QStringList());
}

void ScanClockTest::resume()
{
    OrvexFixture f;
    f.start();
    f.dialogs.shown.clear();

    // While a scan runs, "Продолжить" only changes the text and disables itself.
    Form1->Wind1->click();
    QVERIFY(runUntilPosition(f, 5));
    QVERIFY(Form1->PlayScan->isEnabled());
    Form1->PlayScan->trigger();
    QCOMPARE(Form1->Status1->text(), QStringLiteral("Сканирование..."));
    QVERIFY(!Form1->PlayScan->isEnabled());
    // Resuming a running clock leaves its pace as it was: the next step still takes 42 ms.
    QCOMPARE(stepIntervals(runClock(f)).constFirst(), 42);
    // Start line, heading, an empty names entry and the closing line.
    QCOMPARE(LogF->SLOG->entryCount(), 4);
    QCOMPARE(f.dialogs.messages().size(), 1);

    // From the toolbar after completion: the clock runs again from 0 and the
    // completion step repeats, with no start line.
    Form1->ToolButton5->trigger();
    QVERIFY(Form1->Timer1->enabled());
    QCOMPARE(Form1->Status1->text(), QStringLiteral("Сканирование..."));
    const QList<int> reached = runClock(f);
    // A whole new run: completion left the position at 0 and the interval at 42, so all 100 steps
    // are taken and add up to 5360 ms again.
    QCOMPARE(reached.size(), 100);
    QCOMPARE(reached.constLast(), 5360);
    // The repeated completion adds three entries where a scan adds four, since only a scan command
    // writes the start line.
    QCOMPARE(LogF->SLOG->entries().mid(4), (QStringList{Found, "", FinishLine}));
    QCOMPARE(f.dialogs.messages(), (QStringList{NothingFound, NothingFound}));
    QCOMPARE(Form1->Status1->text(), Done);
}

void ScanClockTest::deepScan()
{
    OrvexFixture f;
    f.start();
    Options->CheckBox12->click();
    QVERIFY(Options->CheckBox12->isChecked());
    // Ticking the box sets the clock's interval at once, before any scan starts.
    QCOMPARE(Form1->Timer1->interval(), 4600);

    // This command leaves the interval alone, which is why 4600 survives it; a command that sets
    // its own would override it. The run takes 15 x 4600 + 20 x 100 + 65 x 42 = 73730 ms, within
    // the limit of runClock.
    Form1->myComp1->click();
    QList<int> steps = stepIntervals(runClock(f));
    QCOMPARE(steps.size(), 100);
    QCOMPARE(steps.at(0), 4600);
    QCOMPARE(steps.at(14), 4600);
    // The step to 16: from position 15 on, the pace is set by the clock itself and the slow
    // interval is lost.
    QCOMPARE(steps.at(15), 100);
    QCOMPARE(steps.at(35), 42);
    QCOMPARE(Form1->Timer1->interval(), 42);

    // The box stays ticked, but the completion has put the clock back.
    Form1->myComp1->click();
    steps = stepIntervals(runClock(f));
    QCOMPARE(steps.at(0), 42);
    QCOMPARE(steps.at(14), 42);
}

void ScanClockTest::percentGauge()
{
    OrvexFixture f;
    f.start();
    // Picks the percent gauge as the visible indicator. The clock still counts in VProgress, which
    // goes on working while hidden.
    Options->RadioButton6->click();
    QVERIFY(!Form1->Gauge1->isHidden());
    QVERIFY(Form1->VProgress->isHidden());
    QVERIFY(Form1->SpecialProgress1->isHidden());

    Form1->myComp1->click();
    runClock(f);
    QCOMPARE(Form1->Gauge1->position(), 100);
    QCOMPARE(Form1->VProgress->position(), 0);

    // The mirrors take the position on clock ticks only.
    Form1->myComp1->click();
    // The command has put the clock at 0, but no tick has come yet, so the gauge shows the end of
    // the previous scan.
    QCOMPARE(Form1->Gauge1->position(), 100);
    QVERIFY(runUntilPosition(f, 30));
    QCOMPARE(Form1->Gauge1->position(), 30);
    Form1->StopScan->trigger();
    f.advance(1000);
    QCOMPARE(Form1->Gauge1->position(), 30);
    Form1->BScan1->click();
    // Neither the stop nor the next command touches the gauge; the first tick then takes it from
    // 30 down to 1.
    QCOMPARE(Form1->Gauge1->position(), 30);
    QVERIFY(runUntilPosition(f, 1));
    QCOMPARE(Form1->Gauge1->position(), 1);
}

void ScanClockTest::refreshStepFollowsListAndFolder()
{
    OrvexFixture f;
    // The host path is kept so that the file can be deleted later.
    const QString copy = f.createOnDrive('C', QStringLiteral("Copy.exe"));
    f.start();
    // Buttons are enabled by the refresh step and not when a text or list changes, so time has to
    // pass before each group of checks.
    f.advance(10);
    QVERIFY(!Form1->InfoVirus->isEnabled());
    QVERIFY(!Form1->BScan2->isEnabled());
    QVERIFY(!Form1->InfoVir->isEnabled());

    Form1->Directory1->setText(QStringLiteral("C:\\"));
    f.advance(10);
    QVERIFY(Form1->BScan2->isEnabled());

    Form1->myComp1->click();
    f.advance(10);
    QVERIFY(Form1->InfoVirus->isEnabled());
    QVERIFY(!Form1->InfoVir->isEnabled()); // the side-bar item stays off for good

    // With the file gone the next scan leaves the list empty, and the button has to follow it back
    // to disabled.
    QFile::remove(copy);
    Form1->Wind1->click();
    f.advance(10);
    QVERIFY(!Form1->InfoVirus->isEnabled());

    Form1->Directory1->clear();
    f.advance(10);
    QVERIFY(!Form1->BScan2->isEnabled());
}

// "row" is an index into the list of finds and depends on its order: 2 is HOST.EXE.
void ScanClockTest::threatName_data()
{
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<int>("row"); // -1: none selected
    QTest::addColumn<QString>("threat");
    // Found in probe order: Copy.exe, Auto.exe, HOST.EXE.
    QTest::newRow("no folder, HOST.EXE") << "" << 2 << "Win32.Perlovga.a";
    QTest::newRow("no folder, Copy.exe") << "" << 0 << "Win32.Perlovga";
    QTest::newRow("no folder, a name the table lacks") << "" << 1 << "Win32.Perlovga";
    QTest::newRow("no folder, nothing selected") << "" << -1 << "";
    // Once a folder is typed the refresh step names nothing, known name or not.
    QTest::newRow("folder, HOST.EXE") << "C:\\Data" << 2 << "";
    QTest::newRow("folder, a name the table lacks") << "C:\\Data" << 1 << "";
}

void ScanClockTest::threatName()
{
    QFETCH(QString, folderText);
    QFETCH(int, row);
    QFETCH(QString, threat);
    OrvexFixture f;
    // With an empty folder edit the folder scan looks in the current folder, so the files are laid
    // there.
    const QString folder = folderText.isEmpty() ? f.currentFolder() : f.drive('C') + QStringLiteral("/Data");
    for (const char *name : {"Copy.exe", "Auto.exe", "HOST.EXE"})
        f.createFile(folder + QLatin1Char('/') + QLatin1String(name));
    f.start();
    Form1->Directory1->setText(folderText);
    Form1->StartScanning1->trigger();
    // Checked first, because the row numbers in the data mean nothing if the order changes.
    QCOMPARE(Form1->Viruses1->items(), (QStringList{"Copy.exe", "Auto.exe", "HOST.EXE"}));
    f.advance(10);
    // Finds alone name no threat; a row has to be selected.
    QCOMPARE(Form1->VirusName->text(), QString());

    if (row >= 0)
        Form1->Viruses1->setCurrentRow(row);
    f.advance(10);
    QCOMPARE(Form1->VirusName->text(), threat);

    // Never cleared: not by a new list, not by the selection going.
    for (const char *name : {"Copy.exe", "Auto.exe", "HOST.EXE"})
        QFile::remove(folder + QLatin1Char('/') + QLatin1String(name));
    Form1->StartScanning1->trigger();
    f.advance(100);
    // The list is empty now, so the name checked next can only be the one left from before.
    QCOMPARE(Form1->Viruses1->count(), 0);
    QCOMPARE(Form1->VirusName->text(), threat);
}

namespace {

// Sends a real mouse click to the middle of the row. visualItemRect() uses the viewport's
// coordinates, so the click has to go to the viewport and not to the list widget.
void clickRow(int row)
{
    QListWidget *list = Form1->Viruses1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

} // namespace

// The whole name is compared without regard to case: HOST.EXE is known, but Host.exe.bak is not,
// nor is svchost.exe without its "1." prefix.
void ScanClockTest::threatNameOfTheSelectedRow_data()
{
    QTest::addColumn<QString>("name"); // the second row of the list
    QTest::addColumn<QString>("threat");
    QTest::newRow("Copy.exe") << "Copy.exe"
                              << "Win32.Perlovga";
    QTest::newRow("HOST.EXE") << "HOST.EXE"
                              << "Win32.Perlovga.a";
    QTest::newRow("1.Svchost.exe") << "1.Svchost.exe"
                                   << "Win32.Wukil";
    QTest::newRow("1.SVCHOST.EXE") << "1.SVCHOST.EXE"
                                   << "Win32.Wukil";
    // Names the table lacks get the family name.
    QTest::newRow("svchost.exe") << "svchost.exe"
                                 << "Win32.Perlovga";
    QTest::newRow("Host.exe.bak") << "Host.exe.bak"
                                  << "Win32.Perlovga";
}

void ScanClockTest::threatNameOfTheSelectedRow()
{
    QFETCH(QString, name);
    QFETCH(QString, threat);
    OrvexFixture f;
    f.start();
    // Fills the first row so that the tested name is in the second and has to be picked by the
    // click. No scan is needed: the refresh step reads the list whoever filled it.
    Form1->Viruses1->addItem(QStringLiteral("Temp1.exe"));
    Form1->Viruses1->addItem(name);
    clickRow(1);
    f.advance(10);
    QCOMPARE(Form1->VirusName->text(), threat);
}

// The threat name follows the selection only while the folder edit is empty;
// typing a folder freezes what it shows.
void ScanClockTest::threatNameStaysOnceAFolderIsTyped()
{
    OrvexFixture f;
    f.start();
    Form1->Viruses1->addItem(QStringLiteral("Copy.exe"));
    Form1->Viruses1->addItem(QStringLiteral("Host.exe"));
    clickRow(1);
    f.advance(10);
    QCOMPARE(Form1->VirusName->text(), QStringLiteral("Win32.Perlovga.a"));

    // The folder edit sits on this page, which has to be in front before the edit can take the
    // focus and the typed keys.
    Form1->PageControl1->setActivePage(Form1->TabSheet1);
    Form1->Directory1->setFocus();
    QTest::keyClicks(Form1->Directory1, QStringLiteral("C:\\"));
    QCOMPARE(Form1->Directory1->text(), QStringLiteral("C:\\"));
    // Moves the selection to Copy.exe. The label must go on naming the threat of Host.exe, however
    // often the refresh step runs.
    clickRow(0);
    f.advance(100);
    QCOMPARE(Form1->VirusName->text(), QStringLiteral("Win32.Perlovga.a"));

    Form1->Directory1->setFocus();
    // Selects the whole text so that one backspace empties the edit, as a user would do it.
    QTest::keyClick(Form1->Directory1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Form1->Directory1, Qt::Key_Backspace);
    QCOMPARE(Form1->Directory1->text(), QString());
    f.advance(10);
    // No new click was made: with the edit empty again, the refresh step catches up with the row
    // selected in the meantime.
    QCOMPARE(Form1->VirusName->text(), QStringLiteral("Win32.Perlovga"));
}

QTEST_MAIN(ScanClockTest)
#include "tst_scanclock.moc"
