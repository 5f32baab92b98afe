// The resident monitor and the protection level in virtual time: the three
// switches, the level's effect on the scan clock, what a tick lists, ticks
// while a box is open, and an idle program that sleeps.

#include "fixture.h"

#include "platform/files/host.h"
#include "windows/logwindow.h"
#include "windows/optionswindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QString NothingFound = QStringLiteral("Вирусов не обнаружено!");

void clickSwitch()
{
    QTest::mouseClick(Form1->JvSwitch1, Qt::LeftButton, {}, Form1->JvSwitch1->rect().center());
}

bool monitorOn()
{
    return Form1->DefenderScan->enabled();
}

bool runUntilPosition(OrvexFixture &f, int position, qint64 limitMs = 200000)
{
    for (qint64 t = 0; t < limitMs && Form1->VProgress->position() != position; ++t)
        f.advance(1);
    return Form1->VProgress->position() == position;
}

// The level labels by colour: the green one's name, then the blue ones'.
QString levelLabels()
{
    QString green;
    QStringList blue;
    for (QLabel *l : {Options->Label3, Options->Label4, Options->Label5}) {
        const QColor c = l->palette().color(QPalette::WindowText);
        if (c == platform::toQColor(platform::clr::Green))
            green += l->objectName();
        else if (c == platform::toQColor(platform::clr::Blue))
            blue << l->objectName();
    }
    return green + QStringLiteral(" green, ") + blue.join(QLatin1Char('+')) + QStringLiteral(" blue");
}

// A point of a vertical track bar's groove halfway between its top and the
// handle, as the bar's style lays them out.
QPoint aboveTheHandle(const QSlider *bar)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.tickPosition = bar->tickPosition();
    opt.tickInterval = bar->tickInterval();
    opt.upsideDown = !bar->invertedAppearance();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, bar);
    return {handle.center().x(), handle.top() / 2};
}

// The monitor's rows as shown, each with the host folder it was found in
// below the temporary root.
QStringList rowsWithFolders(const OrvexFixture &f)
{
    QStringList rows;
    for (int i = 0; i < Form1->Viruses1->count(); ++i) {
        const QString at = Form1->Viruses1->foundAt(i).keptText();
        rows << Form1->Viruses1->items().at(i) + QStringLiteral(" in ") +
                    QDir(QDir(f.root()).canonicalPath()).relativeFilePath(QFileInfo(at).path());
    }
    return rows;
}

// Changes made between two ticks, each after ticks that found the same
// several times over, and what the next tick must show.
struct ChangeBetweenTicks {
    const char *name;
    std::function<bool(OrvexFixture &)> change; // false: the host cannot make it
    QStringList next;
    std::function<void(OrvexFixture &)> before = {}; // made before the first tick
};

