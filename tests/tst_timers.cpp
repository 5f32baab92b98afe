// The message timers' rules, in virtual time.

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/timestamps.h"
#include "platform/timers.h"

#include <QTest>
#include <memory>
#include <vector>

using platform::TimerQueue;
using platform::TThreadTimer;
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

    // A late tick does not shift the beat: the next one falls where it would
    // have, and ticks it missed are not made up one after the other.
    void aLateTickKeepsTheBeat_data()
    {
        QTest::addColumn<int>("firstHandlerTakes");
        QTest::addColumn<std::vector<qint64>>("ticks");
        QTest::newRow("on time") << 0 << std::vector<qint64>{50, 100, 150, 200};
        QTest::newRow("75 ms late") << 75 << std::vector<qint64>{50, 125, 150, 200};
        QTest::newRow("more than a period late") << 120 << std::vector<qint64>{50, 170, 200};
    }
    void aLateTickKeepsTheBeat()
    {
        QFETCH(int, firstHandlerTakes);
        QFETCH(std::vector<qint64>, ticks);
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer t(&q, 50, true);
        std::vector<qint64> at;
        t.setOnTimer([&] {
            at.push_back(q.now());
            if (at.size() == 1)
                q.advance(firstHandlerTakes);
        });
        q.advance(200);
        QCOMPARE(at, ticks);
    }

    // Held, as while a treatment's work runs aside: time passes and nothing
    // ticks. After release, at the next chance, each timer that fell due
    // ticks once, late, as after any long call: the message timer keeps its
    // beat, the thread-paced one waits its period from the end of that tick.
    void aHeldQueueTicksOnceLateAfterRelease()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer beat(&q, 50, true);
        TThreadTimer paced(&q, 300, true);
        std::vector<qint64> beats, paces;
        beat.setOnTimer([&] { beats.push_back(q.now()); });
        paced.setOnTimer([&] { paces.push_back(q.now()); });
        q.advance(60);
        q.hold();
        q.advance(400);
        QCOMPARE(q.now(), 460);
        QCOMPARE(beats, (std::vector<qint64>{50}));
        QCOMPARE(paces, (std::vector<qint64>{0}));
        q.release();
        QCOMPARE(beats.size(), 1u);
        q.advance(0);
        QCOMPARE(beats, (std::vector<qint64>{50, 460}));
        QCOMPARE(paces, (std::vector<qint64>{0, 460}));
        q.advance(400);
        QCOMPARE(beats, (std::vector<qint64>{50, 460, 500, 550, 600, 650, 700, 750, 800, 850}));
        QCOMPARE(paces, (std::vector<qint64>{0, 460, 760}));
    }

    // A handler that opens a modal box and, while it is open, has its timer
    // enabled again (a scan started from the tray while "nothing found" is
    // up) ticks inside the box; nothing else lets a tick re-enter.
    void aTimerEnabledAgainTicksInsideItsOwnModalBox_data()
    {
        QTest::addColumn<QString>("whileOpen");
        QTest::addColumn<std::vector<qint64>>("ticks");
        // The handler turns its timer off, then the box is up from 50 to 300.
        QTest::newRow("enabled again") << "enable" << std::vector<qint64>{50, 150, 200, 250, 300};
        // Never turned off: its next tick waits for the box to close.
        QTest::newRow("interval changed") << "interval" << std::vector<qint64>{50, 300};
        QTest::newRow("left alone") << "" << std::vector<qint64>{50, 300};
    }
    void aTimerEnabledAgainTicksInsideItsOwnModalBox()
    {
        QFETCH(QString, whileOpen);
        QFETCH(std::vector<qint64>, ticks);
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer t(&q, 50, true);
        int depth = 0, maxDepth = 0;
        std::vector<qint64> at;
        t.setOnTimer([&] {
            at.push_back(q.now());
            maxDepth = std::max(maxDepth, ++depth);
            if (at.size() == 1) {
                if (whileOpen == "enable")
                    t.setEnabled(false);
                q.advance(50); // the box is up
                if (whileOpen == "enable")
                    t.setEnabled(true);
                else if (whileOpen == "interval")
                    t.setInterval(20);
                q.advance(200); // still up
            }
            --depth;
        });
        q.advance(300);
        QCOMPARE(at, ticks);
        QCOMPARE(maxDepth, whileOpen == "enable" ? 2 : 1);
    }

    // Pollers: timers of less than the minimum interval.
    void aPollerSleepsAfterARunThatFollowedNoEvent()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer poller(&q, 1, true);
        Recorder r;
        r.attach(poller, "poller");
        q.advance(1000);
        // Its first run may find anything; the second found what the first
        // did, so it sleeps though still enabled.
        QCOMPARE(r.times("poller"), (std::vector<qint64>{10, 20}));
        QVERIFY(poller.enabled());
        QVERIFY(poller.sleeping());

        // An event wakes it on its own beat; it runs twice more and sleeps.
        q.advance(5);
        q.noteEvent();
        QVERIFY(!poller.sleeping());
        q.advance(1000);
        QCOMPARE(r.times("poller"), (std::vector<qint64>{10, 20, 1010, 1020}));

        // Turned off and on, it starts afresh.
        poller.setEnabled(false);
        poller.setEnabled(true);
        q.advance(100);
        QCOMPARE(r.times("poller"), (std::vector<qint64>{10, 20, 1010, 1020, 2015, 2025}));
    }

    // Whatever the events, a sleeping poller sees every change when a poller
    // that never sleeps would: the same state, at the same moment. Events
    // come from a timer created before the pollers, one created after them,
    // a handler that lets time pass with a box open, and from outside.
    void aSleepingPollerSeesWhatAnAwakeOneSees()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        int state = 0;
        TTimer before(&q, 42, true);
        TTimer poller(&q, 1, true); // sleeps between events
        TTimer awake(&q, 10, true); // same beat, never sleeps, and its
        awake.setQuiet(true);       // ticks are no events
        TTimer after(&q, 70, true);
        std::vector<std::pair<qint64, int>> seenAsleep, seenAwake;
        const auto watch = [&](std::vector<std::pair<qint64, int>> &seen) {
            return [&] {
                if (seen.empty() || seen.back().second != state)
                    seen.emplace_back(q.now(), state);
            };
        };
        poller.setOnTimer(watch(seenAsleep));
        awake.setOnTimer(watch(seenAwake));
        int beforeTicks = 0;
        before.setOnTimer([&] {
            ++state;
            if (++beforeTicks == 5) {
                q.advance(33); // a box open in the handler; time passes
                state += 100;  // changed while it is open
                q.noteEvent();
                q.advance(12);
            }
        });
        after.setOnTimer([&] { state += 10; });
        for (int i = 0; i < 40; ++i) {
            q.advance(37);
            if (i % 7 == 3) {
                state += 1000;
                q.noteEvent();
            }
        }
        QVERIFY(seenAwake.size() > 20);
        QCOMPARE(seenAsleep, seenAwake);
    }

    void quietTicksWakeNoPoller()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer poller(&q, 1, true);
        TTimer blink(&q, 300, true);
        blink.setQuiet(true);
        blink.setOnTimer([] {});
        Recorder r;
        r.attach(poller, "poller");
        q.advance(2000);
        QCOMPARE(r.times("poller"), (std::vector<qint64>{10, 20}));

        blink.setQuiet(false);
        q.advance(300); // the next tick, at 2100, is an event now
        QCOMPARE(r.times("poller"), (std::vector<qint64>{10, 20, 2110, 2120}));
    }

    // Timers due at one moment wake the program once between them.
    void timersDueTogetherShareAWakeUp()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        std::vector<std::unique_ptr<TTimer>> leds;
        for (int i = 0; i < 4; ++i) {
            leds.push_back(std::make_unique<TTimer>(&q, 300, true));
            leds.back()->setQuiet(true);
            leds.back()->setOnTimer([] {});
        }
        TTimer clock(&q, 1000, true);
        clock.setOnTimer([] {});
        const qint64 before = q.wakeUps();
        q.advance(3000);
        // 300, 600, ..., 3000 and 1000, 2000, 3000: 3000 is shared.
        QCOMPARE(q.wakeUps() - before, qint64(12));
    }

    // The thread-paced timer.
    void threadTimerTicksAtOnceThenAPeriodAfterEachTickEnds()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TThreadTimer t(&q, 300, false);
        std::vector<qint64> at;
        t.setOnTimer([&] {
            at.push_back(q.now());
            if (at.size() == 2)
                q.advance(50); // this tick takes 50 ms
        });
        q.advance(100);
        QVERIFY(at.empty());
        t.setEnabled(true);
        t.setEnabled(true); // unchanged: no second tick at once
        q.advance(0);
        QCOMPARE(at, (std::vector<qint64>{100}));
        q.advance(1000);
        QCOMPARE(at, (std::vector<qint64>{100, 400, 750, 1050}));
    }

    // Turned off and on again by its own handler, it is a timer just turned
    // on: the next tick follows the end of this one at once.
    void threadTimerTurnedOffAndOnInItsOwnTick()
    {
        TimerQueue q(TimerQueue::Mode::Virtual);
        TThreadTimer t(&q, 300, true);
        std::vector<qint64> at;
        t.setOnTimer([&] {
            at.push_back(q.now());
            if (at.size() == 1) {
                q.advance(50); // this tick takes 50 ms
                t.setEnabled(false);
                t.setEnabled(true);
                QVERIFY(t.enabled());
            }
        });
        q.advance(700);
        QCOMPARE(at, (std::vector<qint64>{0, 50, 350, 650}));
    }

    void threadTimerNewIntervalAppliesToTheWaitUnderWay_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<std::vector<qint64>>("ticks");
        // The tick at 0 ended at 0; at 100 the interval changes.
        QTest::newRow("longer") << 500 << std::vector<qint64>{0, 500, 1000};
        QTest::newRow("shorter, not yet over") << 150 << std::vector<qint64>{0, 150, 300, 450, 600, 750, 900};
        QTest::newRow("shorter, already over") << 50 << std::vector<qint64>{0, 100, 150, 200};
    }
    void threadTimerNewIntervalAppliesToTheWaitUnderWay()
    {
        QFETCH(int, interval);
        QFETCH(std::vector<qint64>, ticks);
        TimerQueue q(TimerQueue::Mode::Virtual);
        TThreadTimer t(&q, 300, true);
        std::vector<qint64> at;
        t.setOnTimer([&] { at.push_back(q.now()); });
        q.advance(100);
        t.setInterval(interval);
        q.advanceTo(ticks.back());
        QCOMPARE(at, ticks);
    }

    // Turned off while waiting, it ticks no more; a tick already handed
    // over (due, while another handler had the thread) still runs.
    void threadTimerTurnedOff_data()
    {
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<std::vector<qint64>>("ticks");
        QTest::newRow("while waiting") << false << std::vector<qint64>{0};
        QTest::newRow("with a tick handed over") << true << std::vector<qint64>{0, 300};
    }
    void threadTimerTurnedOff()
    {
        QFETCH(bool, handedOver);
        QFETCH(std::vector<qint64>, ticks);
        TimerQueue q(TimerQueue::Mode::Virtual);
        TTimer other(&q, handedOver ? 300 : 250, true); // made first: its turn comes first
        TThreadTimer t(&q, 300, true);
        std::vector<qint64> at;
        t.setOnTimer([&] { at.push_back(q.now()); });
        other.setOnTimer([&] { t.setEnabled(false); });
        q.advance(2000);
        QCOMPARE(at, ticks);
        QVERIFY(!t.enabled());
    }

    void timeStamps_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 22), QTime(14, 5, 9)) << "22.12.2026 14:05:09";
        QTest::newRow("early hour, no leading zero")
            << QDateTime(QDate(2026, 12, 22), QTime(2, 48, 48)) << "22.12.2026 2:48:48";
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

    void timeStampsInOtherLocales_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        // The date in numbers, as the clock beside it shows it; the time has
        // no time zone.
        QTest::newRow("C") << QLocale::c() << "01.01.2027 18:59:26";
        QTest::newRow("POSIX") << QLocale(QStringLiteral("POSIX")) << "01.01.2027 18:59:26";
        QTest::newRow("English (United States): its own")
            << QLocale(QLocale::English, QLocale::UnitedStates) << "1/1/27 6:59:26 PM";
        QTest::newRow("English (United Kingdom): its own")
            << QLocale(QLocale::English, QLocale::UnitedKingdom) << "01/01/2027 18:59:26";
        QTest::newRow("German: its own") << QLocale(QLocale::German, QLocale::Germany) << "01.01.27 18:59:26";
    }
    void timeStampsInOtherLocales()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        platform::services().locale = locale;
        QCOMPARE(platform::timeStampText(QDateTime(QDate(2027, 1, 1), QTime(18, 59, 26))), text);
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
