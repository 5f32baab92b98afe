#include "platform/fileoperations.h"

#include "platform/files.h"
#include "platform/files/host.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/timers.h"

#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

ShellSeams &shellSeams()
{
    static ShellSeams seams;
    return seams;
}

QStringList namesOfList(const char *list)
{
    QStringList names;
    if (!list)
        return names;
    const char *p = list;
    while (*p) {
        const QByteArray name(p);
        // A program path, whose backslash separates. A place a scan found
        // goes by its typed path, not by this text.
        QString text = hostText(name);
        text.replace(QChar(char16_t(0xDC00 + '\\')), QLatin1Char('\\'));
        names << text;
        p += name.size() + 1;
    }
    return names;
}

namespace {

// Not a failure: the user stopped the operation.
constexpr FileError kCancelledNow{-3};

constexpr qint64 kCopyChunk = 1 << 20;
constexpr qint64 kProgressAfterMs = 1000;

// Host paths go by their exact bytes from here on: a decoded copy of a name
// that is no valid text would name another file, or none.
using Bytes = QByteArray;

QString verbOf(int operation)
{
    switch (operation) {
    case kShellRename:
        return QStringLiteral("переименовать");
    case kShellCopy:
        return QStringLiteral("скопировать");
    default:
        return QStringLiteral("переместить");
    }
}

void tell(const ShellFileRequest &request, const QString &text)
{
    dialogs().showMessage(request.owner, text);
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + shownText(name) + QLatin1Char('"');
}

QString shownHost(const Bytes &host)
{
    return shownText(hostText(host));
}

qint64 nowMs()
{
    if (services().timers)
        return timers().now();
    static QElapsedTimer wall;
    if (!wall.isValid())
        wall.start();
    return wall.elapsed();
}

Bytes parentOf(const Bytes &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? Bytes(slash == 0 ? "/" : ".") : path.left(slash);
}

Bytes nameOf(const Bytes &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

Bytes join(const Bytes &folder, const Bytes &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Whether a name is there at all; a link that leads nowhere counts.
bool present(const Bytes &host)
{
    struct stat st;
    return ::lstat(host.constData(), &st) == 0;
}

// Makes a folder and the folders above it that are missing.
FileError makePath(const Bytes &folder)
{
    struct stat st;
    if (::stat(folder.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? FileError() : FileError(EEXIST);
    const Bytes parent = parentOf(folder);
    if (parent != folder && parent != "." && parent != "/")
        if (const FileError error = makePath(parent))
            return error;
    if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST)
        return FileError::fromErrno();
    return {};
}

// "Copy (2).exe", "Copy (3).exe", ...: the first of these that is free.
Bytes freeName(const Bytes &folder, const Bytes &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    const Bytes base = dot > 0 ? name.left(dot) : name;
    const Bytes ext = dot > 0 ? name.mid(dot) : Bytes();
    for (int n = 2;; ++n) {
        Bytes candidate = base + " (" + Bytes::number(n) + ")" + ext;
        if (!present(join(folder, candidate)))
            return candidate;
    }
}

// Shown once the operation has run for about a second; cancelling stops
// before the next source or the next block.
class Progress {
public:
    Progress(const ShellFileRequest &request, qint64 totalBytes)
        : m_request(request), m_total(std::max<qint64>(totalBytes, 1)), m_start(nowMs())
    {
    }

    // Returns false once the user has cancelled.
    bool step(qint64 moreBytes, const QString &shownName)
    {
        m_done += moreBytes;
        if (!m_window && nowMs() - m_start >= kProgressAfterMs)
            m_window = dialogs().openProgress(m_request.owner, operationTitle());
        if (m_window) {
            m_window->update(QStringLiteral("%1: %2").arg(operationTitle(), shownName),
                             int(std::min<qint64>(1000, m_done * 1000 / m_total)));
            if (m_window->cancelled())
                m_cancelled = true;
        }
        return !m_cancelled;
    }
    bool cancelled() const { return m_cancelled; }

private:
    QString operationTitle() const
    {
        return m_request.operation == kShellCopy ? QStringLiteral("Копирование") : QStringLiteral("Перемещение");
    }

    const ShellFileRequest &m_request;
    qint64 m_total;
    qint64 m_done = 0;
    qint64 m_start;
    std::unique_ptr<ProgressWindow> m_window;
    bool m_cancelled = false;
};

void syncFolderOf(const Bytes &host)
{
    const int fd = ::open(parentOf(host).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The same file, unchanged: what a copy was made of is what is still there.
bool sameAndUnchanged(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Copies a regular file to `to` (which must be free) through the file
// writer: the copy takes the source's permissions, DOS attributes and
// times, is flushed to disk, and is named at `to` only if the source is
// still the same file, unchanged, and the copy holds all of it. `opened`
// tells what the copy was made of. Returns no error, or why (an errno value
// or one of our own codes); on failure nothing is left at `to`.
FileError copyWhole(const Bytes &from, const Bytes &to, Progress &progress, struct stat &opened)
{
    // A FIFO or device is never opened: it could wait, or never end.
    if (::lstat(from.constData(), &opened) != 0)
        return FileError::fromErrno();
    if (!S_ISREG(opened.st_mode))
        return FileError::notARegularFile();
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return FileError::fromErrno();
    struct Fd {
        int fd;
        ~Fd() { ::close(fd); }
    } source{in};
    if (::fstat(in, &opened) != 0)
        return FileError::fromErrno();
    // A file the kernel makes up as it is read may never end.
    if (!S_ISREG(opened.st_mode) || detail::onPseudoFileSystem(in))
        return FileError::notARegularFile();
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);

    ReplacingWriter copy;
    if (const FileError error = copy.open(HostPath::fromBytes(to)))
        return error;
    if (const FileError error = copy.copyMarksFrom(in))
        return error;
    const QString shown = shownHost(from);
    std::vector<char> block(static_cast<size_t>(kCopyChunk));
    qint64 total = 0;
    while (true) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileError::fromErrno();
        }
        if (n == 0)
            break;
        if (const FileError error = copy.write(block.data(), n))
            return error;
        total += n;
        if (shellSeams().blockCopied)
            shellSeams().blockCopied();
        if (!progress.step(n, shown))
            return kCancelledNow;
    }
    // Only once the copy is on disk: bytes that came meanwhile count too.
    return copy.commitNew([&] {
        struct stat now, there;
        if (::fstat(in, &now) != 0 || ::lstat(from.constData(), &there) != 0)
            return FileError::sourceChanged();
        if (!sameAndUnchanged(opened, now) || !sameAndUnchanged(opened, there) || total != opened.st_size)
            return FileError::sourceChanged();
        return FileError();
    });
}

// A link is copied as a link: what it leads to is never read or written.
FileError copyLink(const Bytes &from, const Bytes &to)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(from.constData(), target.data(), size_t(target.size()));
    if (n < 0)
        return FileError::fromErrno();
    target.truncate(n);
    if (::symlink(target.constData(), to.constData()) != 0)
        return FileError::fromErrno();
    syncFolderOf(to);
    return {};
}

FileError copyEntry(const Bytes &from, const Bytes &to, Progress &progress, struct stat &opened)
{
    if (::lstat(from.constData(), &opened) != 0)
        return FileError::fromErrno();
    if (S_ISLNK(opened.st_mode))
        return copyLink(from, to);
    if (S_ISDIR(opened.st_mode))
        return FileError::folderAcrossDisks();
    return copyWhole(from, to, progress, opened);
}

// Removes the source of a finished copy, and only it: taken first from its
// name to one of our own beside it, then looked at there, so that a file put
// at its name meanwhile, by anyone, is never what goes. Anything else found
// under our name is given its name back.
FileError removeCopiedSource(const Bytes &from, const struct stat &copied)
{
    const Bytes aside =
        join(parentOf(from), "." + nameOf(from).left(200) + kTemporaryMark + Bytes::number(quint64(::getpid())) + "-" +
                                 Bytes::number(qint64(copied.st_ino), 36));
    if (const int error = detail::renameNoReplace(from, aside))
        return FileError(error);
    struct stat there;
    if (::lstat(aside.constData(), &there) != 0 || there.st_dev != copied.st_dev || there.st_ino != copied.st_ino) {
        detail::renameNoReplace(aside, from);
        return FileError::sourceChanged();
    }
    if (shellSeams().removingSource)
        shellSeams().removingSource(HostPath::fromBytes(from));
    if (::unlink(aside.constData()) != 0) {
        const FileError removal = FileError::fromErrno();
        detail::renameNoReplace(aside, from);
        return removal;
    }
    return {};
}

FileError moveEntry(const Bytes &from, const Bytes &to, Progress &progress)
{
    const FileError error = shellSeams().moveEntry
                                ? shellSeams().moveEntry(HostPath::fromBytes(from), HostPath::fromBytes(to))
                                : FileError(detail::renameNoReplace(from, to));
    if (error != FileError(EXDEV))
        return error;
    // Another file system: a whole copy first, the source goes last, and
    // only while it is still the file that was copied.
    struct stat copied;
    if (const FileError failed = copyEntry(from, to, progress, copied))
        return failed;
    if (const FileError removal = removeCopiedSource(from, copied)) {
        ::unlink(to.constData());
        syncFolderOf(to);
        return removal;
    }
    syncFolderOf(from);
    return {};
}

// The host path a name of a list stands for, as bytes.
std::optional<Bytes> hostOf(const QString &name)
{
    const std::optional<HostPath> host = hostPathOf(name);
    if (!host)
        return std::nullopt;
    return host->bytes();
}

// The same for the name at `index` of a list, by its typed path if it has
// one.
std::optional<Bytes> hostOf(const std::vector<HostPath> &typed, qsizetype index, const QString &name)
{
    if (std::size_t(index) >= typed.size())
        return hostOf(name);
    const HostPath &path = typed[std::size_t(index)];
    return path.isEmpty() ? std::nullopt : std::optional<Bytes>(path.bytes());
}

qint64 sizeOf(const Bytes &host)
{
    struct stat st;
    return ::lstat(host.constData(), &st) == 0 && S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
}

int renameFile(ShellFileRequest &request, const QStringList &from, const QStringList &to)
{
    if (from.size() != 1 || to.size() != 1) {
        tell(request, QStringLiteral("Неверный запрос к файловой операции."));
        return kShellBadRequest;
    }
    const std::optional<Bytes> source = hostOf(request.fromPaths, 0, from.first());
    if (!source || !present(*source)) {
        tell(request, QStringLiteral("Не удается найти файл %1.").arg(quoted(from.first())));
        return kShellNotFound;
    }
    if (!detail::reachedWithoutLinks(parentOf(*source))) {
        tell(request, QStringLiteral("Не удается переименовать файл %1: %2.")
                          .arg(quoted(from.first()), FileError(ELOOP).shellText()));
        return kShellFailed;
    }
    std::optional<Bytes> target = hostOf(request.toPaths, 0, to.first());
    if (!target) {
        tell(request, QStringLiteral("Не удается переименовать файл %1: %2.")
                          .arg(quoted(from.first()), FileError(EINVAL).shellText()));
        return kShellFailed;
    }
    if (present(*target)) {
        if (!(request.flags & kShellRenameOnCollision)) {
            tell(request, QStringLiteral("Не удается переименовать файл %1: файл %2 уже существует.")
                              .arg(quoted(from.first()), quoted(to.first())));
            return kShellTargetExists;
        }
        target = join(parentOf(*target), freeName(parentOf(*target), nameOf(*target)));
    }
    Progress progress(request, sizeOf(*source));
    const FileError error = moveEntry(*source, *target, progress);
    if (error == kCancelledNow) {
        request.anyOperationsAborted = true;
        return kShellCancelled;
    }
    if (error) {
        tell(request,
             QStringLiteral("Не удается переименовать файл %1: %2.").arg(quoted(from.first()), error.shellText()));
        return error == FileError(EEXIST) ? kShellTargetExists : kShellFailed;
    }
    return kShellOk;
}

struct Source {
    QString name;
    Bytes host;
    qint64 size;
};

// The sources that are there to be copied or moved; a name that is not there
// is passed over. Returns kShellOk, or the answer when there is nothing to do.
int gatherSources(ShellFileRequest &request, const QString &verb, const QStringList &from, std::vector<Source> &sources,
                  qint64 &totalBytes)
{
    int refused = 0;
    for (qsizetype index = 0; index < from.size(); ++index) {
        const QString &name = from.at(index);
        const std::optional<Bytes> host = hostOf(request.fromPaths, index, name);
        if (!host || !present(*host))
            continue;
        if (!detail::reachedWithoutLinks(parentOf(*host))) {
            // A folder on the way became a link: not the file that was meant.
            tell(request,
                 QStringLiteral("Не удается %1 файл %2: %3.").arg(verb, quoted(name), FileError(ELOOP).shellText()));
            ++refused;
            continue;
        }
        const qint64 size = sizeOf(*host);
        sources.push_back({name, *host, size});
        totalBytes += size;
    }
    if (sources.empty() && refused > 0)
        return kShellFailed;
    if (sources.empty()) {
        tell(request, QStringLiteral("Не удается найти файл %1.").arg(quoted(from.first())));
        return kShellNotFound;
    }
    return kShellOk;
}

// The destination folder, made when missing; never one reached as a link.
// Returns kShellOk with `destination` set, or the answer to give.
int prepareDestination(ShellFileRequest &request, const QString &verb, const QString &destinationName,
                       Bytes &destination)
{
    // Each of its folders by the very name the request gives: one that
    // differs in letter case is someone else's.
    const std::optional<HostPath> exact = exactHostPathOf(destinationName);
    const std::optional<Bytes> host = exact ? std::optional<Bytes>(exact->bytes()) : std::nullopt;
    if (!host) {
        tell(request, QStringLiteral("Не удается создать папку %1: %2.")
                          .arg(quoted(destinationName), FileError(EINVAL).shellText()));
        return kShellFailed;
    }
    destination = *host;
    struct stat folder;
    const bool folderThere = ::lstat(destination.constData(), &folder) == 0;
    if (folderThere && S_ISLNK(folder.st_mode)) {
        // Nothing is put anywhere through a link.
        tell(request, QStringLiteral("Не удается %1 файлы в %2: %3.")
                          .arg(verb, quoted(destinationName), FileError(ELOOP).shellText()));
        return kShellFailed;
    }
    if (folderThere && !S_ISDIR(folder.st_mode)) {
        tell(request, QStringLiteral("Не удается создать папку %1: файл с таким именем уже существует.")
                          .arg(quoted(destinationName)));
        return kShellTargetExists;
    }
    if (!folderThere) {
        if (const FileError error = makePath(destination)) {
            tell(request,
                 QStringLiteral("Не удается создать папку %1: %2.").arg(quoted(destinationName), error.shellText()));
            return kShellFailed;
        }
    }
    return kShellOk;
}

int transfer(ShellFileRequest &request, const QStringList &from, const QStringList &to)
{
    const QString verb = verbOf(request.operation);
    if (from.isEmpty() || to.isEmpty() || to.first().isEmpty()) {
        tell(request, QStringLiteral("Неверный запрос к файловой операции."));
        return kShellBadRequest;
    }
    std::vector<Source> sources;
    qint64 totalBytes = 0;
    if (const int answer = gatherSources(request, verb, from, sources, totalBytes))
        return answer;
    const QString &destinationName = to.first();
    Bytes destination;
    if (const int answer = prepareDestination(request, verb, destinationName, destination))
        return answer;

    Progress progress(request, totalBytes);
    int result = kShellOk;
    for (const Source &source : sources) {
        if (!progress.step(0, shownHost(source.host)))
            break;
        const Bytes name = nameOf(source.host);
        Bytes target = join(destination, name);
        if (present(target)) {
            if (!(request.flags & kShellRenameOnCollision)) {
                tell(request, QStringLiteral("Не удается %1 файл %2: в папке %3 уже есть файл с таким именем.")
                                  .arg(verb, quoted(source.name), quoted(destinationName)));
                result = kShellTargetExists;
                continue;
            }
            target = join(destination, freeName(destination, name));
        }
        struct stat copied;
        const FileError error = request.operation == kShellMove ? moveEntry(source.host, target, progress)
                                                                : copyEntry(source.host, target, progress, copied);
        if (error == kCancelledNow)
            break;
        if (error) {
            tell(request,
                 QStringLiteral("Не удается %1 файл %2: %3.").arg(verb, quoted(source.name), error.shellText()));
            result = error == FileError(EEXIST) ? kShellTargetExists : kShellFailed;
        }
    }
    if (progress.cancelled()) {
        request.anyOperationsAborted = true;
        return kShellCancelled;
    }
    return result;
}

} // namespace

int shellFileOperation(ShellFileRequest &request)
{
    if (shellSeams().requested)
        shellSeams().requested(request);
    request.anyOperationsAborted = false;
    const QStringList from = namesOfList(request.from);
    const QStringList to = namesOfList(request.to);
    switch (request.operation) {
    case kShellRename:
        return renameFile(request, from, to);
    case kShellMove:
    case kShellCopy:
        return transfer(request, from, to);
    default:
        tell(request, QStringLiteral("Неверный запрос к файловой операции."));
        return kShellBadRequest;
    }
}

} // namespace platform
