#pragma once
// The requests to end that reach a desktop program as signals: SIGTERM (a
// logout, `kill`), SIGHUP (its terminal closed) and SIGINT (Ctrl+C). Each is
// turned into a call on the user-interface thread, so that the program ends
// through its own end of run instead of dying with its log unwritten.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace platform {

class EndRequests : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one instance at a time. onEnd runs on the thread
    // that made the instance when requests have come (once for a burst).
    explicit EndRequests(std::function<void()> onEnd, QObject *parent = nullptr);
    // Puts back what the signals did before.
    ~EndRequests() override;
    EndRequests(const EndRequests &) = delete;
    EndRequests &operator=(const EndRequests &) = delete;

private:
    void drain();

    std::function<void()> m_onEnd;
    QSocketNotifier *m_notifier = nullptr;
    int m_readEnd = -1;
    int m_writeEnd = -1;
};

} // namespace platform
