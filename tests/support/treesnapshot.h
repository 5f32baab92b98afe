#pragma once
// Everything under a folder as it stands: for each entry its type, mode,
// size, every extended attribute, the file system's own flags (append-only,
// immutable), its link target or its bytes, so that a test can tell that
// nothing but what a treatment was meant to touch changed. The walk goes
// into mounts below the folder: what is mounted there must stay too.

#include <QByteArray>
#include <QCryptographicHash>
#include <QMap>

#include <fcntl.h>
#include <ftw.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using TreeSnapshot = QMap<QByteArray, QByteArray>; // host path -> description

namespace treesnapshot {

inline char typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return 'f';
    if (S_ISDIR(mode))
        return 'd';
    if (S_ISLNK(mode))
        return 'l';
    if (S_ISFIFO(mode))
        return 'p';
    if (S_ISSOCK(mode))
        return 's';
    return 'c';
}

// Every extended attribute, by name, in the order the file system lists them.
inline QByteArray attributesOf(const char *path)
{
    char names[4096];
    const ssize_t n = ::llistxattr(path, names, sizeof names);
    QByteArray d;
    for (ssize_t at = 0; at < n;) {
        const QByteArray name(names + at);
        char value[4096];
        const ssize_t v = ::lgetxattr(path, name.constData(), value, sizeof value);
        d += " " + name + "=" + QByteArray(value, v > 0 ? v : 0).toHex();
        at += name.size() + 1;
    }
    return d;
}

// The append-only, immutable and other flags of a file or folder.
inline QByteArray flagsOf(const char *path, mode_t mode)
{
    if (!S_ISREG(mode) && !S_ISDIR(mode))
        return {};
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    const bool got = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return got ? " flags=" + QByteArray::number(flags, 16) : QByteArray();
}

// Small files by their bytes, larger ones by a digest of all of them (up to
// a bound, for a file the kernel makes up as it is read).
inline QByteArray contentOf(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return " (unreadable)";
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QByteArray head;
    QByteArray block(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    ssize_t n = 0;
    while (total < (qint64(64) << 20) && (n = ::read(fd, block.data(), size_t(block.size()))) > 0) {
        digest.addData(QByteArrayView(block.constData(), n));
        if (head.size() < 256)
            head += block.left(std::min<qsizetype>(n, 256 - head.size()));
        total += n;
    }
    ::close(fd);
    return total <= 256 ? " " + head.toHex() : " sha256=" + digest.result().toHex();
}

inline TreeSnapshot *&target()
{
    static TreeSnapshot *into = nullptr;
    return into;
}

} // namespace treesnapshot

inline TreeSnapshot snapshotOf(const QByteArray &root)
{
    TreeSnapshot snapshot;
    treesnapshot::target() = &snapshot;
    ::nftw(
        root.constData(),
        [](const char *path, const struct stat *st, int, struct FTW *) {
            using namespace treesnapshot;
            QByteArray d = QByteArray(1, typeOf(st->st_mode)) + " " + QByteArray::number(st->st_mode & 07777, 8);
            d += attributesOf(path) + flagsOf(path, st->st_mode);
            if (S_ISLNK(st->st_mode)) {
                char link[4096];
                const ssize_t n = ::readlink(path, link, sizeof link);
                d += " -> " + QByteArray(link, n > 0 ? n : 0);
            } else if (S_ISREG(st->st_mode)) {
                d += " size=" + QByteArray::number(qint64(st->st_size)) + treesnapshot::contentOf(path);
            }
            target()->insert(QByteArray(path), d);
            return 0;
        },
        16, FTW_PHYS);
    treesnapshot::target() = nullptr;
    return snapshot;
}

// The snapshot less everything at or under `path`.
inline TreeSnapshot without(TreeSnapshot snapshot, const QByteArray &path)
{
    for (auto it = snapshot.begin(); it != snapshot.end();)
        if (it.key() == path || it.key().startsWith(path + '/'))
            it = snapshot.erase(it);
        else
            ++it;
    return snapshot;
}
