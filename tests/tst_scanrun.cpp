// The scan run and its clock on a view of the test's own, with no window
// built: where the clock changes its pace, what the completion shows and
// writes, which stage texts the refresh step puts up, and what each scan
// command sets and probes.

#include "fixture.h"

#include "detection/detectionlist.h"
#include "platform/timestamps.h"
#include "scanning/scanclock.h"

#include <QMap>
#include <QTest>

namespace {

using View = scanning::ClockView;

// Stands in for the window behind the clock. Setters only store what they are given, getters hand
// the stored value back, and the public fields let a test set the scene beforehand and read the
// outcome afterwards. The clock owns the view through a unique_ptr, so a test looks at it through
// a reference that is valid only as long as the clock lives.
class FakeView : public View {
public:
    // -1 lies outside the positions a run passes through, so a mirror that was never set can't be
    // mistaken for one set to 0. The pace starts at 42, the value the full run is expected to
    // return to at tick 35.
    int at = 0, mirrored = -1, pace = 42;
    // A timer gets an entry only when setRunning is called for it. value() gives false both for a
    // stopped timer and for one never touched; contains() tells the two apart.
    QMap<Timer, bool> running;
    QMap<Text, QString> texts;
    // Counts the calls of setText, not the changes, so writing the same text again still shows up.
    // A text that was never set reads as 0.
    QMap<Text, int> textsSet;
    QMap<Command, bool> enabled;
    bool lampsDark = false, logButton = false, info = false, folderScan = false;
    QStringList logged;
    detection::DetectionList list;
    QString folder;

    int position() const override { return at; }
    void setPosition(int position) override { at = position; }
    void mirror(int position) override { mirrored = position; }
    void setPace(int ms) override { pace = ms; }
    void setRunning(Timer timer, bool on) override { running[timer] = on; }
    QString text(Text which) const override { return texts.value(which); }
    void setText(Text which, const QString &text) override
    {
        texts[which] = text;
        ++textsSet[which];
    }
    void enable(Command command, bool on) override { enabled[command] = on; }
    void darkenAreaLamps() override { lampsDark = true; }
    bool logButtonShown() const override { return logButton; }
    void showLogButton(bool on) override { logButton = on; }
    void log(const QString &entry) override { logged << entry; }
    detection::DetectionList &detections() override { return list; }
    int selectedRow() const override { return -1; }
    bool infoOffered() const override { return info; }
    void offerInfo(bool on) override { info = on; }
    QString folderText() const override { return folder; }
    bool folderScanOffered() const override { return folderScan; }
    void offerFolderScan(bool on) override { folderScan = on; }
    QWidget *owner() override { return nullptr; }
    void light(Lamp lamp) override { lit << lamp; }
    void showPage(Page page) override { pages << page; }
    void bringWindowBack() override { broughtBack = true; }
    QChar chosenDrive() const override { return drive; }
    bool nestedFolders() const override { return nested; }
    // Flattens the set to one entry per row, so the size of probes counts rows and not calls.
    // Nothing is searched for and the detection list stays as it was.
    void probe(scanning::PatternSet rows) override
    {
        for (const scanning::PatternRow &row : rows)
            probes << row.text.toString();
    }
    // The prefixes keep the three ways of probing apart in the one list: a bare path came through
    // probe(), the others through the folder or the drive call.
    void probeInFolder(const QString &name) override { probes << QStringLiteral("folder: ") + name; }
    void probeOnDrive(const QString &name) override { probes << QStringLiteral("drive: ") + name; }

