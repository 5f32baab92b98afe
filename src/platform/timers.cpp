#include "platform/timers.h"

#include <algorithm>

namespace platform {

TimerClient::TimerClient(TimerQueue *queue) : m_queue(queue)
{
    m_queue->add(this);
}

TimerClient::~TimerClient()
{
    m_queue->remove(this);
}

void TimerClient::arm(qint64 due)
{
    m_due = due;
    m_armed = true;
    m_queue->changed();
}

void TimerClient::disarm()
{
    if (!m_armed)
        return;
    m_armed = false;
    m_queue->changed();
}

TimerQueue::TimerQueue(Mode mode, QObject *parent) : QObject(parent), m_mode(mode)
{
    m_elapsed.start();
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &TimerQueue::runDue);
}

TimerQueue::~TimerQueue() = default;

qint64 TimerQueue::now() const
{
    return m_mode == Mode::Virtual ? m_virtualNow : m_elapsed.elapsed();
}

void TimerQueue::add(TimerClient *c)
{
    c->m_order = m_nextOrder++;
    m_clients.push_back(c);
}

void TimerQueue::remove(TimerClient *c)
{
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), c), m_clients.end());
    changed();
}

TimerClient *TimerQueue::nextDue(qint64 limit) const
{
    TimerClient *best = nullptr;
    for (TimerClient *c : m_clients) {
        if (!c->m_armed || c->m_running || c->m_due > limit)
            continue;
        if (!best || c->m_due < best->m_due || (c->m_due == best->m_due && c->m_order < best->m_order))
            best = c;
    }
    return best;
}

void TimerQueue::fire(TimerClient *c)
{
    // A tick never runs inside its own handler (a handler may open a modal
    // box whose loop lets time pass).
    c->m_running = true;
    c->m_armed = false;
    struct Reset {
        TimerQueue *q;
        TimerClient *c;
        ~Reset()
        {
            // The client may have been destroyed by its own handler.
            if (std::find(q->m_clients.begin(), q->m_clients.end(), c) != q->m_clients.end())
                c->m_running = false;
        }
    } reset{this, c};
    c->tick();
}

void TimerQueue::advance(qint64 ms)
{
    advanceTo(now() + ms);
}

void TimerQueue::advanceTo(qint64 time)
{
    Q_ASSERT(m_mode == Mode::Virtual);
    while (TimerClient *c = nextDue(time)) {
        m_virtualNow = std::max(m_virtualNow, c->m_due);
        fire(c);
    }
    m_virtualNow = std::max(m_virtualNow, time);
}

void TimerQueue::runDue()
{
    const qint64 limit = now();
    // Only what was due when we woke: a tick that re-arms for "now" waits for
    // the next pass, so a busy timer cannot starve the event loop.
    std::vector<TimerClient *> due;
    while (TimerClient *c = nextDue(limit)) {
        due.push_back(c);
        c->m_running = true; // exclude from further picks in this pass
    }
    for (TimerClient *c : due)
        c->m_running = false;
    for (TimerClient *c : due) {
        if (std::find(m_clients.begin(), m_clients.end(), c) == m_clients.end())
            continue;
        if (c->m_armed && !c->m_running && c->m_due <= limit)
            fire(c);
    }
    changed();
}

void TimerQueue::changed()
{
    if (m_mode != Mode::Real)
        return;
    TimerClient *next = nextDue(std::numeric_limits<qint64>::max());
    if (!next) {
        m_wake.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, next->m_due - now());
    if (!m_wake.isActive() || m_wake.remainingTime() != wait)
        m_wake.start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

TTimer::TTimer(TimerQueue *queue, int interval, bool enabled)
    : TimerClient(queue), m_interval(interval), m_enabled(enabled)
{
}

int TTimer::period() const
{
    return std::max(m_interval, MinimumInterval);
}

void TTimer::setInterval(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    restart();
}

void TTimer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    restart();
}

void TTimer::setOnTimer(std::function<void()> handler)
{
    m_onTimer = std::move(handler);
    restart();
}

void TTimer::restart()
{
    if (m_enabled && m_interval > 0 && m_onTimer)
        arm(queue()->now() + period());
    else
        disarm();
}

void TTimer::tick()
{
    // Drift-free: the next tick is counted from when this one was due, but a
    // late tick does not make up for the ones it missed.
    const qint64 now = queue()->now();
    arm(std::max(due() + period(), now));
    if (m_onTimer) {
        auto handler = m_onTimer; // the handler may replace itself
        handler();
    }
}

} // namespace platform
