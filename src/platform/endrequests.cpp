#include "platform/endrequests.h"

#include <QSocketNotifier>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef Q_OS_UNIX

namespace {

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The handler may only do what is safe inside a signal: write one byte to a
// pipe whose other end the event loop watches.
volatile sig_atomic_t s_writeEnd = -1;
struct sigaction s_previous[std::size(EndSignals)];

extern "C" void onEndSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = s_writeEnd;
    if (fd >= 0) {
        // A full pipe already holds a request; losing this byte loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

EndRequests::EndRequests(std::function<void()> onEnd, QObject *parent) : QObject(parent), m_onEnd(std::move(onEnd))
{
    Q_ASSERT(s_writeEnd < 0);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("no pipe for the end signals: %s", strerror(errno));
        return;
    }
    m_readEnd = fds[0];
    m_writeEnd = fds[1];
    s_writeEnd = m_writeEnd;
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndRequests::drain);

    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(EndSignals); ++i)
        ::sigaction(EndSignals[i], &action, &s_previous[i]);
}

EndRequests::~EndRequests()
{
    if (m_writeEnd < 0)
        return;
    for (std::size_t i = 0; i < std::size(EndSignals); ++i)
        ::sigaction(EndSignals[i], &s_previous[i], nullptr);
    s_writeEnd = -1;
    delete m_notifier;
    ::close(m_readEnd);
    ::close(m_writeEnd);
}

void EndRequests::drain()
{
    unsigned char bytes[64];
    int requests = 0;
    for (;;) {
        const ssize_t n = ::read(m_readEnd, bytes, sizeof bytes);
        if (n > 0) {
            requests += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    // However many arrived at once, the program ends once.
    if (requests > 0 && m_onEnd)
        m_onEnd();
}

#else

EndRequests::EndRequests(std::function<void()> onEnd, QObject *parent) : QObject(parent), m_onEnd(std::move(onEnd)) {}
EndRequests::~EndRequests() = default;
void EndRequests::drain() {}

#endif

} // namespace platform