    QList<Lamp> lit;
    QList<Page> pages;
    bool broughtBack = false, nested = false;
    // This letter is what the "drive" row expects at the end of its status text, "Сканирование D".
    QChar drive = QLatin1Char('D');
    QStringList probes;
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to get the rows
// for the test of the same name. The test then runs once for each row, with a fixture, view and
// clock of its own.
class ScanRunTest : public QObject {
    Q_OBJECT
private slots:
    void aRunToItsCompletion_data();
    void aRunToItsCompletion();
    void stageTexts_data();
    void stageTexts();
    void theScanCommands_data();
    void theScanCommands();
};

void ScanRunTest::aRunToItsCompletion_data()
{
    // The names are put on the list by the test itself, as if probes had found them. The second
    // column holds the message boxes expected by the end: one when the list is empty, none when it
    // has entries.
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("nothing found") << QStringList{} << QStringList{"Вирусов не обнаружено!"};
    QTest::newRow("two found") << QStringList{"Copy.exe", "Auto.exe"} << QStringList{};
}

// The pace changes at 15 and 35 only, and the hundredth tick completes the
// run: the mirrors keep 100 while the clock goes back to 0.
void ScanRunTest::aRunToItsCompletion()
{
    QFETCH(QStringList, found);
    QFETCH(QStringList, boxes);
    OrvexFixture f;
    // Taken once and compared with texts made at the start and at the end of the run, so the test
    // relies on the time stamp text staying the same throughout.
    const QString stamp = platform::timeStampText();
    auto owned = std::make_unique<FakeView>();
    // The reference has to be taken before the pointer is moved into the clock; afterwards owned
    // is null, while the object stays at its address.
    FakeView &view = *owned;
    // A leftover entry, so that the count of 0 after begin() proves the list was emptied.
    view.list.append(QStringLiteral("From an earlier run"));
    scanning::ScanClock clock(std::move(owned));

    // The text passed in heads the log entry only; the label gets a heading of its own, "Запущено
    // в: ".
    clock.begin(QStringLiteral("Начато в: "), true);
    QCOMPARE(view.texts.value(View::StartedAt), QStringLiteral("Запущено в: ") + stamp);
    QCOMPARE(view.logged, QStringList{QStringLiteral("Начато в: ") + stamp});
    QVERIFY(view.running.value(View::Pace) && view.list.count() == 0);
    QCOMPARE(view.enabled, (QMap<View::Command, bool>{{View::Play, true}, {View::Stop, true}, {View::Pause, true}}));
    // Must come after begin(), which would otherwise clear these names away.
    for (const QString &name : found)
        view.list.append(name);

    QMap<int, int> paceChanges;
    // Stops one short of the completion, because the hundredth tick puts the clock back to 0 and
    // position and tick number would no longer agree.
    for (int tick = 1; tick <= 99; ++tick) {
        const int before = view.pace;
        clock.tick();
        QCOMPARE(view.at, tick);
        QCOMPARE(view.mirrored, tick);
        // Only a differing value is recorded: setting the same pace again leaves no entry. From
        // 42, the map gets 100 at tick 15 and 42 again at tick 35.
        if (view.pace != before)
            paceChanges[tick] = view.pace;
    }
    QCOMPARE(paceChanges, (QMap<int, int>{{15, 100}, {35, 42}}));
    QVERIFY(!view.lampsDark && f.dialogs.messages().isEmpty());

    clock.tick();
    QCOMPARE(view.at, 0);
    QCOMPARE(view.mirrored, 100);
    QVERIFY(!view.running.value(View::Pace) && !view.running.value(View::FocusTexts));
    // Asks with contains(), since value() would be false even if the completion had stopped this
    // timer. The folder's timer must not be touched at all in this run.
    QVERIFY(!view.running.contains(View::FolderPace));
    QVERIFY(view.lampsDark && view.logButton);
    QCOMPARE(view.pace, 42);
    // Comparing the whole map also shows that no command other than these three was switched on or
    // off.
    QCOMPARE(view.enabled, (QMap<View::Command, bool>{{View::Play, false}, {View::Stop, false}, {View::Pause, false}}));
    QCOMPARE(view.texts.value(View::Status), QStringLiteral("Сканирование завершено"));
    QCOMPARE(view.texts.value(View::Focus), QStringLiteral("Сканирование дисков завершено"));
    QCOMPARE(view.texts.value(View::StartedAt), QStringLiteral("Сканирование завершено в: ") + stamp);
    // The names go into the log as one entry, each followed by a line break:
    // "Copy.exe\r\nAuto.exe\r\n" for two. With nothing found the entry is empty but is still
    // expected.
    QString listed;
    for (const QString &name : found)
        listed += name + QStringLiteral("\r\n");
    // mid(1) skips the entry begin() wrote, which was checked above.
    QCOMPARE(view.logged.mid(1), (QStringList{QStringLiteral("Обнаруженные вирусы: "), listed,
                                              QStringLiteral("Сканирование компьютера завершено в: ") + stamp}));
    QCOMPARE(f.dialogs.messages(), boxes);
}

void ScanRunTest::stageTexts_data()
{
    // A status of "Before" means the step must leave the label alone. The button starts out shown,
    // so only position 1 with an empty folder edit, which expects false, shows it being hidden;
    // the same position with a folder typed keeps it.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("logButton");
    QTest::newRow("1") << 1 << ""
                       << "Подготовка к сканированию" << false;
    QTest::newRow("2") << 2 << ""
                       << "Сканирование" << true;
    QTest::newRow("3 says nothing") << 3 << ""
                                    << "Before" << true;
    QTest::newRow("79") << 79 << ""
                        << "Обработка..." << true;
    QTest::newRow("85") << 85 << ""
                        << "Сканирование: Локальные диски" << true;
    QTest::newRow("95") << 95 << ""
                        << "Завершение сканирования" << true;
    QTest::newRow("98") << 98 << ""
                        << "Создание отчета" << true;
    QTest::newRow("a folder typed: 1") << 1 << "C:\\Work"
                                       << "Before" << true;
    QTest::newRow("a folder typed: 98") << 98 << "C:\\Work"
                                        << "Before" << true;
}

// The refresh step puts a stage text up at its position while the folder
// edit is empty, and touches the label once however often it runs there.
void ScanRunTest::stageTexts()
{
    QFETCH(int, position);
    QFETCH(QString, folder);
    QFETCH(QString, status);
    QFETCH(bool, logButton);
    OrvexFixture f;
    auto owned = std::make_unique<FakeView>();
    FakeView &view = *owned;
    view.at = position;
    view.folder = folder;
    view.logButton = true;
    // Written straight into the map, past setText, so the count for this label is still 0 when the
    // refreshing starts.
    view.texts[View::Status] = QStringLiteral("Before");
    scanning::ScanClock clock(std::move(owned));
    for (int run = 0; run < 3; ++run)
        clock.refresh();
    QCOMPARE(view.texts.value(View::Status), status);
    // Three refreshes at an unchanged position must give one write where there is a stage text and
    // none where "Before" stays.
    QCOMPARE(view.textsSet.value(View::Status), status == QLatin1String("Before") ? 0 : 1);
    QCOMPARE(view.logButton, logButton);
    // The folder page's button follows the edit.
    QCOMPARE(view.folderScan, !folder.isEmpty());
}

using Command = void (scanning::ScanClock::*)();

void ScanRunTest::theScanCommands_data()
{
    // The alias is needed because QFETCH declares a variable from the type it is given, which the
    // bare spelling of a member function pointer doesn't allow. Inside FakeView the same name
    // means the view's own Command.
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<int>("pace");
    QTest::addColumn<QString>("status");
    // The lists are compared in order, so "recent documents" must light the desktop lamp first and
    // its own second.
    QTest::addColumn<QList<View::Lamp>>("lamps");
    QTest::addColumn<QString>("firstProbe");
    QTest::addColumn<int>("probes");
    QTest::addColumn<QString>("logged");
    const QString computer = QStringLiteral("Сканирование компьютера начато в: ");
    using S = scanning::ScanClock;
    QTest::newRow("folder") << &S::scanFolder << false << 20 << "Сканирование" << QList{View::FolderLamp}
                            << "folder: Copy.exe" << 5 << computer;
    QTest::newRow("computer") << &S::scanComputer << false << 42 << "Сканирование дисков" << QList<View::Lamp>{}
                              << "C:\\Copy.exe" << 19 << computer;
    QTest::newRow("drive") << &S::scanDrive << false << 42 << "Сканирование D" << QList{View::DriveLamp}
                           << "drive: Copy.exe" << 5 << computer;
    QTest::newRow("windows") << &S::scanWindows << false << 42 << "Before" << QList<View::Lamp>{}
                             << "C:\\Windows\\System32\\Temp1.exe" << 4 << computer;
    // Starts with the same probe as "windows"; the pace of 15 against 42 and the 3 rows against 4
    // tell the two commands apart.
    QTest::newRow("critical areas") << &S::scanCriticalAreas << false << 15 << "Before" << QList<View::Lamp>{}
                                    << "C:\\Windows\\System32\\Temp1.exe" << 3 << computer;
    QTest::newRow("desktop") << &S::scanDesktop << false << 12 << "Сканирование рабочего стола"
                             << QList{View::DesktopLamp} << "C:\\Documents and Settings\\Copy.exe" << 1
                             << "Сканирование рабочего стола начато в: ";
    // Nested folders change the pace from 12 to 35 and the status text, while lamps, probe and log
    // heading stay those of the plain desktop scan.
    QTest::newRow("desktop, nested") << &S::scanDesktop << true << 35
                                     << "Сканирование рабочего стола (со всеми вложенными папками)"
                                     << QList{View::DesktopLamp} << "C:\\Documents and Settings\\Copy.exe" << 1
                                     << "Сканирование рабочего стола начато в: ";
    QTest::newRow("recent documents") << &S::scanRecentDocuments << false << 12 << "Сканирование недавних документов"
                                      << QList{View::DesktopLamp, View::RecentDocumentsLamp}
                                      << "C:\\Documents and Settings\\Recent Files\\Copy.exe" << 1
                                      << "Сканирование недавних документов: ";
    QTest::newRow("start-up") << &S::scanStartUp << false << 12 << "Сканирование автозагрузки"
                              << QList{View::StartUpLamp} << "C:\\Documents and Settings\\Copy.exe" << 1
                              << "Сканирование автозагрузки: ";
}

// Each command sets its pace and texts, lights its lamps, starts the clock
// from 0 and probes its places after the list was emptied.
void ScanRunTest::theScanCommands()
{
    QFETCH(Command, command);
    QFETCH(bool, nested);
    QFETCH(int, pace);
    QFETCH(QString, status);
    QFETCH(QList<View::Lamp>, lamps);
    QFETCH(QString, firstProbe);
    QFETCH(int, probes);
    QFETCH(QString, logged);
    OrvexFixture f;
    auto owned = std::make_unique<FakeView>();
    FakeView &view = *owned;
    view.nested = nested;
    // Any position other than 0 would do: it makes the check for 0 below prove that the command
    // reset the clock.
    view.at = 57;
    view.texts[View::Status] = QStringLiteral("Before");
    view.list.append(QStringLiteral("From an earlier run"));
    scanning::ScanClock clock(std::move(owned));
    (clock.*command)();
    QCOMPARE(view.pace, pace);
    QCOMPARE(view.texts.value(View::Status), status);
    QCOMPARE(view.lit, lamps);
    QCOMPARE(view.probes.size(), probes);
    QCOMPARE(view.probes.value(0), firstProbe);
    QCOMPARE(view.logged, QStringList{logged + platform::timeStampText()});
    // The list can be expected empty although the probes have run, because the fake's probes only
    // note names and add no detections.
    QVERIFY(view.at == 0 && view.running.value(View::Pace) && view.list.count() == 0);
    // The folder scan is the one command that must not leave Play enabled.
    QCOMPARE(view.enabled.value(View::Play), command != &scanning::ScanClock::scanFolder);
}

// Supplies main(). The moc file after it is included here because the Q_OBJECT class is declared
// in this source file and not in a header.
QTEST_MAIN(ScanRunTest)
#include "tst_scanrun.moc"
