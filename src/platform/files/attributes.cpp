// DOS attributes and the simple file operations.

#include "platform/files/attributes.h"

#include "platform/files/handles.h"
#include "platform/files/host.h"
#include "platform/files/paths.h"
#include "platform/error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

using detail::Bytes;

// Maps DOS attribute words onto the host's permission bits and one extended attribute, and offers
// the simple delete and folder operations. Functions taking a program path resolve it first and
// stop if that fails; the rest works on the exact host bytes. Reading and writing share
// readDosAttrib, so both agree on which text counts as an attribute. Failures travel as errno
// values, which must be picked up before another system call can overwrite them.
constexpr int kHiddenOrSystem = faHidden | faSysFile;
const char *const kDosAttrib = detail::kDosAttribName;

// The constant false lets callers report and leave in one statement; a null `reason` just drops
// the text.
bool failWith(QString *reason, int errorNumber)
{
    if (reason)
        *reason = systemErrorText(errorNumber);
    return false;
}

bool dotName(const Bytes &host)
{
    return detail::baseName(host).startsWith('.');
}

// Hidden and system as the extended attribute keeps them; nullopt when there
// is no such attribute or its text is not the hexadecimal one we know.
std::optional<int> readDosAttrib(const Bytes &host, bool follow = false)
{
    // A value longer than 64 bytes makes the call fail with ERANGE, so it reads as no attribute,
    // as does an empty one.
    char buffer[64];
    const ssize_t length = follow ? ::getxattr(host.constData(), kDosAttrib, buffer, sizeof buffer)
                                  : ::lgetxattr(host.constData(), kDosAttrib, buffer, sizeof buffer);
    if (length <= 0)
        return std::nullopt;
    QByteArray text = QByteArray(buffer, length).trimmed();
    while (text.endsWith('\0'))
        text.chop(1);
    if (text.startsWith("0x") || text.startsWith("0X"))
        text = text.mid(2);
    // Only the leading hex digits count: "0x2 abc" gives 2, while a bare "0x" gives nullopt.
    qsizetype digits = 0;
    while (digits < text.size() && std::isxdigit(static_cast<unsigned char>(text.at(digits))))
        ++digits;
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    // Eight hex digits are the most that fit a 32-bit uint, so a longer run cannot overflow the
    // conversion.
    const uint value = text.left(std::min<qsizetype>(digits, 8)).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Other bits in the text are dropped: 0x27 gives 6. Read-only therefore comes from the mode
    // alone.
    return int(value) & kHiddenOrSystem;
}

} // namespace

namespace detail {

// The owner's write bit alone decides: mode 0464 is read-only although the group may write.
bool isReadOnly(const struct stat &st)
{
    return !(st.st_mode & S_IWUSR);
}

int attributesOf(const Bytes &host)
{
    struct stat st;
    if (!lstatHost(host, st))
        return -1;
    if (S_ISLNK(st.st_mode)) {
        // A link is a reparse point; one that leads to a folder is also a
        // folder, so that nobody takes it for a plain one and goes through it.
        struct stat target;
        // A link to a folder gives 1024 + 16 = 1040; a broken link, where statHost fails, gives
        // 1024 + 32 = 1056.
        int attr = faReparsePoint | ((statHost(host, target) && S_ISDIR(target.st_mode)) ? faDirectory : faArchive);
        if (dotName(host))
            attr |= faHidden;
        return attr;
    }
    int attr = S_ISDIR(st.st_mode) ? int(faDirectory) : int(faArchive);
    if (isReadOnly(st))
        attr |= faReadOnly;
    // An attribute that is present wins even when it is 0, so ".x" holding "0x0" is not hidden.
    // Without one, a read-only file ".x" gives 32 + 1 + 2 = 35.
    if (const std::optional<int> dos = readDosAttrib(host))
        attr |= *dos;
    else if (dotName(host))
        attr |= faHidden;
    return attr;
}

} // namespace detail

int FileGetAttr(const QString &path)
{
    const detail::Resolved resolved = detail::resolve(path);
    if (resolved.error)
        return -1;
    return detail::attributesOf(resolved.host);
}

namespace detail {

// Returns 0 or an errno value; steps done before a failure are not undone. chmod and the attribute
// calls here follow links, so the caller must rule links out first, as FileSetAttr does. `st` must
// describe the same entry, because its mode decides whether chmod runs at all.
int setAttributesOf(const Bytes &inode, const struct stat &st, bool dotName, int attr)
{
    const mode_t mode = st.st_mode & 07777;
    // Setting read-only takes all three write bits, clearing it gives back only the owner's: 0664
    // becomes 0444, then 0644.
    const mode_t wanted = (attr & faReadOnly) ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    const auto setMode = [&](mode_t to) { return to == mode || ::chmod(inode.constData(), to) == 0 ? 0 : errno; };

    // Extended attributes of a file want write permission: grant it before
    // and take it away after writing them.
    if (wanted & S_IWUSR)
        if (const int error = setMode(wanted))
            return error;

    const int bits = attr & kHiddenOrSystem;
    // Follows links like the writes below, so the comparison concerns the same inode they change.
    const std::optional<int> current = readDosAttrib(inode, true);
    const auto write = [&](int value) {
        const QByteArray text = "0x" + QByteArray::number(value, 16);
        return ::setxattr(inode.constData(), kDosAttrib, text.constData(), size_t(text.size()), 0) == 0 ? 0 : errno;
    };
    // With `attr` 2 the text becomes "0x2"; with 0 a dot name gets "0x0" and any other name loses
    // the attribute. A plain name without one needs no write, so clearing works even where
    // extended attributes are unsupported.
    if (bits) {
        if (current != bits)
            if (const int error = write(bits))
                return error;
    } else if (dotName) {
        // A dot name is hidden unless the attribute says otherwise.
        if (current != 0)
            if (const int error = write(0))
                return error;
    } else if (current) {
        // ENODATA means the attribute has already gone since it was read, which is the wanted
        // result.
        if (::removexattr(inode.constData(), kDosAttrib) != 0 && errno != ENODATA)
            return errno;
    }

    // Comes last, since the attribute could no longer be written once write permission is gone.
    if (!(wanted & S_IWUSR))
        if (const int error = setMode(wanted))
            return error;
    return 0;
}

} // namespace detail

