// Byte streams, block-wise copies and whole-file writes.

#include "platform/files/streams.h"

#include "platform/files/handles.h"
#include "platform/files/host.h"
#include "platform/files/paths.h"
#include "platform/error.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

using detail::Bytes;

Error creationError(const QString &shown, FileError error)
{
    return Error(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, error.text()));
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

// A FIFO, a device or a socket would make an open or a read wait for another
// program, or act on hardware: such a file is refused before it is opened,
// with the system's own answer for a file that is not there to be read.
constexpr int NotARegularFile = ENXIO;

bool isSpecial(const struct stat &st)
{
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

// Opens an existing regular file for reading only, never waiting on it:
// the descriptor, or -1 with errno set (EISDIR, NotARegularFile).
int openRegularForReading(const Bytes &host)
{
    struct stat st;
    if (::stat(host.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : NotARegularFile;
        return -1;
    }
    // What was looked at may have been swapped since: the open does not
    // wait, and what it opened is looked at again.
    const int fd = ::open(host.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    int error = 0;
    if (::fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0))
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : NotARegularFile;
    else if (detail::onPseudoFileSystem(fd))
        // Made up by the kernel as it is read, maybe without end.
        error = NotARegularFile;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Where the folder takes no new file: the old file itself, rewritten. Room
// is asked for first, so that a full disk leaves the old content as it was.
void writeInPlace(const Bytes &host, const QString &shown, const QByteArray &content, FileError folderError)
{
    const int fd = ::open(host.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw creationError(shown, FileError::fromErrno());
    const auto fail = [&](FileError error) {
        ::close(fd);
        throw creationError(shown, error);
    };
    struct stat st;
    if (::fstat(fd, &st) != 0)
        fail(FileError::fromErrno());
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
        fail(S_ISREG(st.st_mode) ? folderError : FileError(NotARegularFile));
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        fail(FileError::fromErrno());
    if (content.size() > st.st_size && ::fallocate(fd, 0, 0, content.size()) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        fail(FileError::fromErrno());
    if (const int error = writeAll(fd, content.constData(), content.size()))
        fail(FileError(error));
    if (::ftruncate(fd, content.size()) != 0)
        fail(FileError::fromErrno());
    if (::fsync(fd) != 0 && errno != EINVAL)
        fail(FileError::fromErrno());
    if (::close(fd) != 0)
        throw creationError(shown, FileError::fromErrno());
}

} // namespace

namespace {

int openOrThrow(const Bytes &host, const QString &shown, int resolveError)
{
    const auto fail = [&](FileError error) {
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(shown, error.text()));
    };
    if (resolveError)
        fail(FileError(resolveError));
    const int fd = openRegularForReading(host);
    if (fd < 0)
        fail(FileError::fromErrno());
    return fd;
}

} // namespace

FileStream::FileStream(const QString &path)
{
    const detail::Resolved resolved = detail::resolve(path);
    m_hostPath = HostPath::fromBytes(resolved.host);
    m_fd = openOrThrow(resolved.host, resolved.shown, resolved.error);
}

FileStream::FileStream(const HostPath &path) : m_hostPath(path)
{
    m_fd = openOrThrow(path.bytes(), shownText(path.keptText()), path.isEmpty() ? ENOENT : 0);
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

qint64 FileStream::size() const
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -1;
    return qint64(st.st_size);
}

BlockReader::~BlockReader()
{
    close();
}

FileError BlockReader::open(const QString &path)
{
    close();
    const detail::Resolved resolved = detail::resolve(path);
    if (resolved.error || path.isEmpty())
        return FileError(ENOENT);
    return open(HostPath::fromBytes(resolved.host));
}

FileError BlockReader::open(const HostPath &path)
{
    close();
    if (path.isEmpty())
        return FileError(ENOENT);
    // Through the folder where it was found, reached by no link that was not
    // on its way then: a link standing there since, for the file or for a
    // folder above it, leads to what was never found.
    FolderHandle folder;
    if (const FileError error = folder.open(path.parent()))
        return error == FileError(ELOOP) || error == FileError(ENOTDIR) ? FileError(ENOENT) : error;
    // A device or FIFO is refused without waiting on it: opening a FIFO
    // waits for a writer, and a device may never end.
    m_fd = folder.openForReading(path.name());
    if (m_fd >= 0)
        return {};
    return errno == NotARegularFile ? FileError::notARegularFile() : FileError::fromErrno();
}

qint64 BlockReader::read(char *buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, buffer + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = FileError::fromErrno();
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

qint64 BlockReader::size() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
}

FileError BlockReader::close()
{
    if (m_fd < 0)
        return {};
    const int result = ::close(m_fd);
    m_fd = -1;
    return result == 0 ? FileError() : FileError::fromErrno();
}

namespace {

// A file made without a name is named through /proc; without it, the new
// file gets a hidden name from the start.
bool canNameUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// What a folder answers when it takes no new entry: no permission,
// immutable, read-only, no room for one.
bool refusedByFolder(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

// A hidden name beside the target, its last six characters left to fill.
Bytes temporaryNameFor(const Bytes &target)
{
    const QByteArrayView name = detail::baseName(target);
    return detail::join(detail::parentOf(target),
                        (name.size() <= 200 ? "." + name.toByteArray() : QByteArray(".")) + kTemporaryMark + "XXXXXX");
}

bool isTemporaryName(QByteArrayView name)
{
    const qsizetype mark = qsizetype(sizeof kTemporaryMark - 1);
    return name.startsWith('.') && name.size() >= 1 + mark + 6 &&
           name.sliced(name.size() - 6 - mark, mark) == QByteArrayView(kTemporaryMark);
}

// A new file is held under a lock for as long as its writer lives: the
// clean-up at another instance's start takes away only what no living
// writer holds, and the system lets the lock go with a killed writer.
// Where the file system has no such locks, nothing is held.
void holdWhileWriting(int fd)
{
    ::flock(fd, LOCK_EX | LOCK_NB);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void syncFolder(const Bytes &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void fillRandomTail(Bytes &name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (qsizetype i = name.size() - 6; i < name.size(); ++i)
        name[i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
}

} // namespace

ReplacingWriter::~ReplacingWriter()
{
    discard();
}

FileError ReplacingWriter::open(const QString &path, FolderLinks links)
{
    const detail::Resolved resolved = detail::resolve(path);
    if (!resolved.error)
        return open(HostPath::fromBytes(resolved.host), links);
    discard();
    m_folderRefused = false;
    m_shown = resolved.shown;
    m_target.clear();
    return FileError(resolved.error);
}

FileError ReplacingWriter::open(const HostPath &path, FolderLinks links)
{
    discard();
    m_folderRefused = false;
    m_shown = shownText(path.keptText());
    m_target = path.bytes();
    if (path.isEmpty())
        return FileError(ENOENT);
    const Bytes folder = detail::parentOf(m_target);
    struct stat st;
    if (links == FolderLinks::Refuse) {
        // A folder planted as a link, at any level of the program's own,
        // would send the new file somewhere else.
        if (const FileError error = ownFolderError(HostPath::fromBytes(folder)))
            return error;
    } else if (!detail::statHost(folder, st)) {
        return FileError::fromErrno();
    } else if (!S_ISDIR(st.st_mode)) {
        return FileError(ENOTDIR);
    }
    const bool there = detail::lstatHost(m_target, st);
    if (there && S_ISDIR(st.st_mode))
        return FileError(EISDIR);
    // Not replaced either: it is not one of ours.
    if (there && isSpecial(st))
        return FileError(NotARegularFile);
    if (there && S_ISREG(st.st_mode) && detail::isReadOnly(st))
        return FileError(EACCES);
    const mode_t mode = there && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : newFileMode();

#ifdef O_TMPFILE
    if (canNameUnnamedFiles()) {
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        m_unnamed = m_fd >= 0;
    }
#endif
    if (m_fd >= 0)
        holdWhileWriting(m_fd);
    for (int attempt = 0; m_fd < 0; ++attempt) {
        // The file system cannot make a file without a name: a hidden one.
        Bytes named = temporaryNameFor(m_target);
        m_fd = ::mkostemp(named.data(), O_CLOEXEC);
        if (m_fd < 0) {
            const int error = errno;
            m_folderRefused = refusedByFolder(error);
            return FileError(error);
        }
        holdWhileWriting(m_fd);
        // Named before it was held: another instance's clean-up may have
        // taken it away in between.
        struct stat mine, atName;
        if (::fstat(m_fd, &mine) == 0 && detail::lstatHost(named, atName) && sameFile(mine, atName)) {
            m_named = named;
            if (writerSeams().named)
                writerSeams().named();
            break;
        }
        ::close(m_fd);
        m_fd = -1;
        if (attempt == 100)
            return FileError(ENOENT);
    }
    if (::fchmod(m_fd, mode) != 0) {
        const FileError error = FileError::fromErrno();
        discard();
        return error;
    }
    return {};
}

FileError ReplacingWriter::write(const char *buffer, qint64 count)
{
    if (m_fd < 0)
        return FileError(EBADF);
    return FileError(writeAll(m_fd, buffer, count));
}

void ReplacingWriter::reserve(qint64 bytes)
{
#ifdef FALLOC_FL_KEEP_SIZE
    if (m_fd >= 0 && bytes > 0)
        m_reserved = ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, bytes) == 0;
#else
    Q_UNUSED(bytes);
#endif
}

FileError ReplacingWriter::finishContent(Flush flush)
{
    if (m_reserved) {
        // The room asked for and not used goes back to the file system.
        const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(m_fd, end) != 0)
            return FileError::fromErrno();
    }
    if (m_keepTimes && ::futimens(m_fd, m_times) != 0)
        return FileError::fromErrno();
    if (flush == FlushToDisk) {
        if (writerSeams().flushing)
            writerSeams().flushing();
        if (::fsync(m_fd) != 0)
            return FileError::fromErrno();
    }
    return {};
}

// Gives an unnamed new file its hidden temporary name; kept as short as can
// be, since a run killed now leaves the name behind for the next start.
FileError ReplacingWriter::nameTemporarily()
{
    if (!m_unnamed)
        return {};
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    Bytes named = temporaryNameFor(m_target);
    for (int attempt = 0;; ++attempt) {
        fillRandomTail(named);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, named.constData(), AT_SYMLINK_FOLLOW) == 0)
            break;
        if (errno != EEXIST || attempt == 100)
            return FileError::fromErrno();
    }
    m_named = named;
    m_unnamed = false;
    if (writerSeams().named)
        writerSeams().named();
    return {};
}

FileError ReplacingWriter::commit(Flush flush)
{
    if (m_fd < 0)
        return FileError(EBADF);
    const auto fail = [this](FileError error) {
        discard();
        return error;
    };
    if (const FileError error = finishContent(flush))
        return fail(error);
    struct stat st;
    if (m_unnamed && !detail::lstatHost(m_target, st)) {
        // Nothing to replace: named at the target at once, never under a
        // temporary name that a killed run would leave behind.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, m_target.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_unnamed = false;
            const int closed = ::close(m_fd);
            m_fd = -1;
            return closed == 0 ? FileError() : FileError::fromErrno();
        }
        if (errno != EEXIST)
            return fail(FileError::fromErrno());
    }
    if (const FileError error = nameTemporarily())
        return fail(error);
    // The lock goes with the last descriptor of the file: a second one holds
    // it while the first is closed (its failure still counts) and until the
    // new file has taken the target's place.
    const int held = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    const int closed = ::close(m_fd);
    m_fd = held;
    if (closed != 0)
        return fail(FileError::fromErrno());
    if (const FileError error = replaceTarget())
        return fail(error);
    m_named.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    return {};
}

// Puts the new file in the target's place. A rename over an existing file
// makes some file systems (ext4) write the new one's blocks out inside the
// rename, a long wait for a large copy that is not to be flushed: the two
// entries are swapped instead, and the old one's new name dropped.
FileError ReplacingWriter::replaceTarget()
{
#ifdef RENAME_EXCHANGE
    struct stat st;
    if (detail::lstatHost(m_target, st) && !S_ISDIR(st.st_mode)) {
        if (::renameat2(AT_FDCWD, m_named.constData(), AT_FDCWD, m_target.constData(), RENAME_EXCHANGE) == 0) {
            if (detail::lstatHost(m_named, st) && S_ISDIR(st.st_mode)) {
                // A folder took the target's name meanwhile: it goes back,
                // and the replacement fails as a rename onto it would.
                ::renameat2(AT_FDCWD, m_named.constData(), AT_FDCWD, m_target.constData(), RENAME_EXCHANGE);
                return FileError(EISDIR);
            }
            // The old file (or link) under the temporary name; should this
            // fail, the next start clears the name away.
            ::unlink(m_named.constData());
            return {};
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOENT)
            return FileError::fromErrno();
    }
#endif
    return ::rename(m_named.constData(), m_target.constData()) == 0 ? FileError() : FileError::fromErrno();
}

FileError ReplacingWriter::copyMarksFrom(int sourceFd)
{
    if (m_fd < 0)
        return FileError(EBADF);
    struct stat st;
    if (::fstat(sourceFd, &st) != 0)
        return FileError::fromErrno();
    if (::fchmod(m_fd, st.st_mode & 07777) != 0)
        return FileError::fromErrno();
    char attr[64];
    const ssize_t length = ::fgetxattr(sourceFd, detail::kDosAttribName, attr, sizeof attr);
    if (length > 0)
        ::fsetxattr(m_fd, detail::kDosAttribName, attr, size_t(length), 0);
    m_times[0] = st.st_atim;
    m_times[1] = st.st_mtim;
    m_keepTimes = true;
    return {};
}

FileError ReplacingWriter::commitNew(const std::function<FileError()> &check)
{
    if (m_fd < 0)
        return FileError(EBADF);
    const auto fail = [this](FileError error) {
        discard();
        return error;
    };
    if (const FileError error = finishContent(FlushToDisk))
        return fail(error);
    if (check)
        if (const FileError error = check())
            return fail(error);
    if (m_unnamed) {
        // A link never replaces an entry.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, m_target.constData(), AT_SYMLINK_FOLLOW) != 0)
            return fail(FileError::fromErrno());
        m_unnamed = false;
    } else {
        if (const int error = detail::renameNoReplace(m_named, m_target))
            return fail(FileError(error));
        m_named.clear();
    }
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0) {
        const FileError error = FileError::fromErrno();
        ::unlink(m_target.constData());
        return error;
    }
    syncFolder(detail::parentOf(m_target));
    return {};
}

void ReplacingWriter::discard()
{
    // The name goes while the file is still held, so that no clean-up
    // takes another file that has come to bear it.
    if (!m_named.isEmpty())
        ::unlink(m_named.constData());
    m_named.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_unnamed = false;
    m_reserved = false;
    m_keepTimes = false;
}

void removeLeftoverTemporaries(const QString &folder)
{
    const detail::Resolved resolved = detail::resolve(folder);
    if (!resolved.error)
        removeLeftoverTemporaries(HostPath::fromBytes(resolved.host));
}

void removeLeftoverTemporaries(const HostPath &folder)
{
    // What lies behind a planted link is not ours to tidy.
    if (folder.isEmpty() || ownFolderError(folder))
        return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st;
        if (!isTemporaryName(entry->d_name) || ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        // One that a living writer holds is on its way to its place.
        const int opening = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int file = ::openat(fd, entry->d_name, O_RDONLY | opening);
        if (file < 0 && errno == EACCES)
            file = ::openat(fd, entry->d_name, O_WRONLY | opening);
        if (file < 0) {
            // Not to be opened, it cannot be asked: taken as left behind.
            ::unlinkat(fd, entry->d_name, 0);
            continue;
        }
        struct stat opened, now;
        if (::flock(file, LOCK_EX | LOCK_NB) == 0 && ::fstat(file, &opened) == 0 && sameFile(opened, st) &&
            ::fstatat(fd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, opened))
            ::unlinkat(fd, entry->d_name, 0);
        ::close(file);
    }
    ::closedir(dir);
}

WriterSeams &writerSeams()
{
    static WriterSeams seams;
    return seams;
}

namespace {

void writeThrough(ReplacingWriter &writer, FileError error, const QByteArray &content)
{
    if (error && writer.folderRefusedNewFile()) {
        // A folder that takes no new entry may still let the old file be
        // written.
        struct stat st;
        if (detail::lstatHost(writer.target(), st) && S_ISREG(st.st_mode))
            return writeInPlace(writer.target(), writer.shownPath(), content, error);
    }
    if (!error)
        error = writer.write(content.constData(), content.size());
    if (!error)
        error = writer.commit(ReplacingWriter::FlushToDisk);
    if (error)
        throw creationError(writer.shownPath(), error);
}

} // namespace

void writeFileAtomically(const QString &path, const QByteArray &content, FolderLinks links)
{
    ReplacingWriter writer;
    const FileError error = writer.open(path, links);
    writeThrough(writer, error, content);
}

void writeFileAtomically(const HostPath &path, const QByteArray &content, FolderLinks links)
{
    ReplacingWriter writer;
    const FileError error = writer.open(path, links);
    writeThrough(writer, error, content);
}

} // namespace platform
