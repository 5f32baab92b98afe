// The message timers' rules, in virtual time.

#include "platform/services.h"
#include "platform/timers.h"

#include <QTest>
#include <vector>

using platform::TimerQueue;
using platform::TTimer;

class TimersTest : public QObject {
    Q_OBJECT

    struct Recorder {
        std::vector<std::pair<QString, qint64>> ticks;
        void attach(TTimer &t, const QString &name)
        {
            t.setOnTimer([this, &t, name] { ticks.emplace_back(name, t.queue()->now()); });
        }
        std::vector<qint64> times(const QString &name) const
        {
            std::vector<qint64> out;
            for (const auto &[n, at] : ticks)
                if (n == name)
                    out.push_back(at);
            return out;
        }
    };

private slots:
    void ticksAtItsInterval()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer t(&q, 42, true);
        Recorder r;
        r.attach(t, "t");
        q.advance(130);
        QCOMPARE(r.times("t"), (std::vector<qint64>{42, 84, 126}));
    }

    void disabledOrUnhandledDoesNotTick()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer off(&q, 10, false);
        TTimer zero(&q, 0, true);
        TTimer bare(&q, 10, true); // no handler
        Recorder r;
        r.attach(off, "off");
        r.attach(zero, "zero");
        q.advance(100);
        QVERIFY(r.ticks.empty());
    }

    void shortIntervalsRunAtTheMinimum_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<qint64>("firstTick");
        QTest::newRow("1 ms") << 1 << qint64(10);
        QTest::newRow("9 ms") << 9 << qint64(10);
        QTest::newRow("10 ms") << 10 << qint64(10);
        QTest::newRow("12 ms") << 12 << qint64(12);
    }
    void shortIntervalsRunAtTheMinimum()
    {
        QFETCH(int, interval);
        QFETCH(qint64, firstTick);
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer t(&q, interval, true);
        Recorder r;
        r.attach(t, "t");
        q.advance(firstTick * 2);
        QCOMPARE(r.times("t"), (std::vector<qint64>{firstTick, firstTick * 2}));
    }

    void unchangedValuesDoNotRestart()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer t(&q, 100, true);
        Recorder r;
        r.attach(t, "t");
        q.advance(60);
        t.setInterval(100);
        t.setEnabled(true);
        q.advance(40);
        QCOMPARE(r.times("t"), (std::vector<qint64>{100}));
    }

    void changedValuesRestartTheCountdown()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer t(&q, 100, true);
        Recorder r;
        r.attach(t, "t");
        q.advance(60);
        t.setInterval(50); // counted from 60
        q.advance(60);
        QCOMPARE(r.times("t"), (std::vector<qint64>{110}));
        t.setEnabled(false);
        q.advance(5);
        t.setEnabled(true); // counted from 125
        q.advance(60);
        QCOMPARE(r.times("t"), (std::vector<qint64>{110, 175}));
    }

    void aHandlerChangingItsOwnIntervalCountsFromThatTick()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer t(&q, 20, true);
        std::vector<qint64> at;
        t.setOnTimer([&] {
            at.push_back(q.now());
            if (at.size() == 2)
                t.setInterval(100);
        });
        q.advance(240);
        QCOMPARE(at, (std::vector<qint64>{20, 40, 140, 240}));
    }

    void dueTimeFirstThenCreationOrder()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer slow(&q, 20, true);
        TTimer fast(&q, 10, true);
        TTimer other(&q, 20, true);
        Recorder r;
        r.attach(other, "other");
        r.attach(fast, "fast");
        r.attach(slow, "slow");
        q.advance(20);
        QStringList order;
        for (const auto &[name, at] : r.ticks)
            order << QStringLiteral("%1@%2").arg(name).arg(at);
        QCOMPARE(order, QStringList({"fast@10", "slow@20", "fast@20", "other@20"}));
    }

    void ticksRunDuringTimeLetPassInsideAHandlerButNeverInsideTheirOwn()
    {
        // A handler that opens a modal box lets time pass; other timers tick
        // meanwhile, its own timer does not re-enter it.
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer modal(&q, 50, true);
        TTimer poller(&q, 10, true);
        int depth = 0, maxDepth = 0, modalTicks = 0, pollerTicks = 0;
        modal.setOnTimer([&] {
            ++modalTicks;
            maxDepth = std::max(maxDepth, ++depth);
            if (modalTicks == 1)
                q.advance(200); // the box stays open for 200 ms
            --depth;
        });
        poller.setOnTimer([&] { ++pollerTicks; });
        q.advance(50);
        QCOMPARE(maxDepth, 1);
        QCOMPARE(pollerTicks, 25); // 10..250
        QCOMPARE(q.now(), qint64(250));
        q.advance(50);
        QVERIFY(modalTicks >= 2);
    }

    void aTimerDestroyedByAHandlerIsForgotten()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        auto doomed = std::make_unique<TTimer>(&q, 10, true);
        TTimer killer(&q, 15, true);
        int ticks = 0;
        doomed->setOnTimer([&] { ++ticks; });
        killer.setOnTimer([&] { doomed.reset(); });
        q.advance(100);
        QCOMPARE(ticks, 1);
    }

    void timeStamps_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 22), QTime(14, 5, 9)) << "22.12.2026 14:05:09";
        QTest::newRow("early hour, no leading zero") << QDateTime(QDate(2026, 12, 22), QTime(2, 48, 48))
                                                     << "22.12.2026 2:48:48";
        QTest::newRow("exactly midnight: date only") << QDateTime(QDate(2026, 1, 5), QTime(0, 0)) << "05.01.2026";
        QTest::newRow("a second past midnight") << QDateTime(QDate(2026, 1, 5), QTime(0, 0, 1)) << "05.01.2026 0:00:01";
    }
    void timeStamps()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        platform::services().locale = QLocale(QLocale::Russian, QLocale::Russia);
        QCOMPARE(platform::timeStampText(moment), text);
    }

    void timeStampsCarryNoTimeZoneInOtherLocales()
    {
        platform::services().locale = QLocale(QLocale::English, QLocale::UnitedStates);
        const QString text = platform::timeStampText(QDateTime(QDate(2026, 12, 22), QTime(14, 5, 9)));
        QVERIFY2(text.endsWith(QLatin1String("2:05:09 PM")), qPrintable(text));
    }

    void errorBoxTextEndsInAFullStop()
    {
        QCOMPARE(platform::errorBoxText("Cannot open file \"x\". No such file or directory"),
                 QString("Cannot open file \"x\". No such file or directory."));
        QCOMPARE(platform::errorBoxText("Invalid stream format."), QString("Invalid stream format."));
    }
};

QTEST_GUILESS_MAIN(TimersTest)
#include "tst_timers.moc"
