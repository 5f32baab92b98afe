// The monitor's rounds on a view of the test's own, with no window built:
// a round lists what its probe finds, and takes the last round's finds again
// without probing while nothing it read or was given has changed; and what
// each protection level sets.

#include "fixture.h"

#include "monitor/monitor.h"
#include "detection/detectionlist.h"
#include "platform/files.h"

#include <QFile>
#include <QTest>

namespace {

// The list is the view's own; the probe looks for the given patterns
// through the program's file search, so the round's watch sees what it read.
class FakeView : public monitor::MonitorView {
public:
    detection::DetectionList list;
    QStringList patterns;
    QByteArray inputs = "C:\\Folder";
    int probes = 0;

    detection::DetectionList &detections() override { return list; }
    QStringList shownRows() const override { return list.names(); }
    int selectedRow() const override { return -1; }
    QByteArray roundInputs() const override { return inputs; }
    void probeRound() override
    {
        ++probes;
        for (const QString &pattern : std::as_const(patterns)) {
            platform::TSearchRec rec;
            if (platform::FindFirst(pattern, 0, rec) == 0)
                do
                    list.append(rec.Name, platform::HostPath::fromKept(QStringLiteral("/found/") + rec.Name));
                while (platform::FindNext(rec) == 0);
            platform::FindClose(rec);
        }
    }
    void setWatching(bool) override {}
    void showIndicator(int value) override { indicator = value; }
    void setRoundPeriod(int ms) override { period = ms; }
    int scanPosition() const override { return position; }
    void setScanPace(int ms) override { pace = ms; }
    void haltScan() override { halted = true; }

    int indicator = -1, period = -1, pace = -1, position = 0;
    bool halted = false;
};

// Each find as "name at place".
QStringList finds(const detection::DetectionList &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.names().at(i) + QStringLiteral(" at ") + list.foundAt(i).keptText();
    return out;
}

} // namespace

class MonitorRoundsTest : public QObject {
    Q_OBJECT
private slots:
    void aHeldRoundListsTheLastFindsAgain();
    void whatMakesARoundProbeAgain_data();
    void whatMakesARoundProbeAgain();
    void theProtectionLevel_data();
    void theProtectionLevel();
};

// The first round proves nothing (its places were not watched yet), the
// second does; from the third on nothing is read and the list is as found.
void MonitorRoundsTest::aHeldRoundListsTheLastFindsAgain()
{
    OrvexFixture f;
    f.createOnDrive('C', QStringLiteral("Copy.exe"));
    f.createOnDrive('D', QStringLiteral("Auto.exe"));
    auto owned = std::make_unique<FakeView>();
    FakeView &view = *owned;
    view.patterns = {QStringLiteral("C:\\Copy.exe"), QStringLiteral("D:\\Auto.exe")};
    monitor::Monitor monitor(std::move(owned));
    const QStringList expected{QStringLiteral("Copy.exe at /found/Copy.exe"),
                               QStringLiteral("Auto.exe at /found/Auto.exe")};
    for (int round = 1; round <= 4; ++round) {
        monitor.runRound();
        QCOMPARE(finds(view.list), expected);
        QCOMPARE(view.probes, std::min(round, 2));
    }
}

void MonitorRoundsTest::whatMakesARoundProbeAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("shown");
    // Whether the round after it must read again to prove itself: a change
    // on disk leaves a watch to be set anew, another folder edit does not.
    QTest::addColumn<bool>("proving");
    QTest::newRow("the folder edit") << "inputs" << QStringList{"Copy.exe"} << false;
    QTest::newRow("a found file removed") << "remove" << QStringList{} << true;
    QTest::newRow("a sought file made") << "make" << QStringList{"Copy.exe", "Host.exe"} << true;
    QTest::newRow("a name beside it made") << "beside" << QStringList{"Copy.exe"} << true;
}

void MonitorRoundsTest::whatMakesARoundProbeAgain()
{
    QFETCH(QString, change);
    QFETCH(QStringList, shown);
    QFETCH(bool, proving);
    OrvexFixture f;
    const QString copy = f.createOnDrive('C', QStringLiteral("Copy.exe"));
    auto owned = std::make_unique<FakeView>();
    FakeView &view = *owned;
    view.patterns = {QStringLiteral("C:\\Copy.exe"), QStringLiteral("C:\\Host.exe")};
    monitor::Monitor monitor(std::move(owned));
    for (int round = 0; round < 3; ++round)
        monitor.runRound();
    QCOMPARE(view.probes, 2);

    if (change == QLatin1String("inputs"))
        view.inputs = "C:\\Other";
    else if (change == QLatin1String("remove"))
        QVERIFY(QFile::remove(copy));
    else if (change == QLatin1String("make"))
        f.createOnDrive('C', QStringLiteral("Host.exe"));
    else
        f.createOnDrive('C', QStringLiteral("Note.txt"));
    monitor.runRound();
    QCOMPARE(view.probes, 3);
    QCOMPARE(view.list.names(), shown);
    // Then it holds again, once a round has proved it.
    for (int round = 0; round < 2; ++round)
        monitor.runRound();
    QCOMPARE(view.probes, proving ? 4 : 3);
    QCOMPARE(view.list.names(), shown);
}

void MonitorRoundsTest::theProtectionLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("pace");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("indicator");
    QTest::addColumn<bool>("halted");
    QTest::newRow("high") << 0 << 0 << 350 << 300 << 56 << false;
    QTest::newRow("medium") << 1 << 0 << 42 << 10000 << 35 << false;
    QTest::newRow("off halts the scan") << 2 << 0 << 45 << 900000 << 0 << true;
    // Where the clock stands decides the pace last, whatever the level.
    QTest::newRow("high at 25") << 0 << 25 << 550 << 300 << 56 << false;
    QTest::newRow("off at 56") << 2 << 56 << 250 << 900000 << 0 << true;
    QTest::newRow("medium at 57") << 1 << 57 << 42 << 10000 << 35 << false;
}

void MonitorRoundsTest::theProtectionLevel()
{
    QFETCH(int, level);
    QFETCH(int, position);
    QFETCH(int, pace);
    QFETCH(int, period);
    QFETCH(int, indicator);
    QFETCH(bool, halted);
    auto owned = std::make_unique<FakeView>();
    FakeView &view = *owned;
    view.position = position;
    monitor::Monitor monitor(std::move(owned));
    monitor.applyLevel(level);
    QCOMPARE(view.pace, pace);
    QCOMPARE(view.period, period);
    QCOMPARE(view.indicator, indicator);
    QCOMPARE(view.halted, halted);
}

QTEST_MAIN(MonitorRoundsTest)
#include "tst_monitorrounds.moc"
