#pragma once
// Everything under a folder as it stands: for each entry its kind and mode,
// DOS attribute, link target and bytes, so that a test
// can tell that nothing but what a treatment was meant to touch changed.

#include <QByteArray>
#include <QMap>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using TreeSnapshot = QMap<QByteArray, QByteArray>; // host path -> description

inline TreeSnapshot snapshotOf(const QByteArray &root)
{
    static TreeSnapshot *into = nullptr;
    TreeSnapshot snapshot;
    into = &snapshot;
    ::nftw(
        root.constData(),
        [](const char *path, const struct stat *st, int, struct FTW *) {
            QByteArray d = QByteArray::number(st->st_mode, 8);
            char attr[64];
            const ssize_t a = ::lgetxattr(path, "user.DOSATTRIB", attr, sizeof attr);
            if (a > 0)
                d += " dos=" + QByteArray(attr, a);
            if (S_ISLNK(st->st_mode)) {
                char target[4096];
                const ssize_t n = ::readlink(path, target, sizeof target);
                d += " -> " + QByteArray(target, n > 0 ? n : 0);
            } else if (S_ISREG(st->st_mode)) {
                const int fd = ::open(path, O_RDONLY | O_NOFOLLOW);
                QByteArray content(65536, Qt::Uninitialized);
                const ssize_t n = fd >= 0 ? ::read(fd, content.data(), size_t(content.size())) : -1;
                if (fd >= 0)
                    ::close(fd);
                d += " " + content.left(n > 0 ? n : 0).toHex();
            }
            into->insert(QByteArray(path), d);
            return 0;
        },
        16, FTW_PHYS);
    into = nullptr;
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
