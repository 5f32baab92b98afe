/*
 * Gives the program Windows-style file calls on top of host paths. A path goes through parse,
 * which picks the host root and reduces the text to components, and then through walk, which
 * matches those against the disk whatever their letter case; windowsPathOf goes the other way. The
 * drive map and the current folder are read again at each use, so a translation is not cached.
 * Failures come back as a code, as false with an optional reason, or as a thrown Error from
 * streams and atomic writes.
 */
#include "platform/files.h"

#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
// Our own DeleteFile, not the desktop header's macro.
#undef DeleteFile
#else
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace platform {

// A search in progress: the names that matched when it began, read one by
// one, so that entries deleted meanwhile are passed over.
struct SearchState {
    QString folder;
    QStringList names;
    // Index of the next name to look at. It also moves past names that are skipped, so no name is
    // looked at twice.
    qsizetype next = 0;
    // Attribute bits that rule an entry out; FindFirst works them out once from what the caller
    // did not ask for.
    int excluded = 0;
};

namespace {

constexpr int kHiddenOrSystem = faHidden | faSysFile;
// QDir leaves out hidden entries unless told otherwise, and without System it would also drop
// devices, pipes and links that lead nowhere.
constexpr QDir::Filters kAllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Adds a slash only where one is missing, so "/" and "a" give "/a". An empty name gives the folder
// with one closing slash, which currentFolder and windowsPathOf rely on.
QString join(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

#ifdef _WIN32
// The pointer leads into the string's own buffer and is good only while that string lives
// unchanged. A temporary passed in lasts until the end of the full expression, so the result must
// be used there and not stored.
const wchar_t *nativeText(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

QString lastWindowsErrorText()
{
    wchar_t *buffer = nullptr;
    // Read first, because a later system call may replace the value.
    const DWORD code = GetLastError();
    // With ALLOCATE_BUFFER the function stores the address of a new block in `buffer`, hence the
    // cast and the LocalFree below. IGNORE_INSERTS leaves placeholders in the message alone, as no
    // arguments are given. With no message for the code, the number itself is the text.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString::number(code);
    LocalFree(buffer);
    return text;
}
#endif

// Whether a name is there at all; a link that leads nowhere counts.
bool entryExists(const QString &hostPath)
{
#ifdef _WIN32
    // exists() follows links and says no for one that leads nowhere, so the link itself is asked
    // about too.
    const QFileInfo info(hostPath);
    return info.exists() || info.isSymLink();
#else
    // lstat looks at the link itself and not at what it leads to.
    struct stat st;
    return ::lstat(QFile::encodeName(hostPath).constData(), &st) == 0;
#endif
}

// Only A to Z in either case can be a drive letter; QChar's own letter test would also take
// Cyrillic and others.
bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Characters that no file name of the desktop may hold.
bool invalidText(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // "*" and "?" pass, because search patterns go through parse like other paths; a colon
        // passes because of the drive letter.
        if (u < 32 || u == u'<' || u == u'>' || u == u'|' || u == u'"')
            return true;
    }
    return false;
}

// The name under which the folder stores `name`: the exact one when it is
// there, else the first that differs only in letter case; empty when none.
QString lookupName(const QString &folder, const QString &name)
{
    // The exact name wins without reading the folder. On a case-sensitive disk that also keeps
    // "Readme" and "README" apart when the caller spells one of them exactly.
    if (entryExists(join(folder, name)))
        return name;
    // Sorted so that the choice among several candidates does not depend on the disk's order: with
    // "README" and "Readme" present, "readme" gives "README".
    const QStringList entries = QDir(folder).entryList(kAllEntries, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

// The folder a drive letter leads to, canonical; empty when the drive map
// has no such drive.
QString driveTarget(QChar letter)
{
    const QString map = services().driveMap;
    if (!map.isEmpty()) {
        // The map is a folder whose entries are named like "c:", either folders or links to them.
        // The lookup ignores case, so an entry "C:" serves as well.
        const QString entry = lookupName(map, QString(letter.toLower()) + QLatin1Char(':'));
        if (!entry.isEmpty()) {
            const QFileInfo info(join(map, entry));
            // Canonical, because windowsPathOf compares it with canonical paths; a link left in it
            // would never match there.
            if (info.isDir())
                return info.canonicalFilePath();
        }
    }
#ifdef _WIN32
    // Without a map of its own the desktop's drives are the drives.
    const QFileInfo info(QString(letter.toUpper()) + QStringLiteral(":/"));
    if (info.isDir())
        return info.absoluteFilePath();
#endif
    return {};
}

// The outcome of reading a program path as text. The root and components mean something only when
// kind is Ok.
struct ParsedPath {
    enum Kind { Ok, Invalid, NoDrive };
    Kind kind = Ok;
    QString root;             // host folder the components start from
    QStringList components;   // "." and ".." already applied
    // Also set when nothing follows the drive letter, or when the path is empty. FindFirst needs
    // it, since the components alone no longer show a closing separator.
    bool trailingSeparator = false;
};

// Works on the text and the drive map without asking whether the file exists. If c: leads to
// /data/c, then "C:\Docs\..\Work\a.txt" gives the root "/data/c" and the components "Work" and
// "a.txt".
ParsedPath parse(const QString &path)
{
    ParsedPath parsed;
    if (invalidText(path)) {
        parsed.kind = ParsedPath::Invalid;
        return parsed;
    }
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.size() >= 2 && text.at(1) == QLatin1Char(':') && isAsciiLetter(text.at(0))) {
        parsed.root = driveTarget(text.at(0));
        if (parsed.root.isEmpty()) {
            parsed.kind = ParsedPath::NoDrive;
            return parsed;
        }
        // What follows the colon counts from the drive's root, so "c:a.txt" and "c:\a.txt" give
        // the same result.
        text = text.mid(2);
    } else if (text.startsWith(QLatin1Char('/'))) {
        parsed.root = QStringLiteral("/");
    } else {
        // Relative to the current folder at the moment of use.
        ParsedPath full = parse(join(QDir::currentPath(), text));
        // The current folder starts with a slash or a drive letter, so the inner call takes one of
        // the branches above and the recursion goes one level deep.
        full.trailingSeparator = text.isEmpty() || text.endsWith(QLatin1Char('/'));
        return full;
    }
    parsed.trailingSeparator = text.isEmpty() || text.endsWith(QLatin1Char('/'));
    // Empty parts are dropped, so doubled separators count as one.
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        // Applied to the text before links are followed: "link\..\a" is the "a" beside the link.
        // At the root there is nothing to remove and ".." is ignored, so "\..\a" becomes "a".
        if (part == QLatin1String("..")) {
            if (!parsed.components.isEmpty())
                parsed.components.removeLast();
            continue;
        }
        parsed.components.append(part);
    }
    return parsed;
}

// The whole path was found on disk when `existing` equals the number of components passed to walk.
struct Walked {
    QString host;
    qsizetype existing = 0;  // leading components found on disk
};

// Follows the components from the root, taking each existing one in its
// stored case and the rest as written.
Walked walk(const QString &root, const QStringList &components)
{
    Walked walked{root, 0};
    bool missing = false;
    for (const QString &component : components) {
        // Once a component is missing nothing below it can exist, so the rest is appended without
        // lookups. With only "Docs" on disk under /data/c, the components "docs", "New", "a.txt"
        // give "/data/c/Docs/New/a.txt" and existing = 1.
        if (!missing) {
            const QString stored = lookupName(walked.host, component);
            if (!stored.isEmpty()) {
                walked.host = join(walked.host, stored);
                ++walked.existing;
                continue;
            }
            missing = true;
        }
        walked.host = join(walked.host, component);
    }
    return walked;
}

struct Resolved {
    int error = 0;   // errno-style reason why the text names no host path
    QString host;    // the host path, or the text itself when there is none
};

// A file that does not exist is no error here: the caller gets the host path where it would be,
// which creating calls need. On an error the original text is returned as the host, so that a
// message can still quote it.
Resolved resolve(const QString &path)
{
    const ParsedPath parsed = parse(path);
    switch (parsed.kind) {
    case ParsedPath::Invalid:
        return {EINVAL, path};
    case ParsedPath::NoDrive:
        return {ENOENT, path};
    case ParsedPath::Ok:
        break;
    }
    return {0, walk(parsed.root, parsed.components).host};
}

// Returns false so that callers can report and leave in one statement. The number comes in by
// value, so errno is taken before the text is built. A null reason means the caller wants no text.
bool failWith(QString *reason, int errorNumber)
{
    if (reason)
        *reason = systemErrorText(errorNumber);
    return false;
}

// Goes by the owner's write bit, not by whether this process could write: the bit stands for the
// read-only attribute even for a privileged user. A missing file is not read-only, so it may be
// created.
bool isReadOnly(const QFileInfo &info)
{
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

#ifndef _WIN32
const char kDosAttrib[] = "user.DOSATTRIB";

// Hidden and system as the extended attribute keeps them; nullopt when there
// is no such attribute or its text is not the hexadecimal one we know.
std::optional<int> readDosAttrib(const QString &hostPath)
{
    char buffer[64];
    // A value longer than the buffer makes getxattr fail, and so counts as unreadable, like a
    // missing or empty one.
    const ssize_t length = ::getxattr(QFile::encodeName(hostPath).constData(), kDosAttrib, buffer, sizeof buffer);
    if (length <= 0)
        return std::nullopt;
    QByteArray text = QByteArray(buffer, length).trimmed();
    while (text.endsWith('\0'))
        text.chop(1);
    if (text.startsWith("0x") || text.startsWith("0X"))
        text = text.mid(2);
    // Only the leading hexadecimal digits count and what follows them is ignored: "0x1f rest"
    // gives two digits and the value 31.
    qsizetype digits = 0;
    while (digits < text.size() && std::isxdigit(static_cast<unsigned char>(text.at(digits))))
        ++digits;
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    // Eight digits at most, which is what fits in 32 bits.
    const uint value = text.left(std::min<qsizetype>(digits, 8)).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Zero is an answer and differs from nullopt: it says that the file was recorded as neither
    // hidden nor system, which overrules a leading dot in its name.
    return int(value) & kHiddenOrSystem;
}

bool writeDosAttrib(const QString &hostPath, int bits, QString *reason)
{
    const QByteArray name = QFile::encodeName(hostPath);
    // Written in the form that readDosAttrib takes; zero becomes "0x0". The flags value 0 below
    // lets the call create the attribute or replace it.
    const QByteArray value = "0x" + QByteArray::number(bits, 16);
    if (::setxattr(name.constData(), kDosAttrib, value.constData(), size_t(value.size()), 0) != 0)
        return failWith(reason, errno);
    return true;
}

// Without a difference chmod is not called, since it fails for a file of another owner even when
// nothing would change.
bool changeMode(const QString &hostPath, mode_t from, mode_t to, QString *reason)
{
    if (from == to)
        return true;
    if (::chmod(QFile::encodeName(hostPath).constData(), to) != 0)
        return failWith(reason, errno);
    return true;
}
#endif

int attributesOf(const QString &hostPath)
{
    const QFileInfo info(hostPath);
    // exists() is false for a link that leads nowhere; such a link still gets an attribute, and
    // only a name that is not there gives -1.
    if (!info.exists())
        return info.isSymLink() ? int(faReparsePoint) : -1;
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(nativeText(QDir::toNativeSeparators(hostPath)));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return -1;
    return int(attributes & (faAnyFile | faReparsePoint));
#else
    // A link is described as a link, plus whether it leads to a folder. The read-only, hidden and
    // system bits of its target are not passed off as its own.
    if (info.isSymLink())
        return int(faReparsePoint) | (info.isDir() ? int(faDirectory) : 0);
    int attr = info.isDir() ? int(faDirectory) : int(faArchive);
    if (isReadOnly(info))
        attr |= faReadOnly;
    // The stored attribute decides when there is one, so ".profile" with "0x0" is visible. Only
    // without it does a leading dot make a file hidden.
    if (const std::optional<int> dos = readDosAttrib(hostPath))
        attr |= *dos;
    else if (info.fileName().startsWith(QLatin1Char('.')))
        attr |= faHidden;
    return attr;
#endif
}

// Names matched case-insensitively: "*" any run of characters, "?" exactly one.
bool wildMatch(QStringView name, QStringView pattern)
{
    // Scans without recursion and remembers only the last star: starP is its place in the pattern,
    // starN the place in the name where the text after it is being tried.
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        // The star is tested before plain characters, because a host file name may itself contain
        // "*", which would otherwise be paired off as a literal.
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size()
                   && (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++n;
            ++p;
        } else if (starP >= 0) {
            // Lets the last star take one more character and tries again. For "abcb" and "*b" the
            // star first takes "a", then "ab" and "abc", until the final "b" fits the end.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty run; anything else left over means the name was too
    // short.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// "README" fails against "READ*.*" for want of a dot, and is then tried against "READ*". A name
// that has a dot gets no second try.
bool matches(const QString &name, const QString &pattern)
{
    if (wildMatch(name, pattern))
        return true;
    // "*.*" and the like also take names without an extension.
    return pattern.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.'))
        && wildMatch(name, QStringView(pattern).chopped(2));
}

bool hasWildcards(const QString &pattern)
{
    return pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'));
}

// The canonical form of a path that may not exist yet: its longest existing
// ancestor made canonical, the rest as written.
QString canonicalOf(const QString &path)
{
    QString head = QFileInfo(path).absoluteFilePath();
    QString tail;
    while (true) {
        // Empty while the path does not exist, so each round moves the last component to the tail.
        // If /home/u leads to /data/u and "new" is missing, /home/u/new/a.txt becomes
        // /data/u/new/a.txt.
        const QString canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty())
            return tail.isEmpty() ? canonical : join(canonical, tail);
        const QFileInfo info(head);
        const QString parent = info.path();
        // The root is its own parent; with nothing left to climb, the path goes back as it came.
        if (parent == head)
            return path;
        tail = tail.isEmpty() ? info.fileName() : join(info.fileName(), tail);
        head = parent;
    }
}

Error creationError(const QString &hostPath, const QString &reason)
{
    // Both values go into one arg call, which replaces them in a single pass; with two calls a
    // "%2" inside the path would be taken for the second place.
    return Error(QStringLiteral("Cannot create file \"%1\". %2").arg(hostPath, reason));
}

// Prefers the file object's own text and falls back to errno when that says nothing. Callers set
// errno to 0 beforehand so that an old value is not reported; if it is still 0, the reason is
// given as an I/O error.
QString reasonOf(const QFileDevice &file, int savedErrno)
{
    const QString text = file.errorString().trimmed();
    if (text.isEmpty() || text == QLatin1String("Unknown error"))
        return systemErrorText(savedErrno ? savedErrno : EIO);
    return text;
}

// The system calls on host paths: a descriptor or 0 on success, -1 with
// errno set on failure.
#ifdef _WIN32
int openHost(const QString &hostPath, int flags)
{
    // Binary mode, so that line ends pass unchanged and byte counts agree with the file.
    return ::_wopen(nativeText(QDir::toNativeSeparators(hostPath)), flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int unlinkHost(const QString &hostPath)
{
    return ::_wunlink(nativeText(QDir::toNativeSeparators(hostPath)));
}

int rmdirHost(const QString &hostPath)
{
    return ::_wrmdir(nativeText(QDir::toNativeSeparators(hostPath)));
}

int mkdirHost(const QString &hostPath)
{
    return ::_wmkdir(nativeText(QDir::toNativeSeparators(hostPath)));
}
#else
int openHost(const QString &hostPath, int flags)
{
    // Close-on-exec keeps the descriptor out of programs started later; the umask narrows the mode
    // given here.
    return ::open(QFile::encodeName(hostPath).constData(), flags | O_CLOEXEC, 0666);
}

int unlinkHost(const QString &hostPath)
{
    return ::unlink(QFile::encodeName(hostPath).constData());
}

int rmdirHost(const QString &hostPath)
{
    return ::rmdir(QFile::encodeName(hostPath).constData());
}

int mkdirHost(const QString &hostPath)
{
    return ::mkdir(QFile::encodeName(hostPath).constData(), 0777);
}
#endif

// Runs one of those on the host path that a program path names.
bool onHostPath(const QString &path, QString *reason, int (*call)(const QString &hostPath))
{
    // The call runs only for a path that resolves, and it must leave errno set on failure, as that
    // becomes the reason.
    const Resolved resolved = resolve(path);
    if (resolved.error)
        return failWith(reason, resolved.error);
    if (call(resolved.host) != 0)
        return failWith(reason, errno);
    return true;
}

} // namespace

int FindFirst(const QString &path, int attr, TSearchRec &rec)
{
    // The record may still hold an earlier search. Clearing it first means that a failed search
    // leaves no old entry behind.
    FindClose(rec);
    rec.Name.clear();
    rec.Attr = 0;
    rec.Size = 0;
    rec.Time = QDateTime();

    const ParsedPath parsed = parse(path);
    if (parsed.kind == ParsedPath::Invalid)
        return kFileNotFound;
    if (parsed.kind == ParsedPath::NoDrive)
        return kPathNotFound;
    // A path that ends in a separator, or is just a root, names no entry to search for: "C:\Docs\"
    // finds nothing, "C:\Docs\*" lists the folder.
    if (parsed.components.isEmpty() || parsed.trailingSeparator)
        return kFileNotFound;

    QStringList folderParts = parsed.components;
    // Only the last component is a pattern; wildcards in the folder part are taken as plain
    // characters.
    const QString pattern = folderParts.takeLast();
    const Walked folder = walk(parsed.root, folderParts);
    // If some folder of the path is missing, the answer is "path not found", as distinct from a
    // folder without a match.
    if (folder.existing != folderParts.size() || !QFileInfo(folder.host).isDir())
        return kPathNotFound;

    auto state = std::make_shared<SearchState>();
    state->folder = folder.host;
    // Hidden, system, volume and folder entries appear only when asked for: with attr 0 the search
    // gives ordinary files. Read-only and archive are not in the mask, so they never keep an entry
    // out.
    state->excluded = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    if (hasWildcards(pattern)) {
        const QStringList entries = QDir(folder.host).entryList(kAllEntries, QDir::Name | QDir::IgnoreCase);
        for (const QString &entry : entries) {
            if (matches(entry, pattern))
                state->names.append(entry);
        }
    } else {
        // Without wildcards one lookup is enough, and the record then shows the name in its stored
        // case.
        const QString stored = lookupName(folder.host, pattern);
        if (!stored.isEmpty())
            state->names.append(stored);
    }
    rec.state = std::move(state);
    // The first entry goes through the same filter as later ones. If none passes, the search is
    // closed here, so the caller has nothing to close.
    if (FindNext(rec) != 0) {
        FindClose(rec);
        return kFileNotFound;
    }
    return 0;
}

int FindNext(TSearchRec &rec)
{
    SearchState *state = rec.state.get();
    // No search was started, it found nothing, or it has been closed.
    if (!state)
        return kNoMoreFiles;
    while (state->next < state->names.size()) {
        const QString name = state->names.at(state->next++);
        const QString host = join(state->folder, name);
        // Read now and not when the search began: -1 means the entry has gone since. After the
        // last entry the record keeps the fields of the previous match.
        const int attr = attributesOf(host);
        if (attr < 0 || (attr & state->excluded))
            continue;
        const QFileInfo info(host);
        rec.Name = name;
        rec.Attr = attr;
        rec.Size = info.isDir() ? 0 : info.size();
        rec.Time = info.lastModified();
        return 0;
    }
    return kNoMoreFiles;
}

void FindClose(TSearchRec &rec)
{
    rec.state.reset();
}

// Gives nothing for forbidden characters or an unknown drive. A path to a missing file does give a
// result, with its existing folders in stored case.
std::optional<QString> hostPathOf(const QString &path)
{
    const ParsedPath parsed = parse(path);
    if (parsed.kind != ParsedPath::Ok)
        return std::nullopt;
    return walk(parsed.root, parsed.components).host;
}

QString windowsPathOf(const QString &hostPath)
{
    const QString clean = QDir::cleanPath(hostPath);
    const QString canonical = canonicalOf(clean);
    QChar bestLetter;
    QString bestTarget;
    for (const QString &letter : driveLetters()) {
        const QString target = driveTarget(letter.at(0));
        // The longest target wins: with C: on /data and D: on /data/work, /data/work/a.txt becomes
        // D:\a.txt. The letters come sorted, so of two drives on the same folder the earlier
        // letter is kept.
        if (target.isEmpty() || target.size() <= bestTarget.size())
            continue;
        // The added slash makes the match end at a folder boundary; otherwise /database would
        // count as lying in /data.
        if (canonical == target || canonical.startsWith(join(target, QString())))
            bestLetter = letter.at(0), bestTarget = target;
    }
    // Outside the mapped drives the cleaned host path is returned, with forward slashes and its
    // links unresolved.
    if (bestTarget.isEmpty())
        return clean;
    QString rest = canonical.mid(bestTarget.size());
    // The separator after the target is still there, except when the target is "/". It goes,
    // because the drive prefix brings its own; the target itself becomes just "C:\".
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QString(bestLetter) + QStringLiteral(":\\") + rest;
}

QStringList driveLetters()
{
    QStringList letters;
    const QString map = services().driveMap;
    const QStringList entries = map.isEmpty() ? QStringList() : QDir(map).entryList(kAllEntries);
    for (const QString &entry : entries) {
        if (entry.size() != 2 || entry.at(1) != QLatin1Char(':') || !isAsciiLetter(entry.at(0)))
            continue;
        const QString letter = entry.left(1).toUpper();
        // "c:" and "C:" side by side give one letter, and an entry that does not lead to a folder
        // gives none.
        if (!letters.contains(letter) && QFileInfo(join(map, entry)).isDir())
            letters.append(letter);
    }
#ifdef _WIN32
    if (letters.isEmpty()) {
        for (const QFileInfo &drive : QDir::drives())
            letters.append(drive.absoluteFilePath().left(1).toUpper());
    }
#endif
    letters.sort();
    return letters;
}

QString programFolder()
{
    QString folder = services().programFolder;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    // The closing slash is part of the result, so callers can append a file name directly.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString currentFolder()
{
    return join(QDir::currentPath(), QString());
}

QString systemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber)).trimmed();
}

// A path that names no host path and one with nothing there both give -1.
int FileGetAttr(const QString &path)
{
    const Resolved resolved = resolve(path);
    if (resolved.error)
        return -1;
    return attributesOf(resolved.host);
}

bool FileSetAttr(const QString &path, int attr, QString *reason)
{
    const Resolved resolved = resolve(path);
    if (resolved.error)
        return failWith(reason, resolved.error);
    const QFileInfo info(resolved.host);
#ifndef _WIN32
    // A link keeps no attributes of its own here; changing them would change
    // the file it leads to.
    if (info.isSymLink())
        return true;
#endif
    if (!info.exists())
        return failWith(reason, ENOENT);
#ifdef _WIN32
    DWORD attributes = DWORD(attr & (faReadOnly | faHidden | faSysFile | faArchive));
    // Windows writes "no attributes" as this value of its own.
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileAttributesW(nativeText(QDir::toNativeSeparators(resolved.host)), attributes)) {
        if (reason)
            *reason = lastWindowsErrorText();
        return false;
    }
    return true;
#else
    struct stat st;
    if (::stat(QFile::encodeName(resolved.host).constData(), &st) != 0)
        return failWith(reason, errno);
    // Drops the file type and keeps the permission bits, including the set-id and sticky ones, so
    // that they survive the chmod.
    const mode_t mode = st.st_mode & 07777;
    // Read-only takes the write bit from everyone, while clearing it gives the bit back to the
    // owner alone: 0664 becomes 0444, and from there 0644.
    const mode_t wanted = (attr & faReadOnly) ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);

    // Extended attributes of a file want write permission: grant it before
    // and take it away after writing them.
    if ((wanted & S_IWUSR) && !changeMode(resolved.host, mode, wanted, reason))
        return false;

    // The archive and folder bits are not stored, as attributesOf derives them from the kind of
    // entry.
    const int bits = attr & kHiddenOrSystem;
    const std::optional<int> current = readDosAttrib(resolved.host);
    const bool dotName = info.fileName().startsWith(QLatin1Char('.'));
    // An absent attribute compares unequal to any number, so it gets written; one that already
    // holds the right bits is left alone.
    if (bits) {
        if (current != bits && !writeDosAttrib(resolved.host, bits, reason))
            return false;
    } else if (dotName) {
        // A dot name is hidden unless the attribute says otherwise.
        if (current != 0 && !writeDosAttrib(resolved.host, 0, reason))
            return false;
    } else if (current) {
        // An ordinary name without either bit needs no attribute. ENODATA means that it went away
        // in the meantime, which is the wanted state.
        if (::removexattr(QFile::encodeName(resolved.host).constData(), kDosAttrib) != 0 && errno != ENODATA)
            return failWith(reason, errno);
    }

    if (!(wanted & S_IWUSR) && !changeMode(resolved.host, mode, wanted, reason))
        return false;
    return true;
#endif
}

bool DeleteFile(const QString &path, QString *reason)
{
    const Resolved resolved = resolve(path);
    if (resolved.error)
        return failWith(reason, resolved.error);
    // On Unix, unlink asks only for write permission on the folder and would delete a read-only
    // file, so the attribute is checked here first.
    const QFileInfo info(resolved.host);
    // Deleting a link removes the link, whatever the file it leads to is.
    if (!info.isSymLink() && !info.isDir() && isReadOnly(info))
        return failWith(reason, EACCES);
#ifdef _WIN32
    if (info.isDir())
        return failWith(reason, EISDIR);
#endif
    if (unlinkHost(resolved.host) != 0)
        return failWith(reason, errno);
    return true;
}

bool RemoveDir(const QString &path, QString *reason)
{
    // Removes an empty folder only; one with contents fails and the reason says so.
    return onHostPath(path, reason, rmdirHost);
}

bool CreateDir(const QString &path, QString *reason)
{
    // Makes the last component only; a missing parent folder is a failure.
    return onHostPath(path, reason, mkdirHost);
}

bool FileExists(const QString &path)
{
    const Resolved resolved = resolve(path);
    if (resolved.error)
        return false;
    const QFileInfo info(resolved.host);
    // Follows links, so a link that leads nowhere does not exist here, although attributesOf
    // reports it.
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString &path)
{
    const Resolved resolved = resolve(path);
    return !resolved.error && QFileInfo(resolved.host).isDir();
}

FileStream::FileStream(const QString &path, Mode mode)
{
    const Resolved resolved = resolve(path);
    m_hostPath = resolved.host;
    // Throws and so never returns. The error number is copied on entry, before building the text
    // can disturb errno.
    const auto fail = [&](int errorNumber) {
        const QString text = mode == Create ? QStringLiteral("Cannot create file \"%1\". %2")
                                            : QStringLiteral("Cannot open file \"%1\". %2");
        throw Error(text.arg(m_hostPath, systemErrorText(errorNumber)));
    };
    if (resolved.error)
        fail(resolved.error);
    const QFileInfo info(resolved.host);
    // Checked in advance because Unix lets a folder be opened for reading and would fail only at
    // the first read.
    if (info.isDir())
        fail(EISDIR);
    if (mode != OpenRead && isReadOnly(info))
        fail(EACCES);
    int flags = O_RDONLY;
    // Only Create makes a missing file or empties an existing one; OpenReadWrite keeps the
    // contents and fails when there is no file.
    if (mode == OpenReadWrite)
        flags = O_RDWR;
    else if (mode == Create)
        flags = O_RDWR | O_CREAT | O_TRUNC;
    m_fd = openHost(resolved.host, flags);
    if (m_fd < 0)
        fail(errno);
}

FileStream::~FileStream()
{
    if (m_fd >= 0) {
#ifdef _WIN32
        ::_close(m_fd);
#else
        ::close(m_fd);
#endif
    }
}

// Repeats the system call until the count is reached, so a shorter result means the end of the
// file or a failure after some data. It gives -1 only when nothing was read before the failure.
qint64 FileStream::read(char *buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        // At most 1 GiB at a time, since the system calls do not take larger counts in full: 2.5
        // GiB go in three calls.
        const qint64 chunk = std::min<qint64>(count - done, 1 << 30);
#ifdef _WIN32
        const qint64 n = ::_read(m_fd, buffer + done, unsigned(chunk));
#else
        const qint64 n = ::read(m_fd, buffer + done, size_t(chunk));
#endif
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

// Either the whole count is written or an Error is thrown, in which case part of the data may
// already be in the file.
void FileStream::write(const char *buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const qint64 chunk = std::min<qint64>(count - done, 1 << 30);
#ifdef _WIN32
        const qint64 n = ::_write(m_fd, buffer + done, unsigned(chunk));
#else
        const qint64 n = ::write(m_fd, buffer + done, size_t(chunk));
#endif
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw creationError(m_hostPath, systemErrorText(errno));
        }
        // No progress without an error would repeat for ever, so it is reported as a full disk.
        if (n == 0)
            throw creationError(m_hostPath, systemErrorText(ENOSPC));
        done += n;
    }
}

// Starts at the current position, not at the beginning of the file.
QByteArray FileStream::readAll()
{
    QByteArray content;
    char block[32768];
    while (true) {
        const qint64 n = read(block, sizeof block);
        if (n <= 0)
            break;
        content.append(block, n);
        // read fills the block unless the data ends, so a short block is the last one and saves a
        // further call.
        if (n < qint64(sizeof block))
            break;
    }
    return content;
}

// Asks the open descriptor and not the name, so it holds even after a rename, and the read
// position stays where it was. Gives -1 on failure.
qint64 FileStream::size() const
{
#ifdef _WIN32
    struct _stat64 st;
    if (::_fstat64(m_fd, &st) != 0)
        return -1;
#else
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -1;
#endif
    return qint64(st.st_size);
}

// The content goes to a temporary file that takes the target's place on commit, so a failure
// before that leaves the old file as it was. The checks come first to give an exact reason.
void writeFileAtomically(const QString &path, const QByteArray &content)
{
    const Resolved resolved = resolve(path);
    if (resolved.error)
        throw creationError(resolved.host, systemErrorText(resolved.error));
    const QFileInfo info(resolved.host);
    if (info.isDir())
        throw creationError(resolved.host, systemErrorText(EISDIR));
    if (isReadOnly(info))
        throw creationError(resolved.host, systemErrorText(EACCES));

    // The save file names the failure vaguely; the parent folder tells why.
    const QString parent = info.absolutePath();
    // Asked before the access test, which for a plain file in the folder's place could speak of
    // missing permission instead.
    const QFileInfo parentInfo(parent);
    if (parentInfo.exists() && !parentInfo.isDir())
        throw creationError(resolved.host, systemErrorText(ENOTDIR));
#ifdef _WIN32
    // A missing parent folder also ends here, with the reason in errno.
    if (::_waccess(nativeText(QDir::toNativeSeparators(parent)), 2) != 0)
#else
    if (::access(QFile::encodeName(parent).constData(), W_OK | X_OK) != 0)
#endif
        throw creationError(resolved.host, systemErrorText(errno));

    QSaveFile file(resolved.host);
    errno = 0;
    // Unbuffered: a buffered save file can commit after a failed flush and
    // put a truncated file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw creationError(resolved.host, reasonOf(file, errno));
    errno = 0;
    if (file.write(content) != content.size()) {
        // The reason is taken before cancelWriting, which may change the file's error or errno.
        const QString reason = reasonOf(file, errno);
        file.cancelWriting();
        throw creationError(resolved.host, reason);
    }
    errno = 0;
    // The replacement happens here, so success is known only after commit.
    if (!file.commit())
        throw creationError(resolved.host, reasonOf(file, errno));
}

} // namespace platform
