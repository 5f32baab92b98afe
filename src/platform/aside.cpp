#include "platform/aside.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/timers.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// What the UI thread takes while work runs aside. Input is not among it (it
// stays queued where it came), nor are timers and the program's sockets
// (the end signals' pipe, say): only the window system's own business,
// exposes, pings and moves, and queued calls, by which the accessibility
// bridge's thread asks about the widgets (the program queues none of its
// own that could come now: nothing of it runs).
constexpr QEventLoop::ProcessEventsFlags WaitFlags = QEventLoop::ExcludeUserInputEvents |
                                                     QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers |
                                                     QEventLoop::WaitForMoreEvents;

// One piece of work under way: what the worker and the waiting UI thread
// share.
class Errand {
public:
    explicit Errand(QAbstractEventDispatcher *ui) : m_ui(ui) {}

    // Worker side.
    void finish(std::exception_ptr error)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
            m_error = std::move(error);
        }
        m_ui->wakeUp();
    }
    void handOver(const std::function<void()> &call)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_call = &call;
        m_ui->wakeUp();
        m_answered.wait(lock, [this] { return m_call == nullptr; });
        if (std::exception_ptr error = std::exchange(m_callError, nullptr))
            std::rethrow_exception(error);
    }

    // UI side: the call handed over, if any, and whether the work is done.
    std::pair<const std::function<void()> *, bool> state()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return {m_call, m_finished};
    }
    void answer(std::exception_ptr error)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_call = nullptr;
            m_callError = std::move(error);
        }
        m_answered.notify_one();
    }
    std::exception_ptr error() const { return m_error; }

private:
    QAbstractEventDispatcher *m_ui;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    const std::function<void()> *m_call = nullptr;
    std::exception_ptr m_callError;
    bool m_finished = false;
    std::exception_ptr m_error;
};

// The worker's own errand; null on every other thread.
thread_local Errand *t_errand = nullptr;

// On the UI thread: the holds in force (more than one only for a box's
// work inside the box of another's), and the handlers asked for meanwhile.
int g_holds = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> g_after;

void runHandlersAsked()
{
    for (auto &[context, call] : std::exchange(g_after, {}))
        if (context)
            QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
}

// A progress window made and kept up on the UI thread for the work.
class HandedProgress : public ProgressWindow {
public:
    explicit HandedProgress(std::unique_ptr<ProgressWindow> inner) : m_inner(std::move(inner)) {}
    ~HandedProgress() override
    {
        try {
            onUiThread([this] { m_inner.reset(); });
        } catch (...) {
            m_inner.reset();
        }
    }
    HandedProgress(const HandedProgress &) = delete;
    HandedProgress &operator=(const HandedProgress &) = delete;

    void update(const QString &label, int permille) override
    {
        onUiThread([&] { m_inner->update(label, permille); });
    }
    bool cancelled() const override
    {
        bool cancelled = false;
        onUiThread([&] { cancelled = m_inner->cancelled(); });
        return cancelled;
    }

private:
    std::unique_ptr<ProgressWindow> m_inner;
};

// The dialogs as the work sees them: each one shown on the UI thread by the
// dialogs the program had installed, while the work waits for it.
class HandedDialogs : public Dialogs {
public:
    explicit HandedDialogs(Dialogs *inner) : m_inner(inner) {}

    void showMessage(QWidget *owner, const QString &text) override
    {
        onUiThread([&] { m_inner->showMessage(owner, text); });
    }
    void showError(QWidget *owner, const QString &text) override
    {
        onUiThread([&] { m_inner->showError(owner, text); });
    }
    std::optional<QString> browseFolder(QWidget *owner, const QString &title) override
    {
        std::optional<QString> chosen;
        onUiThread([&] { chosen = m_inner->browseFolder(owner, title); });
        return chosen;
    }
    std::optional<ChosenFile> saveFile(QWidget *owner, const SaveFileRequest &request) override
    {
        std::optional<ChosenFile> chosen;
        onUiThread([&] { chosen = m_inner->saveFile(owner, request); });
        return chosen;
    }
    void showModal(QDialog *window) override
    {
        onUiThread([&] { m_inner->showModal(window); });
    }
    void showModal(QDialog *window, QWidget *owner) override
    {
        onUiThread([&] { m_inner->showModal(window, owner); });
    }
    std::unique_ptr<ProgressWindow> openProgress(QWidget *owner, const QString &title) override
    {
        std::unique_ptr<ProgressWindow> window;
        onUiThread([&] { window = m_inner->openProgress(owner, title); });
        return std::make_unique<HandedProgress>(std::move(window));
    }

private:
    Dialogs *m_inner;
};

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::NativeGesture:
    // The close box and minimising: the user's doing, and handlers of the
    // program follow them.
    case QEvent::Close:
    case QEvent::WindowStateChange:
        return true;
    default:
        return false;
    }
}

