/*
 * Renames, moves and copies files on request and tells the user in Russian message boxes what went
 * wrong. shellFileOperation() splits the name lists and hands them to renameFile() or transfer(),
 * which map names to host paths, settle collisions and call moveEntry() or copyEntry(). Those
 * answer 0, an errno value or one of the negative codes below, which the callers turn into a
 * message and a kShell result. A move is a plain rename within one file system, and a copy
 * followed by removal across two. One Progress per request counts bytes, runs the event loop and
 * carries a cancel back.
 */
#include "platform/shellops.h"

#include "platform/files.h"
#include "platform/services.h"
#include "platform/timers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace platform {

ShellSeams &shellSeams()
{
    static ShellSeams seams;
    return seams;
}

// Splits names that each end in a null byte: "a\0b\0\0" gives a and b. The list must close with an
// empty name, since nothing else stops the walk; a null pointer gives no names.
QStringList namesOfList(const char *list)
{
    QStringList names;
    if (!list)
        return names;
    const char *p = list;
    while (*p) {
        const QByteArray name(p);
        names << QFile::decodeName(name);
        p += name.size() + 1;
    }
    return names;
}

QString shellReasonText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT: return QStringLiteral("файл не найден");
    case EACCES:
    case EPERM: return QStringLiteral("отказано в доступе");
    case EROFS: return QStringLiteral("диск защищен от записи");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("недостаточно места на диске");
    case EFBIG: return QStringLiteral("файл слишком велик");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case EINVAL: return QStringLiteral("недопустимое имя файла");
    case EBUSY: return QStringLiteral("файл занят другой программой");
    case EIO: return QStringLiteral("ошибка ввода-вывода");
    case EEXIST: return QStringLiteral("файл с таким именем уже существует");
    case EISDIR: return QStringLiteral("это папка");
    case ENOTDIR: return QStringLiteral("путь не найден");
    case ENOTEMPTY: return QStringLiteral("папка не пуста");
    case EXDEV: return QStringLiteral("файлы на разных дисках");
    case ELOOP: return QStringLiteral("это ссылка");
    default: return QStringLiteral("ошибка %1").arg(errorNumber);
    }
}

namespace {

// Our own codes for what no errno value says.
constexpr int kFolderAcrossDisks = -1;
constexpr int kSourceChanged = -2;
// Never worded by reasonText(): renameFile() and transfer() catch it first and report a cancelled
// operation instead of an error.
constexpr int kCancelledNow = -3;

// 1 MiB, which is also the most that is copied between two looks at the cancel button.
constexpr qint64 kCopyChunk = 1 << 20;
constexpr qint64 kProgressAfterMs = 1000;

QString reasonText(int code)
{
    switch (code) {
    case kFolderAcrossDisks: return QStringLiteral("папку нельзя переместить на другой диск");
    case kSourceChanged: return QStringLiteral("файл изменился во время копирования");
    default: return shellReasonText(code);
    }
}

QString verbOf(int operation)
{
    switch (operation) {
    case kShellRename: return QStringLiteral("переименовать");
    case kShellCopy: return QStringLiteral("скопировать");
    default: return QStringLiteral("переместить");
    }
}

void tell(const ShellFileRequest &request, const QString &text)
{
    dialogs().showMessage(request.owner, text);
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(name) + QLatin1Char('"');
}

// Follows the timer queue's clock when one is installed, so the delay before the dialog runs on
// the same time as the timers. Otherwise time counts from the first call, which is enough as only
// differences are used.
qint64 nowMs()
{
    if (services().timers)
        return timers().now();
    static QElapsedTimer wall;
    if (!wall.isValid())
        wall.start();
    return wall.elapsed();
}

// Whether a name is there at all; a link that leads nowhere counts.
bool present(const QString &host)
{
    // exists() follows a link and answers false when it leads nowhere, hence the second test.
    const QFileInfo info(host);
    return info.exists() || info.isSymLink();
}

// "Copy (2).exe", "Copy (3).exe", ...: the first of these that is free.
QString freeName(const QString &folder, const QString &name)
{
    // Only a dot after the first character starts an extension: "a.tar.gz" gives "a.tar (2).gz",
    // while ".profile" gives ".profile (2)".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    // The name is free only at the moment of the look, so the step that creates the entry must
    // still refuse a taken one.
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral(" (%1)").arg(n) + ext;
        if (!present(QDir(folder).filePath(candidate)))
            return candidate;
    }
}

