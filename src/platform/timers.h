#pragma once
// Timers of the one UI thread, all driven by one queue so that the program
// (real Qt time) and the tests (a manual virtual clock) order ticks alike:
// due time first, then the order in which the timers were created.

#include <QObject>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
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
    void arm(qint64 due);
    void disarm();
    bool armed() const { return m_armed; }
    qint64 due() const { return m_due; }

private:
    TimerQueue *m_queue;
    quint64 m_order;
    qint64 m_due = 0;
    bool m_armed = false;
    bool m_running = false;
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

private:
    friend class TimerClient;
    void add(TimerClient *c);
    void remove(TimerClient *c);
    void changed();
    TimerClient *nextDue(qint64 limit) const;
    void fire(TimerClient *c);

    Mode m_mode;
    QElapsedTimer m_elapsed;
    qint64 m_virtualNow = 0;
    quint64 m_nextOrder = 0;
    std::vector<TimerClient *> m_clients;
    QTimer m_wake;
};

// A message timer: Interval (ms), Enabled and OnTimer. Setting a property to
// the value it has changes nothing; a changed value restarts the countdown
// from that moment. Intervals under 10 ms run at 10 ms. A timer with no
// handler or a zero interval does not tick.
class TTimer : public TimerClient {
public:
    static constexpr int MinimumInterval = 10;

    explicit TTimer(TimerQueue *queue, int interval = 1000, bool enabled = true);

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    void setOnTimer(std::function<void()> handler);

    // The period the queue really uses.
    int period() const;

protected:
    void tick() override;

private:
    void restart();
    int m_interval;
    bool m_enabled;
    std::function<void()> m_onTimer;
};

} // namespace platform
