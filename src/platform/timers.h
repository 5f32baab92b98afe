#pragma once
// Timers of the one UI thread, all driven by one queue so that the program
// (real Qt time) and the tests (a manual virtual clock) order ticks alike:
// due time first, then the order in which the timers were created.
//
// Pollers, the timers that run "as often as the platform allows", only
// react to state that changes on an event: a tick of another timer, the
// user's input, a change of a list or of a text they watch. So the queue
// lets a poller sleep after a run that followed no event and wakes it, on
// its own beat, at the next one. An idle program then wakes only for what
// it visibly animates.

#include <QObject>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class TimerQueue;

// A participant of the queue. The queue only knows when it is due; what a
// tick does and when the next one falls is the participant's business.
class TimerClient {
public:
    explicit TimerClient(TimerQueue *queue);
    virtual ~TimerClient();
    TimerClient(const TimerClient &) = delete;
    TimerClient &operator=(const TimerClient &) = delete;

    TimerQueue *queue() const { return m_queue; }

protected:
    friend class TimerQueue;
    // Called by the queue when due; the client re-arms or disarms itself.
    virtual void tick() = 0;
    // A poller's own runs are no events for the other pollers.
    virtual bool isPoller() const { return false; }
    // False for a quiet timer: its ticks change nothing pollers watch.
    virtual bool ticksAreEvents() const { return true; }
    // How late, in real time, a tick may run to share another one's
    // wake-up instead of waking the program by itself.
    virtual int mayWait() const { return 0; }
    // Something that pollers look at may have changed.
    virtual void eventNoted() {}

    void arm(qint64 due);
    void disarm();
    bool armed() const { return m_armed; }
    qint64 due() const { return m_due; }
    // Inside its own tick: lets the timer tick again before that tick ends
    // (its handler opened a modal box and something enabled it anew).
    void allowReentry() { m_running = false; }
    bool ticking() const { return m_ticking; }
    // The first of anchor, anchor + period, anchor + 2 period, ... that the
    // queue has not passed yet: where a timer that had never slept would
    // tick next.
    qint64 nextBeat(qint64 anchor, qint64 period) const;

private:
    TimerQueue *m_queue;
    quint64 m_order;
    qint64 m_due = 0;
    bool m_armed = false;
    bool m_running = false; // blocked from ticking again meanwhile
    bool m_ticking = false; // its tick is on the stack
};

class TimerQueue : public QObject {
    Q_OBJECT
public:
    enum class Mode { Real, Virtual };
    explicit TimerQueue(Mode mode, QObject *parent = nullptr);
    ~TimerQueue() override;

    Mode mode() const { return m_mode; }
    // Milliseconds since the queue was made.
    qint64 now() const;

    // Virtual mode: let time pass, running every tick that falls due on the
    // way, in order. May be called from inside a tick (a modal box open in a
    // handler lets time pass too).
    void advance(qint64 ms);
    void advanceTo(qint64 time);

    // Real mode: run what is due now (the Qt timer calls this).
    void runDue();

    // While held (the program is busy with work that must look like one
    // long call), nothing ticks: time goes on, and what falls due meanwhile
    // runs at the first chance after release, each timer once, as after any
    // long call. Holds nest.
    void hold() { ++m_holds; }
    void release();
    bool held() const { return m_holds > 0; }

    // Wakes the sleeping pollers: something they look at may have changed.
    // The user's input is noticed by the queue itself; handlers, lists and
    // edits that pollers watch call this.
    void noteEvent();
    // The same from inside the tick of a quiet timer, whose ticks wake no
    // poller by themselves: this one did change what pollers look at.
    void noteChange();

    // Keeps a participant that belongs to no window, until it lets itself go
    // (disown, also from inside its own tick, after which it must return at
    // once) or the queue ends.
    void adopt(std::unique_ptr<TimerClient> client);
    void disown(TimerClient *client);

    // How often the program had to wake up for its timers: in virtual time
    // the number of distinct moments at which something ticked, in real
    // time the number of times the queue woke.
    qint64 wakeUps() const { return m_wakeUps; }

