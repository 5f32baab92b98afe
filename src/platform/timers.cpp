#include "platform/timers.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <limits>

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

qint64 TimerClient::nextBeat(qint64 anchor, qint64 period) const
{
    qint64 passedTime = m_queue->m_passedTime;
    quint64 passedOrder = m_queue->m_passedOrder;
    if (m_queue->m_mode == TimerQueue::Mode::Real) {
        passedTime = m_queue->now();
        passedOrder = m_queue->m_firing ? m_queue->m_firing->m_order : std::numeric_limits<quint64>::max();
    }
    qint64 beat = anchor;
    if (beat < passedTime)
        beat += (passedTime - beat + period - 1) / period * period;
    // At the moment the queue stands at, a timer created before the one
    // ticking has had its turn already.
    if (beat == passedTime && m_order <= passedOrder)
        beat += period;
    return beat;
}

TimerQueue::TimerQueue(Mode mode, QObject *parent) : QObject(parent), m_mode(mode)
{
    m_elapsed.start();
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &TimerQueue::runDue);
    // The user's input is an event for the pollers, whatever it reaches.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TimerQueue::~TimerQueue()
{
    // While the queue is still whole: they take themselves off it.
    std::vector<std::unique_ptr<TimerClient>> owned = std::move(m_owned);
    owned.clear();
}

void TimerQueue::adopt(std::unique_ptr<TimerClient> client)
{
    m_owned.push_back(std::move(client));
}

void TimerQueue::disown(TimerClient *client)
{
    const auto it = std::find_if(m_owned.begin(), m_owned.end(),
                                 [client](const std::unique_ptr<TimerClient> &c) { return c.get() == client; });
    if (it == m_owned.end())
        return;
    std::unique_ptr<TimerClient> gone = std::move(*it);
    m_owned.erase(it);
}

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
    if (m_firing == c)
        m_firing = nullptr;
    changed();
}