// Shown once the operation has run for about a second; cancelling stops
// before the next source or the next block.
class Progress {
public:
    // A total of at least 1 keeps step() from dividing by zero when the sources are all empty
    // files or links.
    Progress(const ShellFileRequest &request, qint64 totalBytes)
        : m_request(request), m_total(std::max<qint64>(totalBytes, 1)), m_start(nowMs())
    {
    }
    ~Progress() { delete m_dialog; }

    // Returns false once the user has cancelled.
    bool step(qint64 moreBytes, const QString &name)
    {
        m_done += moreBytes;
        if (!m_dialog && nowMs() - m_start >= kProgressAfterMs)
            open();
        if (m_dialog) {
            m_dialog->setLabelText(QStringLiteral("%1: %2")
                                       .arg(m_request.operation == kShellCopy ? QStringLiteral("Копирование")
                                                                              : QStringLiteral("Перемещение"),
                                            QDir::toNativeSeparators(name)));
            // Thousandths of the total: 3 MiB of 12 MiB shows as 250. The cap holds the bar at
            // 1000 when a file has grown since it was measured.
            m_dialog->setValue(int(std::min<qint64>(1000, m_done * 1000 / m_total)));
            // Lets the cancel button (and the timers) work meanwhile.
            QCoreApplication::processEvents();
            if (m_dialog->wasCanceled())
                m_cancelled = true;
        }
        return !m_cancelled;
    }
    bool cancelled() const { return m_cancelled; }

private:
    void open()
    {
        m_dialog = new QProgressDialog(m_request.owner);
        m_dialog->setObjectName(QStringLiteral("ShellProgress"));
        m_dialog->setWindowTitle(m_request.operation == kShellCopy ? QStringLiteral("Копирование")
                                                                   : QStringLiteral("Перемещение"));
        m_dialog->setCancelButtonText(QStringLiteral("Отмена"));
        m_dialog->setRange(0, 1000);
        // step() alone decides when the dialog appears, so Qt's own delay is off. Without
        // auto-close and auto-reset it also stays up at 1000, while the flush and the final rename
        // may still be to come.
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        // Keeps user input from the owner window while step() runs the event loop.
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->show();
    }

    // A reference, so the request must outlive the Progress made for it.
    const ShellFileRequest &m_request;
    qint64 m_total;
    qint64 m_done = 0;
    qint64 m_start;
    // The owner window is the dialog's parent and may delete it first; the pointer is null then,
    // and the destructor does not delete it twice.
    QPointer<QProgressDialog> m_dialog;
    // Never reset: once true, each later step() answers false, which ends the loop over the
    // sources as well as the copy under way.
    bool m_cancelled = false;
};

#ifndef _WIN32

QByteArray native(const QString &host)
{
    return QFile::encodeName(host);
}

