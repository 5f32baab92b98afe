// Exact host paths and folder handles.

#include "platform/files/handles.h"

#include "platform/files/attributes.h"
#include "platform/files/host.h"
#include "platform/files/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

using detail::Bytes;

bool haveProc()
{
    // Asked once and kept for the life of the process, so all handles agree on whether paths
    // through /proc can be used.
    static const bool have = ::access("/proc/self/fd", X_OK) == 0;
    return have;
}

// A name of the handle's folder as a path that goes through the handle
// itself, so that what the folder's path names meanwhile does not matter.
Bytes throughHandle(int fd, const HostPath &folder, QByteArrayView name)
{
    // With descriptor 7 and the name "a.txt" this gives "/proc/self/fd/7/a.txt", which the kernel
    // resolves from the open folder even after that folder was renamed.
    if (haveProc())
        return "/proc/self/fd/" + Bytes::number(fd) + '/' + name.toByteArray();
    return detail::join(folder.bytes(), name);
}

// A link is described itself, not its target. On failure errno is left set, and deleteFile returns
// it.
bool statAt(int fd, QByteArrayView name, struct stat &st)
{
    return ::fstatat(fd, name.toByteArray().constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

EntryKind kindOfStat(const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return EntryKind::File;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    if (S_ISLNK(st.st_mode))
        return EntryKind::Link;
    return EntryKind::Special;
}

// A path of the mount table, which writes a blank, a tab, a line break and
// a backslash as a backslash and three octal digits.
Bytes unescaped(const Bytes &field)
{
    Bytes out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto octal = [&](qsizetype at) {
            return at < field.size() && field.at(at) >= '0' && field.at(at) <= '7';
        };
        if (field.at(i) == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += char((field.at(i + 1) - '0') * 64 + (field.at(i + 2) - '0') * 8 + (field.at(i + 3) - '0'));
            i += 3;
        } else {
            out += field.at(i);
        }
    }
    return out;
}

// Where a mount starts, as the mount table of this process lists them:
// for kernels that cannot tell the mount of a file by itself.
bool listedAsMountPoint(const Bytes &path)
{
    // The table has no size to go by: read until it ends.
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Bytes table;
    char block[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, block, sizeof block)) > 0)
        table.append(block, n);
    ::close(fd);
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 5 && unescaped(fields.at(4)) == path)
            return true;
    }
    return false;
}

// The path a descriptor stands for, through /proc; empty when unknown.
Bytes pathOfDescriptor(int fd)
{
    QByteArray real(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(("/proc/self/fd/" + Bytes::number(fd)).constData(), real.data(), size_t(real.size()));
    return n > 0 ? real.left(n) : Bytes();
}

std::optional<QByteArray> rawDosAttrib(const Bytes &inode)
{
    char buffer[256];
    const ssize_t length = ::getxattr(inode.constData(), detail::kDosAttribName, buffer, sizeof buffer);
    if (length < 0)
        return std::nullopt;
    return QByteArray(buffer, length);
}

} // namespace

namespace detail {

bool onPseudoFileSystem(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case 0x62656570: // configfs
    case SECURITYFS_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace detail

// Drops trailing slashes, so "/a/b//" becomes "/a/b" while "/" stays whole. ownFolderError and
// FolderHandle::open compare paths byte by byte and depend on this single form.
HostPath HostPath::fromBytes(QByteArray bytes)
{
    HostPath path;
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    path.m_bytes = std::move(bytes);
    return path;
}

HostPath HostPath::fromKept(QStringView keptText)
{
    return fromBytes(hostBytes(keptText));
}

QByteArray HostPath::name() const
{
    return detail::baseName(m_bytes).toByteArray();
}

HostPath HostPath::parent() const
{
    return fromBytes(detail::parentOf(m_bytes));
}

HostPath HostPath::child(QByteArrayView name) const
{
    // Under no place is no place, never the root of the host.
    if (isEmpty())
        return {};
    return fromBytes(detail::join(m_bytes, name));
}

QString HostPath::keptText() const
{
    return hostText(m_bytes);
}

QString HostPath::windowsText() const
{
    return shownText(windowsPathOf(keptText()));
}

HostPath programFolderPath()
{
    return HostPath::fromKept(programFolder());
}

HostPath currentFolderPath()
{
    return HostPath::fromKept(currentFolder());
}

EntryKind entryKindOf(const HostPath &path)
{
    struct stat st;
    // Every lstat failure counts as Missing, a folder that may not be searched included.
    if (path.isEmpty() || ::lstat(path.c_str(), &st) != 0)
        return EntryKind::Missing;
    return kindOfStat(st);
}

namespace {

int ownFolderErrno(const HostPath &folder)
{
    if (folder.isEmpty())
        return ENOENT;
    HostPath base;
    for (const HostPath &candidate : {programFolderPath(), currentFolderPath()}) {
        const QByteArray &bytes = candidate.bytes();
        const bool holds = folder == candidate || bytes == "/" || folder.bytes().startsWith(bytes + '/');
        if (!candidate.isEmpty() && holds && bytes.size() > base.bytes().size())
            base = candidate;
    }
    if (folder == base) {
        // The place itself may be reached through links like any other.
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0)
            return errno;
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    }
    // From the place down, each level in turn: the first one that is not a
    // real folder is the answer.
    std::vector<HostPath> levels{folder};
    if (!base.isEmpty())
        for (HostPath up = folder.parent(); up.bytes().size() > base.bytes().size(); up = up.parent())
            levels.push_back(up);
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        struct stat st;
        if (::lstat(level->c_str(), &st) != 0)
            return errno;
        if (S_ISLNK(st.st_mode))
            return ELOOP;
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
    }
    return 0;
}

} // namespace