// The UI thread's side while the work runs: the timers held, the dialogs
// handed over, and what the window system's own queues do not keep back
// (input sent to a widget directly, a socket's news) kept here until after.
class Hold : public QObject {
public:
    explicit Hold(Dialogs *inner) : m_inner(inner), m_handed(inner) {}

    void on()
    {
        if (m_inner)
            services().dialogs = &m_handed;
        m_queue = services().timers;
        if (m_queue)
            m_queue->hold();
        QCoreApplication::instance()->installEventFilter(this);
        ++g_holds;
    }

    void off()
    {
        --g_holds;
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_queue)
            m_queue->release();
        if (m_inner)
            services().dialogs = m_inner;
        for (const QPointer<QSocketNotifier> &notifier : std::exchange(m_notifiers, {}))
            if (notifier)
                notifier->setEnabled(true);
        // Taken after the work, in the order they came, as the window
        // system's own input is.
        for (auto &[receiver, event] : std::exchange(m_input, {}))
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
        if (g_holds == 0)
            runHandlersAsked();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::SockAct) {
            // Its news stays in the socket and is read once the work is done.
            if (auto *notifier = qobject_cast<QSocketNotifier *>(watched)) {
                notifier->setEnabled(false);
                m_notifiers.emplace_back(notifier);
                return true;
            }
        }
        // The window system's (and a test's), not what the program sends
        // its own widgets.
        if (!event->spontaneous() || !isInput(event->type()))
            return false;
        m_input.emplace_back(watched, event->clone());
        return true;
    }

private:
    Dialogs *m_inner;
    HandedDialogs m_handed;
    TimerQueue *m_queue = nullptr;
    std::vector<QPointer<QSocketNotifier>> m_notifiers;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_input;
};

// The UI thread's wait: window business, and the calls the work hands over,
// each run with the hold lifted, until the work is done.
void waitFor(Errand &errand, Hold &hold)
{
    for (;;) {
        QCoreApplication::processEvents(WaitFlags);
        const auto [call, finished] = errand.state();
        if (call) {
            hold.off();
            std::exception_ptr error;
            try {
                (*call)();
            } catch (...) {
                error = std::current_exception();
            }
            hold.on();
            errand.answer(std::move(error));
        } else if (finished) {
            return;
        }
    }
}

bool onUi()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void runAside(const std::function<void()> &work)
{
    QAbstractEventDispatcher *ui = onUi() ? QAbstractEventDispatcher::instance() : nullptr;
    if (!ui || t_errand) {
        work();
        return;
    }
    Errand errand(ui);
    Hold hold(services().dialogs);
    hold.on();
    std::thread worker;
    try {
        worker = std::thread([&errand, &work] {
            t_errand = &errand;
            std::exception_ptr error;
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            t_errand = nullptr;
            errand.finish(std::move(error));
        });
    } catch (const std::system_error &) {
        // No thread to be had: the work is done here, the window waiting.
        hold.off();
        work();
        return;
    }
    waitFor(errand, hold);
    worker.join();
    hold.off();
    if (std::exception_ptr error = errand.error())
        std::rethrow_exception(error);
}

bool waitingForWork()
{
    return g_holds > 0 && !t_errand && onUi();
}

void afterWork(QObject *context, std::function<void()> call)
{
    g_after.emplace_back(context ? context : QCoreApplication::instance(), std::move(call));
}

void onUiThread(const std::function<void()> &call)
{
    if (Errand *errand = t_errand)
        errand->handOver(call);
    else
        call();
}

} // namespace platform
