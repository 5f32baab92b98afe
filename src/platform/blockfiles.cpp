#include "platform/blockfiles.h"

#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

#ifdef _WIN32
int openNative(const QString &host, int flags)
{
    return ::_wopen(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(host).utf16()), flags | _O_BINARY,
                    _S_IREAD | _S_IWRITE);
}
int closeNative(int fd) { return ::_close(fd); }
qint64 readNative(int fd, char *buffer, qint64 count) { return ::_read(fd, buffer, unsigned(count)); }
qint64 writeNative(int fd, const char *buffer, qint64 count) { return ::_write(fd, buffer, unsigned(count)); }
int unlinkNative(const QString &host)
{
    return ::_wunlink(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(host).utf16()));
}
constexpr int kNoFollow = 0;
#else
int openNative(const QString &host, int flags)
{
    return ::open(QFile::encodeName(host).constData(), flags | O_CLOEXEC, 0666);
}
int closeNative(int fd) { return ::close(fd); }
qint64 readNative(int fd, char *buffer, qint64 count) { return ::read(fd, buffer, size_t(count)); }
qint64 writeNative(int fd, const char *buffer, qint64 count) { return ::write(fd, buffer, size_t(count)); }
int unlinkNative(const QString &host) { return ::unlink(QFile::encodeName(host).constData()); }
constexpr int kNoFollow = O_NOFOLLOW;
#endif

} // namespace

BlockReader::~BlockReader()
{
    close();
}

int BlockReader::open(const QString &path)
{
    close();
    const std::optional<QString> host = hostPathOf(path);
    if (!host || path.isEmpty())
        return ENOENT;
    if (QFileInfo(*host).isDir())
        return EISDIR;
    m_fd = openNative(*host, O_RDONLY);
    return m_fd < 0 ? errno : 0;
}

qint64 BlockReader::read(char *buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const qint64 n = readNative(m_fd, buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int BlockReader::close()
{
    if (m_fd < 0)
        return 0;
    const int result = closeNative(m_fd);
    m_fd = -1;
    return result == 0 ? 0 : errno;
}

ReplacingWriter::~ReplacingWriter()
{
    discard();
}

int ReplacingWriter::open(const QString &path)
{
    discard();
    const std::optional<QString> host = hostPathOf(path);
    if (!host)
        return ENOENT;
    const QFileInfo target(*host);
    const QFileInfo folder(target.absolutePath());
    if (folder.isSymLink())
        return ELOOP;
    if (!folder.exists())
        return ENOENT;
    if (!folder.isDir())
        return ENOTDIR;
    if (target.isDir() && !target.isSymLink())
        return EISDIR;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString part = QDir(folder.absoluteFilePath())
                                 .filePath(QStringLiteral(".%1.new-%2")
                                               .arg(target.fileName())
                                               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        m_fd = openNative(part, O_WRONLY | O_CREAT | O_EXCL | kNoFollow);
        if (m_fd >= 0) {
            m_target = *host;
            m_part = part;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int ReplacingWriter::write(const char *buffer, qint64 count)
{
    if (m_fd < 0)
        return EBADF;
    while (count > 0) {
        const qint64 n = writeNative(m_fd, buffer, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        buffer += n;
        count -= n;
    }
    return 0;
}

int ReplacingWriter::commit()
{
    if (m_fd < 0)
        return EBADF;
    const int closed = closeNative(m_fd);
    m_fd = -1;
    if (closed != 0) {
        const int error = errno;
        discard();
        return error;
    }
#ifdef _WIN32
    // The desktop's rename does not replace; a failed replace leaves both.
    if (QFileInfo::exists(m_target) && unlinkNative(m_target) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    if (::_wrename(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_part).utf16()),
                   reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(m_target).utf16()))
        != 0) {
#else
    if (::rename(QFile::encodeName(m_part).constData(), QFile::encodeName(m_target).constData()) != 0) {
#endif
        const int error = errno;
        discard();
        return error;
    }
    m_part.clear();
    m_target.clear();
    return 0;
}

void ReplacingWriter::discard()
{
    if (m_fd >= 0) {
        closeNative(m_fd);
        m_fd = -1;
    }
    if (!m_part.isEmpty())
        unlinkNative(m_part);
    m_part.clear();
    m_target.clear();
}

} // namespace platform