    // In real time a tick may run this much late, and a quiet timer may
    // wait longer if it says so, to share a wake-up: the
    // queue wakes at the latest due time that keeps every tick within what
    // it may wait. Timers started one after the other in one handler thus
    // wake the program once.
    static constexpr int CoalesceMs = 2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TimerClient;
    void add(TimerClient *c);
    void remove(TimerClient *c);
    bool contains(const TimerClient *c) const;
    void changed();
    TimerClient *nextDue(qint64 limit) const;
    void fire(TimerClient *c);
    void countWake(qint64 at);

    Mode m_mode;
    QElapsedTimer m_elapsed;
    qint64 m_virtualNow = 0;
    quint64 m_nextOrder = 0;
    std::vector<TimerClient *> m_clients;
    std::vector<std::unique_ptr<TimerClient>> m_owned;
    QTimer m_wake;
    // The innermost tick on the stack; null outside ticks.
    TimerClient *m_firing = nullptr;
    bool m_firingQuiet = false; // it is a poller or a quiet timer
    // How far the queue has got: every tick due before this moment, and at
    // this moment every tick of a timer created up to this order, has run.
    qint64 m_passedTime = 0;
    quint64 m_passedOrder = ~quint64(0);
    qint64 m_wakeUps = 0;
    qint64 m_lastWakeAt = -1;
    int m_holds = 0;
};

// A message timer: Interval (ms), Enabled and OnTimer. Setting a property to
// the value it has changes nothing; a changed value restarts the countdown
// from that moment. Intervals under 10 ms run at 10 ms, and such a timer is
// a poller. A timer with no handler or a zero interval does not tick. A late
// tick does not shift the beat, and ticks it missed are not made up.
class TTimer : public TimerClient {
public:
    static constexpr int MinimumInterval = 10;

    explicit TTimer(TimerQueue *queue, int interval = 1000, bool enabled = true);
    ~TTimer() override;

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    void setOnTimer(std::function<void()> handler);
    // For a timer whose ticks change nothing that pollers watch (it animates
    // its own widget, or watches the desktop): its ticks wake no poller, and
    // in real time they may run up to mayWaitMs late to share another
    // timer's wake-up.
    void setQuiet(bool on, int mayWaitMs = 0)
    {
        m_quiet = on;
        m_mayWait = on ? mayWaitMs : 0;
    }

    // The period the queue really uses.
    int period() const;
    // A poller between events: enabled, but not woken by the queue.
    bool sleeping() const { return m_sleeping; }

protected:
    void tick() override;
    bool isPoller() const override;
    bool ticksAreEvents() const override { return !m_quiet; }
    int mayWait() const override { return m_mayWait; }
    void eventNoted() override;

private:
    void restart();
    int m_interval;
    bool m_enabled;
    bool m_quiet = false;
    int m_mayWait = 0;
    bool m_stale = true; // an event came since its last run began
    bool m_sleeping = false;
    qint64 m_nextBeat = 0; // while sleeping
    std::function<void()> m_onTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A timer paced by a thread of its own that only waits: when turned on its
// first tick comes at once, and then each time the interval has passed since
// the end of the previous tick, so a tick never overlaps the next one. A new
// interval applies to the wait under way. A tick already handed over (due,
// waiting for the UI thread) still runs after the timer is turned off. The
// queue stands in for the thread, in real and in virtual time alike.
class TThreadTimer : public TimerClient {
public:
    explicit TThreadTimer(TimerQueue *queue, int interval = 1000, bool enabled = false);
    ~TThreadTimer() override;

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    void setOnTimer(std::function<void()> handler);
    // For a timer whose handler says itself when its tick changed what
    // pollers watch (TimerQueue::noteChange): its ticks wake no poller.
    void setQuiet(bool on) { m_quiet = on; }

protected:
    void tick() override;
    bool ticksAreEvents() const override { return !m_quiet; }

private:
    qint64 period() const;
    bool handedOver() const;
    int m_interval;
    bool m_enabled = false;
    bool m_atOnce = false; // turned on: the next tick needs no wait
    bool m_quiet = false;
    qint64 m_waitFrom = 0; // the end of the previous tick
    std::function<void()> m_onTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