bool FileSetAttr(const QString &path, int attr, QString *reason)
{
    const detail::Resolved resolved = detail::resolve(path);
    if (resolved.error)
        return failWith(reason, resolved.error);
    const Bytes &host = resolved.host;
    struct stat st;
    if (!detail::lstatHost(host, st))
        return failWith(reason, errno);
    // Must precede setAttributesOf, which would follow the link. Archive or folder bits alone,
    // such as 32, succeed with nothing changed.
    if (S_ISLNK(st.st_mode)) {
        // A link keeps no attributes of its own here, and changing them must
        // never reach what it leads to.
        if (attr & (faReadOnly | kHiddenOrSystem))
            return failWith(reason, EPERM);
        return true;
    }
    if (const int error = detail::setAttributesOf(host, st, dotName(host), attr))
        return failWith(reason, error);
    return true;
}

bool DeleteFile(const QString &path, QString *reason)
{
    const detail::Resolved resolved = detail::resolve(path);
    if (resolved.error)
        return failWith(reason, resolved.error);
    struct stat st;
    if (!detail::lstatHost(resolved.host, st))
        return failWith(reason, errno);
    if (S_ISDIR(st.st_mode))
        return failWith(reason, EISDIR);
    // unlink asks for write permission on the folder, not on the file, so without this test a
    // read-only file would be deleted.
    if (!S_ISLNK(st.st_mode) && detail::isReadOnly(st))
        return failWith(reason, EACCES);
    // A link goes, never what it leads to.
    if (::unlink(resolved.host.constData()) != 0)
        return failWith(reason, errno);
    return true;
}

bool RemoveDir(const QString &path, QString *reason)
{
    const detail::Resolved resolved = detail::resolve(path);
    if (resolved.error)
        return failWith(reason, resolved.error);
    // rmdir itself refuses a folder with entries in it, so nothing is checked beforehand.
    if (::rmdir(resolved.host.constData()) != 0)
        return failWith(reason, errno);
    return true;
}

bool CreateDir(const QString &path, QString *reason)
{
    const detail::Resolved resolved = detail::resolve(path);
    if (resolved.error)
        return failWith(reason, resolved.error);
    // The umask narrows 0777. An existing entry of any kind fails with EEXIST, a missing parent
    // with ENOENT.
    if (::mkdir(resolved.host.constData(), 0777) != 0)
        return failWith(reason, errno);
    return true;
}

bool CreateOwnDir(const QString &path)
{
    const detail::Resolved resolved = detail::resolve(path);
    return !resolved.error && CreateOwnDir(HostPath::fromBytes(resolved.host));
}

// False also when the folder already exists, because mkdir then fails; makeOwnFolder is the one
// that accepts an existing folder.
bool CreateOwnDir(const HostPath &folder)
{
    // Never one made behind a link that stands for a level above it.
    if (folder.isEmpty() || ownFolderError(folder.parent()))
        return false;
    return ::mkdir(folder.c_str(), 0777) == 0;
}

// Follows links: a broken link or one to a folder gives false.
bool FileExists(const QString &path)
{
    const detail::Resolved resolved = detail::resolve(path);
    struct stat st;
    return !resolved.error && detail::statHost(resolved.host, st) && !S_ISDIR(st.st_mode);
}

// A path that does not resolve passes silently, like a missing folder.
void requireOwnFolder(const QString &path)
{
    const detail::Resolved resolved = detail::resolve(path);
    if (!resolved.error)
        requireOwnFolder(HostPath::fromBytes(resolved.host));
}

void requireOwnFolder(const HostPath &path)
{
    // Looks at the last entry only; links higher up are left to ownFolderError.
    if (entryKindOf(path) != EntryKind::Link)
        return;
    throw Error(
        QStringLiteral("Cannot create folder \"%1\". It is a link to another place").arg(shownText(path.keptText())));
}

void makeOwnFolder(const HostPath &folder)
{
    requireOwnFolder(folder);
    // A folder that already meets the rule ends here, so repeated calls are harmless.
    if (!ownFolderError(folder))
        return;
    // The parent is tested before mkdir, so nothing is created under an unfit one, and only one
    // level is ever made. If a file holds the name, mkdir's EEXIST supplies the reason.
    FileError error = ownFolderError(folder.parent());
    if (!error && ::mkdir(folder.c_str(), 0777) != 0)
        error = FileError::fromErrno();
    if (error)
        throw Error(QStringLiteral("Cannot create folder \"%1\". %2").arg(shownText(folder.keptText()), error.text()));
}

// Follows links, so a link to a folder counts as a folder here, though attributesOf also marks it
// as a reparse point.
bool DirectoryExists(const QString &path)
{
    const detail::Resolved resolved = detail::resolve(path);
    struct stat st;
    return !resolved.error && detail::statHost(resolved.host, st) && S_ISDIR(st.st_mode);
}

} // namespace platform