bool TimerQueue::contains(const TimerClient *c) const
{
    return std::find(m_clients.begin(), m_clients.end(), c) != m_clients.end();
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

void TimerQueue::noteEvent()
{
    // What a poller or a quiet timer does while it ticks wakes nobody.
    if (m_firingQuiet)
        return;
    for (std::size_t i = 0; i < m_clients.size(); ++i)
        m_clients[i]->eventNoted();
}

void TimerQueue::noteChange()
{
    const bool quiet = m_firingQuiet;
    m_firingQuiet = false;
    noteEvent();
    m_firingQuiet = quiet;
}

void TimerQueue::countWake(qint64 at)
{
    if (at == m_lastWakeAt)
        return;
    m_lastWakeAt = at;
    ++m_wakeUps;
}

void TimerQueue::fire(TimerClient *c)
{
    // A tick never runs inside its own handler (a handler may open a modal
    // box whose loop lets time pass), unless the handler allows it.
    const bool quiet = c->isPoller() || !c->ticksAreEvents();
    const bool wasTicking = c->m_ticking;
    struct Reset {
        TimerQueue *q;
        TimerClient *c;
        TimerClient *outer;
        bool outerQuiet;
        bool wasTicking;
        ~Reset()
        {
            // The client may have been destroyed by its own handler.
            if (q->contains(c)) {
                c->m_running = false;
                c->m_ticking = wasTicking;
            }
            q->m_firing = outer;
            q->m_firingQuiet = outerQuiet;
            q->changed();
        }
    } reset{this, c, m_firing, m_firingQuiet, wasTicking};

    c->m_running = true;
    c->m_ticking = true;
    c->m_armed = false;
    m_firing = c;
    m_firingQuiet = quiet;
    m_passedTime = now();
    m_passedOrder = c->m_order;
    if (!quiet)
        noteEvent();
    c->tick();
    // What the tick changed counts as well.
    if (!quiet && contains(c))
        noteEvent();
}

void TimerQueue::advance(qint64 ms)
{
    advanceTo(now() + ms);
}

void TimerQueue::advanceTo(qint64 time)
{
    Q_ASSERT(m_mode == Mode::Virtual);
    if (held()) {
        // The clock runs on; the ticks on the way wait, so the queue has
        // not passed them.
        m_virtualNow = std::max(m_virtualNow, time);
        return;
    }
    while (TimerClient *c = nextDue(time)) {
        m_virtualNow = std::max(m_virtualNow, c->m_due);
        countWake(m_virtualNow);
        fire(c);
    }
    m_virtualNow = std::max(m_virtualNow, time);
    m_passedTime = m_virtualNow;
    m_passedOrder = std::numeric_limits<quint64>::max();
}

void TimerQueue::release()
{
    Q_ASSERT(m_holds > 0);
    if (--m_holds == 0)
        changed(); // a wake-up that came while held did nothing
}

void TimerQueue::runDue()
{
    if (held())
        return;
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
    if (!due.empty())
        ++m_wakeUps;
    for (TimerClient *c : due) {
        if (!contains(c))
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
    qint64 deadline = std::numeric_limits<qint64>::max();
    for (const TimerClient *c : m_clients)
        if (c->m_armed && !c->m_running)
            deadline = std::min(deadline, c->m_due + CoalesceMs + c->mayWait());
    if (deadline == std::numeric_limits<qint64>::max()) {
        m_wake.stop();
        return;
    }
    // Timers due together, give or take a millisecond or two (started one
    // after the other in one handler), or a quiet timer that may wait for
    // another tick, share one wake-up.
    qint64 target = std::numeric_limits<qint64>::min();
    for (const TimerClient *c : m_clients)
        if (c->m_armed && !c->m_running && c->m_due <= deadline)
            target = std::max(target, c->m_due);
    const qint64 wait = std::max<qint64>(0, target - now());
    if (!m_wake.isActive() || m_wake.remainingTime() != wait)
        m_wake.start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

bool TimerQueue::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
        noteEvent();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TTimer

TTimer::TTimer(TimerQueue *queue, int interval, bool enabled)
    : TimerClient(queue), m_interval(interval), m_enabled(enabled)
{
}

TTimer::~TTimer()
{
    *m_alive = false;
}

int TTimer::period() const
{
    return std::max(m_interval, MinimumInterval);
}

bool TTimer::isPoller() const
{
    return m_interval > 0 && m_interval < MinimumInterval;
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
    // Turned off and on again by its own handler, which has a modal box
    // open: the desktop goes on delivering its ticks meanwhile.
    if (on && ticking())
        allowReentry();
    restart();
}

void TTimer::setOnTimer(std::function<void()> handler)
{
    m_onTimer = std::move(handler);
    restart();
}

void TTimer::restart()
{
    m_sleeping = false;
    m_stale = true;
    if (m_enabled && m_interval > 0 && m_onTimer)
        arm(queue()->now() + period());
    else
        disarm();
}

void TTimer::eventNoted()
{
    if (!isPoller())
        return;
    m_stale = true;
    if (m_sleeping) {
        m_sleeping = false;
        arm(nextBeat(m_nextBeat, period()));
    }
}

void TTimer::tick()
{
    // The next tick is counted from when this one was due; a tick so late
    // that the next is due already skips to the beat after now, as the
    // desktop holds at most one pending tick per timer.
    const qint64 now = queue()->now();
    const qint64 p = period();
    qint64 next = due() + p;
    if (next <= now)
        next += ((now - next) / p + 1) * p;
    arm(next);

    const bool followedEvent = m_stale;
    m_stale = false;
    if (m_onTimer) {
        const std::shared_ptr<bool> alive = m_alive;
        auto handler = m_onTimer; // the handler may replace itself
        handler();
        if (!*alive)
            return;
    }
    // Nothing a poller looks at has changed since its previous run, so its
    // next run would find what this one found: sleep until an event.
    if (isPoller() && !followedEvent && !m_stale && armed()) {
        m_nextBeat = due();
        m_sleeping = true;
        disarm();
    }
}

// ---------------------------------------------------------------- TThreadTimer

TThreadTimer::TThreadTimer(TimerQueue *queue, int interval, bool enabled) : TimerClient(queue), m_interval(interval)
{
    setEnabled(enabled);
}

TThreadTimer::~TThreadTimer()
{
    *m_alive = false;
}

qint64 TThreadTimer::period() const
{
    return std::max(1, m_interval);
}

bool TThreadTimer::handedOver() const
{
    return armed() && due() <= queue()->now();
}

void TThreadTimer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on) {
        m_atOnce = true;
        // Inside its own tick the thread is still waiting for that tick to
        // end; the next one follows it at once.
        if (m_onTimer && !ticking() && !armed())
            arm(queue()->now());
    } else {
        m_atOnce = false;
        if (!handedOver())
            disarm();
    }
}

void TThreadTimer::setInterval(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    if (m_enabled && armed() && !m_atOnce && !ticking() && !handedOver())
        arm(std::max(m_waitFrom + period(), queue()->now()));
}

void TThreadTimer::setOnTimer(std::function<void()> handler)
{
    m_onTimer = std::move(handler);
    if (m_enabled && m_onTimer && !armed() && !ticking()) {
        m_atOnce = true;
        arm(queue()->now());
    }
}

void TThreadTimer::tick()
{
    m_atOnce = false;
    if (m_onTimer) {
        const std::shared_ptr<bool> alive = m_alive;
        auto handler = m_onTimer;
        handler();
        if (!*alive)
            return;
    }
    // The wait for the next tick starts when this one has ended.
    m_waitFrom = queue()->now();
    if (m_enabled && m_onTimer)
        arm(m_atOnce ? m_waitFrom : m_waitFrom + period());
    m_atOnce = false;
}

} // namespace platform
