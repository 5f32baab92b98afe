#include "platform/files/heldoldfile.h"

#include "platform/aside.h"
#include "platform/services.h"
#include "platform/timers.h"

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Shrinks a file that has no name left from its end, one step a tick, then
// closes it and lets itself go.
class StepwiseRelease : public TimerClient {
public:
    StepwiseRelease(TimerQueue *queue, int fd, qint64 size) : TimerClient(queue), m_fd(fd), m_size(size)
    {
        arm(queue->now() + HeldOldFile::StepMs);
    }
    ~StepwiseRelease() override { ::close(m_fd); }

protected:
    bool ticksAreEvents() const override { return false; }
    int mayWait() const override { return HeldOldFile::StepMs; }
    void tick() override
    {
        m_size = std::max<qint64>(0, m_size - HeldOldFile::StepBytes);
        if (m_size == 0 || ::ftruncate(m_fd, off_t(m_size)) != 0) {
            queue()->disown(this); // closes what is left
            return;
        }
        arm(queue()->now() + HeldOldFile::StepMs);
    }

private:
    int m_fd;
    qint64 m_size;
};

} // namespace

HeldOldFile::HeldOldFile(const QByteArray &hostPath)
{
    if (hostPath.isEmpty() || !services().timers)
        return;
    // Opened for writing only to be able to shrink it once nothing names it;
    // nothing is written. Not through a link, and a special file is not
    // waited for.
    const int fd = ::open(hostPath.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= StepBytes) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

HeldOldFile::~HeldOldFile()
{
    if (m_fd < 0)
        return;
    struct stat st;
    TimerQueue *queue = services().timers;
    // Only a file that no name leads to any more may shrink: one with a
    // name left is still somebody's file.
    if (!queue || ::fstat(m_fd, &st) != 0 || st.st_nlink != 0 || st.st_size <= StepBytes) {
        ::close(m_fd);
        return;
    }
    // The queue is the UI thread's, also when the replacement ran aside.
    onUiThread([&] { queue->adopt(std::make_unique<StepwiseRelease>(queue, m_fd, qint64(st.st_size))); });
}

} // namespace platform
