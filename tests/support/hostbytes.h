#pragma once
// Files and folders named by their exact host bytes, for names that no text
// could hold (bytes that are not UTF-8), which Qt's own file classes would
// spell otherwise.

#include <QByteArray>

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

// The bytes of a file (up to 64 KiB), "<missing>" when it cannot be opened.
inline QByteArray readBytes(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    QByteArray content(65536, Qt::Uninitialized);
    const ssize_t n = ::read(fd, content.data(), size_t(content.size()));
    ::close(fd);
    return n < 0 ? QByteArray("<unreadable>") : content.left(n);
}

inline bool writeBytes(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && ok;
}

// Removes a tree, links as links.
inline void removeTree(const QByteArray &path)
{
    ::nftw(
        path.constData(), [](const char *entry, const struct stat *, int, struct FTW *) { return ::remove(entry); }, 16,
        FTW_DEPTH | FTW_PHYS);
}
