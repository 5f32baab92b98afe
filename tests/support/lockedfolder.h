#pragma once
// Makes a folder refuse changes to its entries for as long as this lives:
// no write permission, and, for a process that permissions do not stop
// (root), the file system's immutable flag as well.

#include "fileflags.h"

#include <QFile>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

class LockedFolder {
public:
    explicit LockedFolder(const QString &path) : m_path(QFile::encodeName(path))
    {
        ::chmod(m_path.constData(), 0555);
        if (::geteuid() == 0)
            m_immutable = setFileFlag(m_path, FS_IMMUTABLE_FL, true);
        // Whether it holds: try to make an entry in it.
        const QByteArray probe = m_path + "/.lock-probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        m_error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
        }
    }
    ~LockedFolder()
    {
        if (m_immutable)
            setFileFlag(m_path, FS_IMMUTABLE_FL, false);
        ::chmod(m_path.constData(), 0755);
    }
    LockedFolder(const LockedFolder &) = delete;
    LockedFolder &operator=(const LockedFolder &) = delete;

    // False when the folder could not be locked here: skip the test then.
    bool locked() const { return m_error != 0; }
    // What creating an entry in it gives.
    int error() const { return m_error; }

private:
    QByteArray m_path;
    bool m_immutable = false;
    int m_error = 0;
};