FileError ownFolderError(const HostPath &folder)
{
    return FileError(ownFolderErrno(folder));
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderHandle::FolderHandle(FolderHandle &&other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)), m_mount(other.m_mount)
{
    other.m_fd = -1;
}

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_mount = other.m_mount;
        other.m_fd = -1;
    }
    return *this;
}

FileError FolderHandle::open(const HostPath &path)
{
    *this = FolderHandle();
    if (path.isEmpty())
        return FileError(ENOENT);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return FileError::fromErrno();
    m_fd = fd;
    m_path = path;
    // Where the folder opened really is: a link that stands for one of the
    // folders above it since the path was found sends it elsewhere.
    if (haveProc()) {
        QByteArray real(4096, Qt::Uninitialized);
        const ssize_t n =
            ::readlink(("/proc/self/fd/" + Bytes::number(fd)).constData(), real.data(), size_t(real.size()));
        if (n > 0 && real.left(n) != path.bytes()) {
            *this = FolderHandle();
            return FileError(ELOOP);
        }
    }
    return {};
}

FileError FolderHandle::openChild(QByteArrayView name, FolderHandle &child) const
{
    child = FolderHandle();
    const int fd = ::openat(m_fd, name.toByteArray().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return FileError::fromErrno();
    child.m_fd = fd;
    child.m_path = m_path.child(name);
    return {};
}

// A folder that cannot be listed gives an empty list, just as an empty folder does.
std::vector<FolderEntry> FolderHandle::entries() const
{
    std::vector<FolderEntry> out;
    // A handle of its own for the listing, so that ours stays where it is.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return out;
    // On success the stream owns the descriptor and closedir closes it; on failure it still has to
    // be closed here.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return out;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const int attr = attributesOf(name);
        // An entry that vanished after readdir returned it has no attributes (-1) and is left out.
        if (attr >= 0)
            out.push_back({name, attr});
    }
    ::closedir(dir);
    // In byte order, as a search lists them: the same walk every time.
    std::sort(out.begin(), out.end(), [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return out;
}

int FolderHandle::attributesOf(QByteArrayView name) const
{
    return detail::attributesOf(throughHandle(m_fd, m_path, name));
}

EntryKind FolderHandle::kindOf(QByteArrayView name) const
{
    struct stat st;
    if (!statAt(m_fd, name, st))
        return EntryKind::Missing;
    return kindOfStat(st);
}

nlink_t FolderHandle::linkCountOf(QByteArrayView name) const
{
    struct stat st;
    // Folders count as 1, because their link count can include subfolders rather than further
    // names. A missing entry also gives 1.
    if (!statAt(m_fd, name, st) || !S_ISREG(st.st_mode))
        return 1;
    return st.st_nlink;
}

FileError FolderHandle::setAttributes(QByteArrayView name, int attr) const
{
    // The entry itself, held while it is changed: never what a link that
    // took its place meanwhile leads to.
    const int fd = ::openat(m_fd, name.toByteArray().constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return FileError::fromErrno();
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISLNK(st.st_mode)) {
        error = (attr & (faReadOnly | faHidden | faSysFile)) ? EPERM : 0;
    } else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        error = EPERM;
    } else if (!haveProc()) {
        error = ENOTSUP;
    } else {
        error = detail::setAttributesOf("/proc/self/fd/" + Bytes::number(fd), st, name.startsWith('.'), attr);
    }
    ::close(fd);
    return FileError(error);
}

FileError FolderHandle::deleteFile(QByteArrayView name) const
{
    struct stat st;
    if (!statAt(m_fd, name, st))
        return FileError::fromErrno();
    if (S_ISDIR(st.st_mode))
        return FileError(EISDIR);
    if (S_ISREG(st.st_mode) && st.st_nlink == 1 && detail::isReadOnly(st))
        return FileError(EACCES);
    return ::unlinkat(m_fd, name.toByteArray().constData(), 0) == 0 ? FileError() : FileError::fromErrno();
}

FileError FolderHandle::removeFolder(QByteArrayView name) const
{
    return ::unlinkat(m_fd, name.toByteArray().constData(), AT_REMOVEDIR) == 0 ? FileError() : FileError::fromErrno();
}

bool FolderHandle::isMountPoint(QByteArrayView name) const
{
    struct statx entry;
    if (!m_mount.known) {
        struct statx own;
        if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &own) != 0)
            return false;
        m_mount = {true, own.stx_dev_major, own.stx_dev_minor, (own.stx_mask & STATX_MNT_ID) != 0, own.stx_mnt_id};
    }
    if (::statx(m_fd, name.toByteArray().constData(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &entry) != 0)
        return false;
    // A link is no mount of its own, and is never gone through.
    if (S_ISLNK(entry.stx_mode))
        return false;
    if (m_mount.major != entry.stx_dev_major || m_mount.minor != entry.stx_dev_minor)
        return true;
    // The same file system bound here from elsewhere has the device of its
    // folder: only the mount tells them apart.
    if (m_mount.hasId && (entry.stx_mask & STATX_MNT_ID))
        return m_mount.id != entry.stx_mnt_id;
    const Bytes folder = haveProc() ? pathOfDescriptor(m_fd) : m_path.bytes();
    return !folder.isEmpty() && listedAsMountPoint(detail::join(folder, name));
}