// Moves an entry within its file system without ever replacing one.
int renameNoReplace(const QString &from, const QString &to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS mean that the file system or the kernel does not know the flag. Any other
    // error is the answer, above all EXDEV, which moveEntry() needs to see to start a copy.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // Without the kernel's help: a hard link cannot replace either.
    struct stat st;
    if (::lstat(native(from).constData(), &st) != 0)
        return errno;
    // link() fails with EEXIST where rename() would replace. For a moment the file has both names;
    // if the old one cannot be removed, the new one is dropped and the file stays where it was.
    if (!S_ISDIR(st.st_mode)) {
        if (::link(native(from).constData(), native(to).constData()) != 0)
            return errno;
        if (::unlink(native(from).constData()) != 0) {
            const int error = errno;
            ::unlink(native(to).constData());
            return error;
        }
        return 0;
    }
    // Folders cannot be hard-linked, so the target is looked for before a plain rename.
    if (present(to))
        return EEXIST;
    return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

// Flushes the folder holding the entry, since syncing a file does not by itself put its name on
// disk. Failures are passed over: the entry is already in place or gone by then.
void syncFolderOf(const QString &host)
{
    const int fd = ::open(native(QFileInfo(host).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// write() may take fewer bytes than it was given: if 600 of 1000 are taken, the loop goes on with
// the other 400. On false, errno tells why.
bool writeAll(int fd, const char *data, qint64 count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, size_t(count));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // A count of zero sets no errno, and the caller would report whatever an earlier call
            // had left there.
            errno = ENOSPC;
            return false;
        }
        data += n;
        count -= n;
    }
    return true;
}

// Copies a regular file to `to` (which must be free) by way of a hidden
// file beside it: the copy is checked to be whole, takes the source's
// permissions, DOS attributes and time, is flushed to disk and only then
// gets its name. Returns 0, an errno value, or one of our own codes; on
// failure nothing is left at `to`.
int copyWhole(const QString &from, const QString &to, Progress &progress)
{
    // copyEntry() has already sent links elsewhere; should one take the name since, open() fails
    // with ELOOP instead of following it.
    const int in = ::open(native(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return errno;
    // Closes on every return. Setting fd to -1 marks a descriptor closed by hand, which must not
    // be closed again, as its number may already belong to another file.
    struct Fd {
        int fd;
        ~Fd() { if (fd >= 0) ::close(fd); }
    } source{in};
    // The source as it stands before the first read; the size checks, permissions and times below
    // all go by it.
    struct stat st;
    if (::fstat(in, &st) != 0)
        return errno;

    const QFileInfo target(to);
    QString part;
    int out = -1;
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
        // In the target's own folder, so that the closing rename stays within one file system.
        part = QDir(target.absolutePath())
                   .filePath(QStringLiteral(".%1.part-%2")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // O_EXCL creates the file or fails, and only a taken name earns another try. Mode 0600
        // keeps the content private until the source's permissions are set on the finished copy.
        out = ::open(native(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            return errno;
    }
    if (out < 0)
        return EEXIST;
    Fd copy{out};
    // The error arrives by value, so the close and unlink in here cannot change what is returned.
    const auto fail = [&](int error) {
        ::close(copy.fd);
        copy.fd = -1;
        ::unlink(native(part).constData());
        return error;
    };

    std::vector<char> block(static_cast<size_t>(kCopyChunk));
    qint64 total = 0;
    while (true) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            break;
        if (!writeAll(out, block.data(), n))
            return fail(errno);
        total += n;
        if (shellSeams().blockCopied)
            shellSeams().blockCopied();
        if (!progress.step(n, from))
            return fail(kCancelledNow);
    }
    struct stat written;
    if (::fstat(out, &written) != 0)
        return fail(errno);
    struct stat after;
    if (::fstat(in, &after) != 0)
        return fail(errno);
    // The bytes read, the copy's size and the source's size now must all equal the size at the
    // start. A 5000-byte file that grew to 6000 meanwhile is refused, and the copy is dropped.
    if (total != st.st_size || written.st_size != st.st_size || after.st_size != st.st_size)
        return fail(kSourceChanged);

    ::fchmod(out, st.st_mode & 07777);
    char attr[64];
    // A missing attribute, or one longer than the 64-byte buffer, gives -1, and the copy goes on
    // without it.
    const ssize_t attrLength = ::fgetxattr(in, "user.DOSATTRIB", attr, sizeof attr);
    if (attrLength > 0)
        ::fsetxattr(out, "user.DOSATTRIB", attr, size_t(attrLength), 0);
    // Set after the last write, which would stamp a new modification time, and before fsync(), so
    // that the times reach the disk too.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    if (::fsync(out) != 0)
        return fail(errno);
    // Closed by hand because close() can still report a failed write. Either way fd becomes -1, so
    // that the destructor leaves it alone.
    if (::close(out) != 0) {
        copy.fd = -1;
        const int error = errno;
        ::unlink(native(part).constData());
        return error;
    }
    copy.fd = -1;
    // The name may have been taken while the copy ran; the answer is then EEXIST and the hidden
    // file is removed.
    if (const int error = renameNoReplace(part, to)) {
        ::unlink(native(part).constData());
        return error;
    }
    syncFolderOf(to);
    return 0;
}

// A link is copied as a link: what it leads to is never read or written.
int copyLink(const QString &from, const QString &to)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(native(from).constData(), target.data(), size_t(target.size()));
    if (n < 0)
        return errno;
    // readlink() adds no null byte; cutting the array to the count lets it supply the one that
    // symlink() needs.
    target.truncate(n);
    // symlink() refuses a taken name, so nothing is replaced here either. The link's text is
    // copied unchanged, so a relative one now counts from the new folder.
    if (::symlink(target.constData(), native(to).constData()) != 0)
        return errno;
    syncFolderOf(to);
    return 0;
}

// Chooses by lstat(), which looks at a link itself and not at what it leads to. Folders are
// refused, so no tree is walked.
int copyEntry(const QString &from, const QString &to, Progress &progress)
{
    struct stat st;
    if (::lstat(native(from).constData(), &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return copyLink(from, to);
    if (S_ISDIR(st.st_mode))
        return kFolderAcrossDisks;
    return copyWhole(from, to, progress);
}

int moveEntry(const QString &from, const QString &to, Progress &progress)
{
    // The seam, when set, stands in for the rename; by answering EXDEV it leads into the copying
    // branch without a second disk.
    const int error = shellSeams().moveEntry ? shellSeams().moveEntry(from, to) : renameNoReplace(from, to);
    if (error != EXDEV)
        return error;
    // Another file system: a whole copy first, the source goes last.
    if (const int copied = copyEntry(from, to, progress))
        return copied;
    // If the source cannot be removed, the copy is taken away again, so that a failed move does
    // not leave the file in both places.
    if (::unlink(native(from).constData()) != 0) {
        const int removal = errno;
        ::unlink(native(to).constData());
        return removal;
    }
    syncFolderOf(from);
    return 0;
}

#else // _WIN32

int moveEntry(const QString &from, const QString &to, Progress &)
{
    if (present(to))
        return EEXIST;
    // QFile::rename() gives only success or failure here, so EACCES stands for whatever the reason
    // was.
    return QFile::rename(from, to) ? 0 : EACCES;
}

int copyEntry(const QString &from, const QString &to, Progress &)
{
    if (present(to))
        return EEXIST;
    if (QFileInfo(from).isDir())
        return kFolderAcrossDisks;
    return QFile::copy(from, to) ? 0 : EACCES;
}

#endif

int renameFile(ShellFileRequest &request, const QStringList &from, const QStringList &to)
{
    if (from.size() != 1 || to.size() != 1) {
        tell(request, QStringLiteral("Неверный запрос к файловой операции."));
        return kShellBadRequest;
    }
    const std::optional<QString> source = hostPathOf(from.first());
    if (!source || !present(*source)) {
        tell(request, QStringLiteral("Не удается найти файл %1.").arg(quoted(from.first())));
        return kShellNotFound;
    }
    std::optional<QString> target = hostPathOf(to.first());
    if (!target) {
        tell(request, QStringLiteral("Не удается переименовать файл %1: %2.")
                          .arg(quoted(from.first()), shellReasonText(EINVAL)));
        return kShellFailed;
    }
    if (present(*target)) {
        if (!(request.flags & kShellRenameOnCollision)) {
            tell(request, QStringLiteral("Не удается переименовать файл %1: файл %2 уже существует.")
                              .arg(quoted(from.first()), quoted(to.first())));
            return kShellTargetExists;
        }
        // The numbered name stays in the folder that was asked for: a taken "a.txt" becomes "a
        // (2).txt".
        const QFileInfo info(*target);
        target = QDir(info.absolutePath()).filePath(freeName(info.absolutePath(), info.fileName()));
    }
    // Comes into play only when the move turns into a copy; a plain rename never calls step().
    Progress progress(request, QFileInfo(*source).size());
    const int error = moveEntry(*source, *target, progress);
    if (error == kCancelledNow) {
        request.anyOperationsAborted = true;
        return kShellCancelled;
    }
    if (error) {
        tell(request, QStringLiteral("Не удается переименовать файл %1: %2.").arg(quoted(from.first()), reasonText(error)));
        // EEXIST can still turn up here, when the name was taken between the look above and the
        // move.
        return error == EEXIST ? kShellTargetExists : kShellFailed;
    }
    return kShellOk;
}

// Puts all sources into one folder, the first name in `to`; further names there are not used.
// Sources are found and measured before anything is touched, so the progress total is known. One
// that collides or fails is reported and the next one tried, and the last such failure gives the
// result.
int transfer(ShellFileRequest &request, const QStringList &from, const QStringList &to)
{
    const QString verb = verbOf(request.operation);
    if (from.isEmpty() || to.isEmpty() || to.first().isEmpty()) {
        tell(request, QStringLiteral("Неверный запрос к файловой операции."));
        return kShellBadRequest;
    }
    // The name as it was asked for goes into messages, the host path into the work.
    struct Source {
        QString name;
        QString host;
        qint64 size;
    };
    std::vector<Source> sources;
    qint64 totalBytes = 0;
    for (const QString &name : from) {
        const std::optional<QString> host = hostPathOf(name);
        if (!host || !present(*host))
            continue; // a name that is not there is passed over
        const QFileInfo info(*host);
        // A link is copied as a link, so the size of the file it leads to must not swell the
        // total.
        const qint64 size = info.isSymLink() ? 0 : info.size();
        sources.push_back({name, *host, size});
        totalBytes += size;
    }
    if (sources.empty()) {
        tell(request, QStringLiteral("Не удается найти файл %1.").arg(quoted(from.first())));
        return kShellNotFound;
    }

    const QString destinationName = to.first();
    const std::optional<QString> destination = hostPathOf(destinationName);
    if (!destination) {
        tell(request, QStringLiteral("Не удается создать папку %1: %2.")
                          .arg(quoted(destinationName), shellReasonText(EINVAL)));
        return kShellFailed;
    }
    const QFileInfo folder(*destination);
    // Comes before the tests below, since exists() and isDir() follow links and would take a link
    // to a folder for the folder itself.
    if (folder.isSymLink()) {
        // Nothing is put anywhere through a link.
        tell(request, QStringLiteral("Не удается %1 файлы в %2: %3.")
                          .arg(verb, quoted(destinationName), shellReasonText(ELOOP)));
        return kShellFailed;
    }
    if (folder.exists() && !folder.isDir()) {
        tell(request, QStringLiteral("Не удается создать папку %1: файл с таким именем уже существует.")
                          .arg(quoted(destinationName)));
        return kShellTargetExists;
    }
    if (!folder.exists() && !QDir().mkpath(*destination)) {
        tell(request, QStringLiteral("Не удается создать папку %1: %2.")
                          .arg(quoted(destinationName), shellReasonText(EACCES)));
        return kShellFailed;
    }

    Progress progress(request, totalBytes);
    int result = kShellOk;
    for (const Source &source : sources) {
        // Adds no bytes, but lets the dialog appear and a cancel take effect between sources, even
        // when each is moved by a plain rename.
        if (!progress.step(0, source.host))
            break;
        const QString name = QFileInfo(source.host).fileName();
        QString target = QDir(*destination).filePath(name);
        if (present(target)) {
            if (!(request.flags & kShellRenameOnCollision)) {
                tell(request, QStringLiteral("Не удается %1 файл %2: в папке %3 уже есть файл с таким именем.")
                                  .arg(verb, quoted(source.name), quoted(destinationName)));
                result = kShellTargetExists;
                continue;
            }
            target = QDir(*destination).filePath(freeName(*destination, name));
        }
        const int error = request.operation == kShellMove ? moveEntry(source.host, target, progress)
                                                          : copyEntry(source.host, target, progress);
        if (error == kCancelledNow)
            break;
        if (error) {
            tell(request, QStringLiteral("Не удается %1 файл %2: %3.").arg(verb, quoted(source.name), reasonText(error)));
            result = error == EEXIST ? kShellTargetExists : kShellFailed;
        }
    }
    // Reached by both breaks above. A cancel outweighs an earlier failure in the result, and
    // sources already moved or copied stay so.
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
    // Cleared before the work, so that the flag speaks of this run alone when a request is used
    // again.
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