const ChangeBetweenTicks &changeBetweenTicks(int row)
{
    const auto onC = [](OrvexFixture &f, const QString &relative) {
        return f.drive('C') + QLatin1Char('/') + relative;
    };
    static const std::vector<ChangeBetweenTicks> changes{
        {"a file made deep down",
         [=](OrvexFixture &f) { return !f.createOnDrive('C', QStringLiteral("windows/system32/TEMP2.exe")).isEmpty(); },
         {"Copy.exe in drive_c", "TEMP2.exe in drive_c/windows/system32", "xcopy.exe in drive_c/windows"}},
        {"a file removed",
         [=](OrvexFixture &f) { return QFile::remove(onC(f, QStringLiteral("windows/xcopy.exe"))); },
         {"Copy.exe in drive_c"}},
        {"a folder on the way renamed and made again",
         [=](OrvexFixture &f) {
             return QDir().rename(onC(f, QStringLiteral("windows")), onC(f, QStringLiteral("old"))) &&
                    !f.createOnDrive('C', QStringLiteral("Windows/System32/Temp1.exe")).isEmpty();
         },
         {"Copy.exe in drive_c", "Temp1.exe in drive_c/Windows/System32"}},
        {"the drive's folder replaced",
         [=](OrvexFixture &f) {
             return QDir().rename(f.drive('C'), f.root() + QStringLiteral("/elsewhere")) &&
                    !f.createOnDrive('C', QStringLiteral("Host.exe")).isEmpty();
         },
         {"Host.exe in drive_c"}},
        {"the drive's link led elsewhere",
         [=](OrvexFixture &f) {
             const QString link = f.root() + QStringLiteral("/dosdevices/c:");
             return QFile::remove(link) && QFile::link(f.drive('D'), link) &&
                    !f.createOnDrive('D', QStringLiteral("Auto.exe")).isEmpty();
         },
         // D:\Auto.exe is found twice: on C: and on D:, which lead to one folder.
         {"Auto.exe in drive_d", "Auto.exe in drive_d"}},
        {"a found file made hidden",
         [=](OrvexFixture &f) {
             const QByteArray path = QFile::encodeName(onC(f, QStringLiteral("Copy.exe")));
             return ::setxattr(path.constData(), "user.DOSATTRIB", "0x2", 3, 0) == 0;
         },
         {"xcopy.exe in drive_c/windows"}},
        {"a found file made hidden through another name of it",
         [=](OrvexFixture &f) {
             const QByteArray path = QFile::encodeName(onC(f, QStringLiteral("windows/xcopy.exe")));
             const QByteArray other = QFile::encodeName(f.root() + QStringLiteral("/other.exe"));
             return ::link(path.constData(), other.constData()) == 0 &&
                    ::setxattr(other.constData(), "user.DOSATTRIB", "0x4", 3, 0) == 0;
         },
         {"Copy.exe in drive_c"}},
        {"a found file replaced by a folder",
         [=](OrvexFixture &f) {
             return QFile::remove(onC(f, QStringLiteral("Copy.exe"))) &&
                    QDir().mkdir(onC(f, QStringLiteral("Copy.exe")));
         },
         {"xcopy.exe in drive_c/windows"}},
        {"the current folder changed",
         [=](OrvexFixture &f) {
             const QString elsewhere = f.root() + QStringLiteral("/elsewhere");
             f.createFile(elsewhere + QStringLiteral("/Auto.exe"));
             return ::chdir(QFile::encodeName(elsewhere).constData()) == 0;
         },
         {"Copy.exe in drive_c", "xcopy.exe in drive_c/windows", "Auto.exe in elsewhere"}},
        // Only the text changes: the folder and its file were there all along.
        {"a folder typed into the folder edit",
         [=](OrvexFixture &) {
             Form1->Directory1->setFocus();
             QTest::keyClicks(Form1->Directory1, QStringLiteral("D:\\Typed"));
             return Form1->Directory1->text() == QStringLiteral("D:\\Typed");
         },
         {"Copy.exe in drive_c", "xcopy.exe in drive_c/windows", "Auto.exe in drive_d/Typed"},
         [](OrvexFixture &f) { f.createOnDrive('D', QStringLiteral("Typed/Auto.exe")); }},
        {"a file moved in from a folder not watched",
         [=](OrvexFixture &f) {
             return QFile::rename(f.root() + QStringLiteral("/outside/Host.exe"), onC(f, QStringLiteral("Host.exe")));
         },
         {"Copy.exe in drive_c", "Host.exe in drive_c", "xcopy.exe in drive_c/windows"},
         [](OrvexFixture &f) { f.createFile(f.root() + QStringLiteral("/outside/Host.exe")); }},
    };
    return changes.at(size_t(row));
}

} // namespace

class MonitorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<OrvexFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<OrvexFixture>();
        f->createOnDrive('C', QStringLiteral("Copy.exe"));
        f->start();
        f->dialogs.shown.clear();
    }
    void cleanup() { f.reset(); }

    // Every click turns the monitor on, also the one that puts the lever
    // down; its first tick comes at once.
    void theSwitchOnlyTurnsTheMonitorOn()
    {
        QVERIFY(!monitorOn());
        clickSwitch();
        QVERIFY(Form1->JvSwitch1->isChecked());
        QVERIFY(monitorOn());
        QVERIFY(Form1->JvLED1->active());
        QCOMPARE(Form1->JvSimIndicator1->value(), 94);
        f->advance(0);
        QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});

        clickSwitch();
        QVERIFY(!Form1->JvSwitch1->isChecked());
        QVERIFY(monitorOn());
        QVERIFY(Form1->JvLED1->active());
        QCOMPARE(Form1->JvSimIndicator1->value(), 94);

        // The LED blinks every 550 ms from the first click.
        const bool lit = Form1->JvLED1->lit();
        f->advance(550);
        QCOMPARE(Form1->JvLED1->lit(), !lit);
        f->advance(550);
        QCOMPARE(Form1->JvLED1->lit(), lit);
    }

    // A screen reader's press, and its toggle, run what a click runs.
    void theSwitchFromAScreenReader()
    {
        QAccessibleInterface *sw = QAccessible::queryAccessibleInterface(Form1->JvSwitch1);
        QVERIFY(sw && sw->actionInterface());
        QCOMPARE(sw->text(QAccessible::Name), QStringLiteral("Включить антивирусную защиту"));
        QAccessibleActionInterface *actions = sw->actionInterface();
        QCOMPARE(actions->actionNames().mid(0, 2),
                 (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}));
        QVERIFY(!sw->state().checked);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(Form1->JvSwitch1->isChecked() && sw->state().checked);
        QVERIFY(monitorOn());
        QVERIFY(Form1->JvLED1->active());
        QCOMPARE(Form1->JvSimIndicator1->value(), 94);
        f->advance(0);
        QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});

        Form1->N22->trigger(); // checked: on
        Form1->N22->trigger(); // unchecked: off
        QVERIFY(!monitorOn());
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!Form1->JvSwitch1->isChecked());
        QVERIFY(monitorOn());
    }

    // The round's last row is probed like the others.
    void theLastDriveIsProbedToo()
    {
        QVERIFY(QFile::remove(f->drive('C') + QStringLiteral("/Copy.exe")));
        f->mapDrive('J');
        f->createOnDrive('J', QStringLiteral("Flash.scr"));
        Form1->N22->trigger();
        f->advance(0);
        QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Flash.scr"});
    }

    void theInsertKeyMovesTheSwitchAlone()
    {
        Form1->JvSwitch1->setFocus();
        QTest::keyClick(Form1->JvSwitch1, Qt::Key_Insert);
        QVERIFY(Form1->JvSwitch1->isChecked());
        QTest::keyClick(Form1->JvSwitch1, Qt::Key_Insert);
        QVERIFY(!Form1->JvSwitch1->isChecked());
        f->advance(1000);
        QVERIFY(!monitorOn());
        QVERIFY(!Form1->JvLED1->active());
        QCOMPARE(Form1->JvSimIndicator1->value(), 25);
        QCOMPARE(Form1->Viruses1->count(), 0);
    }

    void theTrayItemTurnsItOnAndOff()
    {
        Form1->N22->trigger();
        QVERIFY(Form1->N22->isChecked());
        QVERIFY(monitorOn());
        QVERIFY(Form1->JvLED1->active());
        f->advance(550);
        QVERIFY(Form1->JvLED1->lit());
        QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});

        Form1->N22->trigger();
        QVERIFY(!Form1->N22->isChecked());
        QVERIFY(!monitorOn());
        QVERIFY(!Form1->JvLED1->active());
        // The list stays as the last tick left it; no tick comes.
        QFile::remove(f->drive('C') + QStringLiteral("/Copy.exe"));
        f->advance(2000);
        QVERIFY(Form1->JvLED1->lit()); // held as it was
        QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});
        QCOMPARE(Form1->JvSimIndicator1->value(), 25);
    }

    // The controls do not follow one another.
    void theSwitchThenTheTrayItem()
    {
        clickSwitch();
        Form1->N22->trigger();
        QVERIFY(Form1->N22->isChecked());
        QVERIFY(monitorOn());
        Form1->N22->trigger();
        QVERIFY(!Form1->N22->isChecked());
        QVERIFY(!monitorOn());
        QVERIFY(!Form1->JvLED1->active());
        QVERIFY(Form1->JvSwitch1->isChecked());
        QCOMPARE(Form1->JvSimIndicator1->value(), 94);
    }

    void theSettingsBoxCheckedAndCleared()
    {
        Options->CheckBox11->click();
        QVERIFY(monitorOn());
        QVERIFY(Form1->JvLED1->active());
        QVERIFY(Options->JvSimLight1->lit());
        QCOMPARE(Form1->JvSimIndicator1->value(), 99);

        Form1->JvSimIndicator1->setValue(50); // to see it set again
        Options->CheckBox11->click();
        QVERIFY(!monitorOn());
        QVERIFY(!Form1->JvLED1->active());
        QVERIFY(!Options->JvSimLight1->lit());
        QCOMPARE(Form1->JvSimIndicator1->value(), 99);
        QVERIFY(!Form1->N22->isChecked());
    }

    // The level is chosen with real key presses on the track bar: Up moves
    // towards "Высокий", Down towards "Выкл."; a key that cannot move it
    // still applies the level it stands at.
    void theLevelActsOnTheClock_data()
    {
        QTest::addColumn<int>("position"); // where the running scan stands
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("clockInterval");
        QTest::addColumn<bool>("clockRuns");
        QTest::addColumn<int>("monitorInterval");
        QTest::addColumn<int>("indicator");
        QTest::addColumn<QString>("labels");

        const QList<int> down{Qt::Key_Down}, up{Qt::Key_Up};
        const QString high = "Label3 green, Label4+Label5 blue";
        QTest::newRow("2 during a scan") << 30 << QList<int>{Qt::Key_Down, Qt::Key_Down} << 2 << 45 << false << 900000
                                         << 0 << "Label5 green, Label3+Label4 blue";
        QTest::newRow("1 after 2") << 30 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 1 << 42 << false
                                   << 10000 << 35 << "Label4 green, Label3+Label5 blue";
        QTest::newRow("1 during a scan") << 40 << down << 1 << 42 << true << 10000 << 35
                                         << "Label4 green, Label3+Label5 blue";
        QTest::newRow("0 at 25") << 25 << up << 0 << 550 << true << 300 << 56 << high;
        QTest::newRow("0 at 56") << 56 << up << 0 << 250 << true << 300 << 56 << high;
        QTest::newRow("0 at 40") << 40 << up << 0 << 350 << true << 300 << 56 << high;
        QTest::newRow("0 after 1, at 40")
            << 40 << QList<int>{Qt::Key_Down, Qt::Key_Up} << 0 << 350 << true << 300 << 56 << high;
        // The two tests of the clock's position follow the three of the
        // level, whatever the level.
        QTest::newRow("1 at 25") << 25 << down << 1 << 550 << true << 10000 << 35 << "Label4 green, Label3+Label5 blue";
    }
    void theLevelActsOnTheClock()
    {
        QFETCH(int, position);
        QFETCH(QList<int>, keys);
        QFETCH(int, level);
        QFETCH(int, clockInterval);
        QFETCH(bool, clockRuns);
        QFETCH(int, monitorInterval);
        QFETCH(int, indicator);
        QFETCH(QString, labels);

        Form1->Directory1->setText(QStringLiteral("C:\\")); // keep the stage texts still
        Form1->myComp1->click();
        QVERIFY(runUntilPosition(*f, position));
        for (int key : keys)
            QTest::keyClick(Options->JvTrackBar1, Qt::Key(key));
        QCOMPARE(Options->JvTrackBar1->value(), level);
        QCOMPARE(Form1->Timer1->interval(), clockInterval);
        QCOMPARE(Form1->Timer1->enabled(), clockRuns);
        QCOMPARE(Form1->DefenderScan->interval(), monitorInterval);
        QCOMPARE(Form1->JvSimIndicator1->value(), indicator);
        QCOMPARE(levelLabels(), labels);
        QVERIFY(!monitorOn()); // the level never switches the monitor

        // The scan stands where it was, or goes on at the new pace.
        f->advance(2000);
        if (clockRuns)
            QVERIFY(Form1->VProgress->position() > position);
        else
            QCOMPARE(Form1->VProgress->position(), position);
        QCOMPARE(Form1->Status1->text(), QStringLiteral("Сканирование дисков"));
    }

    // Each key press applies the whole row again, also one that cannot move
    // the bar any further.
    void aKeyAtTheEndAppliesTheLevelAgain()
    {
        Form1->myComp1->click();
        QVERIFY(runUntilPosition(*f, 20));
        QTest::keyClick(Options->JvTrackBar1, Qt::Key_Down);
        QTest::keyClick(Options->JvTrackBar1, Qt::Key_Down);
        QVERIFY(!Form1->Timer1->enabled());
        Form1->PlayScan->trigger();
        f->advance(500);
        const int resumedTo = Form1->VProgress->position();
        QVERIFY(resumedTo > 20);
        Form1->Timer1->setInterval(100);
        QTest::keyClick(Options->JvTrackBar1, Qt::Key_Down);
        QCOMPARE(Options->JvTrackBar1->value(), 2);
        QVERIFY(!Form1->Timer1->enabled());
        QCOMPARE(Form1->Timer1->interval(), 45);
        f->advance(1000);
        QCOMPARE(Form1->VProgress->position(), resumedTo);
    }

    // A programmatic set runs the handler too (a saved level restored at
    // start), and so does a click on the track bar.
    void theLevelSetByProgramAndByMouse()
    {
        Options->JvTrackBar1->setValue(2);
        QCOMPARE(Form1->JvSimIndicator1->value(), 0);
        QCOMPARE(Form1->DefenderScan->interval(), 900000);

        int seenLevel = -1;
        f->dialogs.whileOpen = [&](const Shown &s) {
            if (s.window != Options)
                return;
            Options->JvTreeView1->setCurrentItem(Options->JvTreeView1->topLevelItem(2)); // "Защита"
            QSlider *bar = Options->JvTrackBar1;
            QVERIFY(bar->isVisible());
            // A click on the groove above the handle: one step towards "Высокий".
            QTest::mouseClick(bar, Qt::LeftButton, {}, aboveTheHandle(bar));
            seenLevel = bar->value();
        };
        Form1->Settings1->trigger();
        QCOMPARE(seenLevel, 1);
        QCOMPARE(Form1->JvSimIndicator1->value(), 35);
        QCOMPARE(Form1->DefenderScan->interval(), 10000);
    }

    // Level 0 while the monitor is off sets the period and starts nothing.
    void level0WithTheMonitorOff()
    {
        QTest::keyClick(Options->JvTrackBar1, Qt::Key_Down);
        QTest::keyClick(Options->JvTrackBar1, Qt::Key_Up);
        QCOMPARE(Form1->DefenderScan->interval(), 300);
        QVERIFY(!monitorOn());
        f->advance(5000);
        QCOMPARE(Form1->Viruses1->count(), 0);
    }

    // An enabled monitor ticks at each level's period.
    void theMonitorTicksAtTheLevelsPeriod_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<int>("period");
        QTest::newRow("Высокий") << 0 << 300;
        QTest::newRow("Низкий") << 1 << 10000;
        QTest::newRow("Выкл.") << 2 << 900000;
    }
    void theMonitorTicksAtTheLevelsPeriod()
    {
        QFETCH(int, downs);
        QFETCH(int, period);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(Options->JvTrackBar1, Qt::Key_Down);
        Form1->N22->trigger();
        f->advance(0);
        QCOMPARE(Form1->Viruses1->items(), QStringList{"Copy.exe"});
        // The next tick finds the list changed on disk; the one before it
        // could not.
        QFile::rename(f->drive('C') + QStringLiteral("/Copy.exe"), f->drive('C') + QStringLiteral("/Host.exe"));
        f->advance(period - 1);
        QCOMPARE(Form1->Viruses1->items(), QStringList{"Copy.exe"});
        f->advance(1);
        QCOMPARE(Form1->Viruses1->items(), QStringList{"Host.exe"});
    }

    // Each tick lists what is on disk at that moment, once, in probe order;
    // the computer scan's "e:\Flash.scr" is not among the monitor's rows.
    void eachTickListsWhatIsOnDiskNow()
    {
        f->mapDrive('E');
        f->mapDrive('H');
        f->createOnDrive('E', QStringLiteral("FLASH.SCR"));
        f->createOnDrive('H', QStringLiteral("flash.scr"));
        Form1->myComp1->click();
        QCOMPARE(Form1->Viruses1->items(), (QStringList{"Copy.exe", "FLASH.SCR", "flash.scr"}));

        Form1->N22->trigger();
        f->advance(0);
        QCOMPARE(shownRows(*Form1->Viruses1), (QStringList{"1. Copy.exe", "2. flash.scr"}));
        f->advance(900);
        QCOMPARE(shownRows(*Form1->Viruses1), (QStringList{"1. Copy.exe", "2. flash.scr"}));

        // Added, renamed and removed between ticks; the folder row takes
        // the folder text as it reads at the tick.
        f->createOnDrive('D', QStringLiteral("Auto.exe"));
        QFile::remove(f->drive('H') + QStringLiteral("/flash.scr"));
        f->advance(300);
        QCOMPARE(Form1->Viruses1->items(), (QStringList{"Copy.exe", "Auto.exe"}));
        QFile::rename(f->drive('C') + QStringLiteral("/Copy.exe"), f->drive('C') + QStringLiteral("/copy.EXE"));
        f->createOnDrive('C', QStringLiteral("Data/Auto.exe"));
        Form1->Directory1->setText(QStringLiteral("C:\\Data"));
        f->advance(300);
        QCOMPARE(Form1->Viruses1->items(), (QStringList{"copy.EXE", "Auto.exe", "Auto.exe"}));
        Form1->Directory1->setText(QStringLiteral("C:\\Other"));
        f->advance(300);
        QCOMPARE(Form1->Viruses1->items(), (QStringList{"copy.EXE", "Auto.exe"}));
        // The refresh step treats the list as it treats a scan's.
        f->advance(10);
        QVERIFY(Form1->InfoVirus->isEnabled());
        QCOMPARE(LogF->SLOG->entryCount(), 1); // the scan's start line only
    }

    // A tick that finds what the ones before found takes their finds only
    // while nothing they looked at can have changed: whatever changed
    // between two ticks, above, below or beside what was found, shows at
    // the next.
    // Also with every folder kept by the hashes of its names alone, as a
    // folder of a million is.
    void everyChangeShowsAtTheNextTick_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("hashes");
        for (int row = 0; row < 11; ++row) {
            QTest::newRow(changeBetweenTicks(row).name) << row << false;
            QTest::addRow("%s, kept by hashes", changeBetweenTicks(row).name) << row << true;
        }
    }
    void everyChangeShowsAtTheNextTick()
    {
        QFETCH(int, row);
        QFETCH(bool, hashes);
        const struct Bound {
            size_t previous;
            ~Bound() { platform::detail::setLargestKeptListing(previous); }
        } bound{platform::detail::setLargestKeptListing(hashes ? 0 : 200000)};
        const ChangeBetweenTicks &change = changeBetweenTicks(row);
        f->createOnDrive('C', QStringLiteral("windows/xcopy.exe"));
        f->createOnDrive('C', QStringLiteral("windows/system32/lib.dll"));
        if (change.before)
            change.before(*f);
        const QStringList before{"Copy.exe in drive_c", "xcopy.exe in drive_c/windows"};
        Form1->N22->trigger();
        for (int tick = 0; tick < 5; ++tick) {
            f->advance(tick == 0 ? 0 : 300);
            QCOMPARE(rowsWithFolders(*f), before);
        }
        if (!change.change(*f))
            QSKIP("the temporary file system cannot make this change");
        f->advance(299);
        QCOMPARE(rowsWithFolders(*f), before);
        f->advance(1);
        QCOMPARE(rowsWithFolders(*f), change.next);
        f->advance(300);
        QCOMPARE(rowsWithFolders(*f), change.next);
        // The places watched after the change tell of the next one too.
        QStringList after = change.next;
        // Auto.exe is looked for in the folder the edit names, the current
        // one while it is empty.
        const QDir folder(Form1->Directory1->text().isEmpty() ? QDir::currentPath()
                                                              : f->drive('D') + QStringLiteral("/Typed"));
        const QString autoExe = folder.filePath(QStringLiteral("Auto.exe"));
        const QString autoRow = QStringLiteral("Auto.exe in ") +
                                QDir(QDir(f->root()).canonicalPath()).relativeFilePath(folder.canonicalPath());
        if (QFile::exists(autoExe)) {
            QVERIFY(QFile::remove(autoExe));
            after.removeAll(autoRow);
        } else {
            f->createFile(autoExe);
            after << autoRow;
        }
        f->advance(300);
        QCOMPARE(rowsWithFolders(*f), after);
    }

    // Modal boxes keep the ticks coming: the monitor's, and the clock's of a
    // scan started while "nothing found" is up.
    void ticksWhileAMessageBoxIsOpen()
    {
        QFile::remove(f->drive('C') + QStringLiteral("/Copy.exe"));
        Form1->N22->trigger();
        int boxes = 0;
        QStringList rowsWhileOpen;
        int positionWhileOpen = -1;
        f->dialogs.whileOpen = [&](const Shown &s) {
            if (s.kind != Shown::Message || ++boxes > 1)
                return;
            f->createOnDrive('C', QStringLiteral("Host.exe"));
            f->advance(300);
            rowsWhileOpen = shownRows(*Form1->Viruses1);
            QFile::remove(f->drive('C') + QStringLiteral("/Host.exe"));
            // A new scan from the side bar while the box is up runs on.
            Form1->myComp1->click();
            f->advance(1000);
            positionWhileOpen = Form1->VProgress->position();
        };
        Form1->Wind1->click();
        for (int t = 0; t < 10000 && f->dialogs.messages().isEmpty(); ++t)
            f->advance(1);
        QCOMPARE(f->dialogs.messages(), QStringList{NothingFound});
        QCOMPARE(rowsWhileOpen, QStringList{"1. Host.exe"});
        // 15 steps of 42 ms, then three of 100 ms.
        QCOMPARE(positionWhileOpen, 18);

        // The box closed; the scan started under it runs to its end.
        f->advance(10000);
        QCOMPARE(f->dialogs.messages(), (QStringList{NothingFound, NothingFound}));
        QCOMPARE(LogF->SLOG->entries().filter(QStringLiteral("завершено в:")).size(), 2);
    }

    // A treatment's message is up; the monitor's rounds go on under it and
    // list what is on disk by then.
    void ticksWhileATreatmentsMessageIsOpen()
    {
        f->createOnDrive('D', QStringLiteral("Host.exe"));
        Form1->N22->trigger();
        f->advance(0);
        QCOMPARE(shownRows(*Form1->Viruses1), (QStringList{"1. Copy.exe", "2. Host.exe"}));
        QStringList rowsWhileOpen;
        f->dialogs.whileOpen = [&](const Shown &s) {
            if (s.kind != Shown::Message)
                return;
            f->createOnDrive('C', QStringLiteral("Auto.exe"));
            f->advance(300);
            rowsWhileOpen = shownRows(*Form1->Viruses1);
        };
        Form1->Viruses1->setCurrentRow(0);
        Form1->DelV->click();
        QCOMPARE(f->dialogs.messages(), QStringList{"Зараженный файл: Copy.exe удален!"});
        QCOMPARE(rowsWhileOpen, (QStringList{"1. Auto.exe", "2. Host.exe"}));
        QVERIFY(!QFile::exists(f->drive('C') + QStringLiteral("/Copy.exe")));
    }

    void theMonitorLedHoldsWhileHidden()
    {
        Form1->N22->trigger();
        f->advance(550);
        QVERIFY(Form1->JvLED1->lit());
        Form1->Tray1->trigger();
        f->advance(3000);
        QVERIFY(Form1->JvLED1->lit());
        Form1->N17->trigger();
        f->advance(550);
        QVERIFY(!Form1->JvLED1->lit());
    }

    // A tick that finds what the last one found leaves the refresh step
    // asleep; one that finds something else wakes it.
    void aTickWakesTheRefreshStepOnlyForAChange()
    {
        // Each advance ends on a tick, before the refresh step's next beat.
        Form1->N22->trigger();
        f->advance(0);
        for (int tick = 0; tick < 3; ++tick) {
            f->advance(300);
            QVERIFY(Form1->OTP->sleeping());
        }
        QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});
        QVERIFY(Form1->InfoVirus->isEnabled());

        QFile::remove(f->drive('C') + QStringLiteral("/Copy.exe"));
        f->advance(300);
        QVERIFY(!Form1->OTP->sleeping());
        f->advance(20);
        QCOMPARE(shownRows(*Form1->Viruses1), QStringList());
        QVERIFY(!Form1->InfoVirus->isEnabled());

        // The user's selection is lost to a tick, which the refresh step
        // must see too.
        f->createOnDrive('D', QStringLiteral("HOST.EXE"));
        f->advance(280);
        Form1->Viruses1->setSelectedIndex(0);
        f->advance(20);
        QCOMPARE(Form1->VirusName->text(), QStringLiteral("Win32.Perlovga.a"));
        QVERIFY(Form1->OTP->sleeping());
        f->advance(280);
        QVERIFY(!Form1->OTP->sleeping());
        QCOMPARE(Form1->Viruses1->selectedIndex(), -1);
    }

    // With no scan, the monitor off and no input, the program wakes only
    // for what it animates: at most 5 times a second while shown (the area
    // LEDs together, the clock), at most once while hidden in the tray.
    void anIdleProgramSleeps()
    {
        f->advance(1000);
        QVERIFY(Form1->OTP->enabled() && Form1->OTP->sleeping());
        qint64 before = f->queue.wakeUps();
        f->advance(10000);
        const qint64 shown = f->queue.wakeUps() - before;
        QVERIFY2(shown <= 50, qPrintable(QString::number(shown)));

        Form1->Tray1->trigger();
        f->advance(1000);
        before = f->queue.wakeUps();
        f->advance(10000);
        const qint64 hidden = f->queue.wakeUps() - before;
        QVERIFY2(hidden <= 10, qPrintable(QString::number(hidden)));
        Form1->N17->trigger();

        // Input wakes the refresh step, which then shows its effect.
        f->advance(1000);
        QVERIFY(Form1->OTP->sleeping());
        QTest::keyClick(Form1, Qt::Key_Shift);
        QVERIFY(!Form1->OTP->sleeping());
        f->advance(100);
        QVERIFY(Form1->OTP->sleeping());
        // Typing a folder wakes it too; the folder page's button follows
        // the text at once, not only at the refresh step's next run.
        f->advance(100);
        QVERIFY(Form1->OTP->sleeping() && !Form1->BScan2->isEnabled());
        Form1->Directory1->setFocus();
        QTest::keyClicks(Form1->Directory1, QStringLiteral("C:\\"));
        QVERIFY(Form1->BScan2->isEnabled());
        QVERIFY(!Form1->OTP->sleeping());
        f->advance(10);
        QVERIFY(Form1->BScan2->isEnabled());
    }
};

QTEST_MAIN(MonitorTest)
#include "tst_monitor.moc"