EntryMarks FolderHandle::marksOf(QByteArrayView name) const
{
    EntryMarks marks;
    struct stat st;
    if (!statAt(m_fd, name, st) || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) || !haveProc())
        return marks;
    const int fd = ::openat(m_fd, name.toByteArray().constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return marks;
    marks.known = true;
    marks.mode = st.st_mode & 07777;
    marks.dosAttrib = rawDosAttrib("/proc/self/fd/" + Bytes::number(fd));
    ::close(fd);
    return marks;
}

FileError FolderHandle::restoreMarks(QByteArrayView name, const EntryMarks &marks) const
{
    if (!marks.known)
        return {};
    const int fd = ::openat(m_fd, name.toByteArray().constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return FileError::fromErrno();
    const Bytes inode = "/proc/self/fd/" + Bytes::number(fd);
    int error = 0;
    struct stat st;
    if (::fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
        error = errno ? errno : EPERM;
    } else {
        // The attribute wants write permission: given first, the saved mode
        // after.
        ::chmod(inode.constData(), (st.st_mode & 07777) | S_IWUSR);
        if (rawDosAttrib(inode) != marks.dosAttrib) {
            const int written = marks.dosAttrib
                                    ? ::setxattr(inode.constData(), detail::kDosAttribName,
                                                 marks.dosAttrib->constData(), size_t(marks.dosAttrib->size()), 0)
                                    : ::removexattr(inode.constData(), detail::kDosAttribName);
            if (written != 0 && errno != ENODATA)
                error = errno;
        }
        if (::chmod(inode.constData(), marks.mode) != 0 && !error)
            error = errno;
    }
    ::close(fd);
    return FileError(error);
}

int FolderHandle::openForReading(QByteArrayView name) const
{
    const QByteArray entryName = name.toByteArray();
    struct stat st;
    if (!statAt(m_fd, name, st))
        return -1;
    // A link now stands where the file was: what it leads to was never found.
    if (!S_ISREG(st.st_mode)) {
        if (S_ISLNK(st.st_mode))
            errno = ENOENT;
        else
            errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    const int fd = ::openat(m_fd, entryName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            errno = ENOENT;
        return -1;
    }
    struct stat opened;
    int error = 0;
    const bool failed = ::fstat(fd, &opened) != 0 ||
                        (S_ISREG(opened.st_mode) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0);
    if (failed)
        error = errno;
    else if (!S_ISREG(opened.st_mode) || detail::onPseudoFileSystem(fd))
        error = S_ISDIR(opened.st_mode) ? EISDIR : ENXIO;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace platform

namespace platform::detail {

bool reachedWithoutLinks(const Bytes &folder)
{
    FolderHandle handle;
    return !handle.open(HostPath::fromBytes(folder));
}

int renameNoReplace(const Bytes &from, const Bytes &to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two mean that the kernel or the file system does not know the flag. Any other error,
    // such as EEXIST, is the final answer.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // Without the kernel's help: a hard link cannot replace either.
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.constData(), to.constData()) != 0)
            return errno;
        if (::unlink(from.constData()) != 0) {
            // Kept before the second unlink can overwrite errno. Removing the new name leaves the
            // file under its old one alone.
            const int error = errno;
            ::unlink(to.constData());
            return error;
        }
        return 0;
    }
    // Folders cannot be hard linked, and a plain rename would replace an empty folder at the
    // target, so an existing target is refused first.
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace platform::detail
