// Byte streams and whole-file writes.

#include "platform/files/streams.h"

#include "platform/files/host.h"
#include "platform/files/paths.h"
#include "platform/services.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using detail::Bytes;

Error creationError(const QString &shown, int errorNumber)
{
    return Error(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, systemErrorText(errorNumber)));
}

// Writes all of `data` at the descriptor's position; 0 or the errno.
int writeAll(int fd, const char *data, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const qint64 chunk = std::min<qint64>(count - done, 1 << 30);
        const ssize_t n = ::write(fd, data + done, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        done += n;
    }
    return 0;
}

// Whether an entry is one the program may not write through: a link, or a
// file that has a second name somewhere else.
bool isLinkLike(const struct stat &st)
{
    return S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1);
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Where the folder takes no new file: the old file itself, rewritten. Room
// is asked for first, so that a full disk leaves the old content as it was.
void writeInPlace(const Bytes &host, const QString &shown, const QByteArray &content, int folderError)
{
    const int fd = ::open(host.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw creationError(shown, errno);
    const auto fail = [&](int error) {
        ::close(fd);
        throw creationError(shown, error);
    };
    struct stat st;
    if (::fstat(fd, &st) != 0)
        fail(errno);
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
        fail(folderError);
    if (content.size() > st.st_size && ::fallocate(fd, 0, 0, content.size()) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS)
        fail(errno);
    if (const int error = writeAll(fd, content.constData(), content.size()))
        fail(error);
    if (::ftruncate(fd, content.size()) != 0)
        fail(errno);
    if (::fsync(fd) != 0 && errno != EINVAL)
        fail(errno);
    if (::close(fd) != 0)
        throw creationError(shown, errno);
}

} // namespace

FileStream::FileStream(const QString &path, Mode mode)
{
    const detail::Resolved resolved = detail::resolve(path);
    m_hostPath = resolved.error ? path : hostText(resolved.host);
    const auto fail = [&](int errorNumber) {
        const QString text = mode == Create ? QStringLiteral("Cannot create file \"%1\". %2")
                                            : QStringLiteral("Cannot open file \"%1\". %2");
        throw Error(text.arg(resolved.shown, systemErrorText(errorNumber)));
    };
    if (resolved.error)
        fail(resolved.error);
    const Bytes &host = resolved.host;

    if (mode == OpenRead) {
        m_fd = ::open(host.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            fail(errno);
        struct stat st;
        if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode))
            fail(EISDIR);
        return;
    }

    // Writing: never through a link.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st;
        const bool there = detail::lstatHost(host, st);
        if (there && S_ISDIR(st.st_mode))
            fail(EISDIR);
        if (mode == OpenReadWrite) {
            if (there && S_ISLNK(st.st_mode))
                fail(ELOOP);
            if (there && detail::isReadOnly(st))
                fail(EACCES);
            m_fd = ::open(host.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (m_fd < 0)
                fail(errno);
            return;
        }
        if (there && isLinkLike(st)) {
            // Our own file takes the link's place.
            if (::unlink(host.constData()) != 0)
                fail(errno);
            continue;
        }
        if (there && detail::isReadOnly(st))
            fail(EACCES);
        m_fd = ::open(host.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (there ? 0 : O_EXCL), 0666);
        if (m_fd < 0) {
            if (errno == EEXIST || errno == ELOOP)
                continue; // something was put there meanwhile: look again
            fail(errno);
        }
        struct stat opened;
        if (::fstat(m_fd, &opened) != 0)
            fail(errno);
        if (isLinkLike(opened)) {
            ::close(m_fd);
            m_fd = -1;
            continue;
        }
        if (::ftruncate(m_fd, 0) != 0)
            fail(errno);
        return;
    }
    fail(EEXIST);
}

FileStream::~FileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 FileStream::read(char *buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const qint64 chunk = std::min<qint64>(count - done, 1 << 30);
        const qint64 n = ::read(m_fd, buffer + done, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void FileStream::write(const char *buffer, qint64 count)
{
    if (const int error = writeAll(m_fd, buffer, count))
        throw creationError(shownText(m_hostPath), error);
}

QByteArray FileStream::readAll()
{
    QByteArray content;
    char block[32768];
    while (true) {
        const qint64 n = read(block, sizeof block);
        if (n <= 0)
            break;
        content.append(block, n);
        if (n < qint64(sizeof block))
            break;
    }
    return content;
}

qint64 FileStream::size() const
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -1;
    return qint64(st.st_size);
}

void writeFileAtomically(const QString &path, const QByteArray &content)
{
    const detail::Resolved resolved = detail::resolve(path);
    if (resolved.error)
        throw creationError(resolved.shown, resolved.error);
    const Bytes &host = resolved.host;
    struct stat st;
    const bool there = detail::lstatHost(host, st);
    if (there && S_ISDIR(st.st_mode))
        throw creationError(resolved.shown, EISDIR);
    if (there && S_ISREG(st.st_mode) && detail::isReadOnly(st))
        throw creationError(resolved.shown, EACCES);

    // The new content goes into a file of its own beside the old one, which
    // it then replaces: the old file, or a link planted there, never the
    // file a link leads to.
    const QByteArrayView name = detail::baseName(host);
    Bytes temporary = detail::join(detail::parentOf(host),
                                   name.size() <= 200 ? "." + name.toByteArray() + ".XXXXXX" : QByteArray(".orvex.XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A folder that takes no new entry (no permission, immutable, out of
        // room for one) may still let the old file be written.
        const bool folderRefused = error == EACCES || error == EPERM || error == EROFS || error == ENOSPC
            || error == EDQUOT;
        if (folderRefused && there && S_ISREG(st.st_mode))
            return writeInPlace(host, resolved.shown, content, error);
        throw creationError(resolved.shown, error);
    }
    const auto fail = [&](int error, bool open) {
        if (open)
            ::close(fd);
        ::unlink(temporary.constData());
        throw creationError(resolved.shown, error);
    };
    const mode_t mode = there && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : newFileMode();
    if (::fchmod(fd, mode) != 0)
        fail(errno, true);
    if (const int error = writeAll(fd, content.constData(), content.size()))
        fail(error, true);
    if (::fsync(fd) != 0)
        fail(errno, true);
    if (::close(fd) != 0)
        fail(errno, false);
    if (::rename(temporary.constData(), host.constData()) != 0)
        fail(errno, false);
}

} // namespace platform
