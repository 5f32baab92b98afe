// Program paths, host paths and the drive map.

#include "platform/files/paths.h"

#include "platform/files/host.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/statfs.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char16_t kKeptBase = 0xDC00;

bool isKept(char16_t u)
{
    return u >= 0xDC80 && u <= 0xDCFF;
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at `s`, 0 when there is none: the
// shortest form only, no surrogates, nothing past U+10FFFF.
int sequenceAt(const unsigned char *s, qsizetype left, char32_t &c)
{
    const unsigned char b = s[0];
    int length;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        c = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        c = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char n = s[i];
        if (n < (i == 1 ? low : 0x80) || n > (i == 1 ? high : 0xBF))
            return 0;
        c = (c << 6) | (n & 0x3F);
    }
    return length;
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Characters that no file name of the desktop may hold.
bool invalidText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 32 || u == u'<' || u == u'>' || u == u'|' || u == u'"')
            return true;
    }
    return false;
}

bool holdsKeptBytes(QStringView text)
{
    for (const QChar c : text)
        if (isKept(c.unicode()) || c.unicode() == kKeptBase + u'\\')
            return true;
    return false;
}

detail::Bytes currentDirectoryBytes()
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        // A current folder that is gone is no folder: nothing relative may
        // land in "/" instead.
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.truncate(qsizetype(std::strlen(buffer.constData())));
    return buffer;
}

// The parts of a canonical host path below `root` ("" for the root itself).
QStringList partsBelow(const detail::Bytes &path, const detail::Bytes &root)
{
    QStringList parts;
    const QByteArrayView rest = QByteArrayView(path).sliced(root == "/" ? 1 : root.size());
    for (const QByteArrayView part : QByteArray(rest.toByteArray()).split('/'))
        if (!part.isEmpty())
            parts << hostText(part);
    return parts;
}

bool isWithin(const detail::Bytes &path, const detail::Bytes &root)
{
    if (root == "/")
        return path.startsWith('/');
    return path == root || (path.startsWith(root) && path.at(root.size()) == '/');
}

// The drive map as a look-up scope found it, kept while the scope lasts.
struct ScopedDriveMap {
    int depth = 0;
    std::optional<QStringList> letters;
    QHash<QChar, detail::Bytes> targets;
    QHash<QByteArray, detail::Bytes> storedNames; // folder NUL name -> stored name
    QHash<QByteArray, detail::Bytes> realPaths;   // path -> canonical path, empty when none
};
ScopedDriveMap g_scopedMap;

detail::Bytes readMappedDrive(QChar letter);
QStringList readDriveLetters();

// The folder a mapped drive leads to, canonical; empty when the drive map
// has no such drive.
detail::Bytes mappedDrive(QChar letter)
{
    if (g_scopedMap.depth == 0)
        return readMappedDrive(letter);
    const auto it = g_scopedMap.targets.constFind(letter);
    if (it != g_scopedMap.targets.cend())
        return *it;
    // The map read once tells at once of the letters it lacks.
    detail::Bytes target =
        driveLetters().contains(QString(letter.toUpper())) ? readMappedDrive(letter) : detail::Bytes();
    g_scopedMap.targets.insert(letter, target);
    return target;
}

// The canonical path found last time is used again while it still names the
// folder that the map's entry leads to.
detail::Bytes readMappedDrive(QChar letter)
{
    static QHash<QChar, std::pair<detail::Bytes, detail::Bytes>> known; // letter -> (entry, canonical)
    const detail::Bytes map = hostBytes(services().driveMap);
    if (map.isEmpty())
        return {};
    const detail::Bytes entry = detail::storedName(map, QString(letter.toLower()) + QLatin1Char(':'));
    if (entry.isEmpty())
        return {};
    const detail::Bytes entryPath = detail::join(map, entry);
    struct stat st;
    if (!detail::statHost(entryPath, st) || !S_ISDIR(st.st_mode))
        return {};
    const auto it = known.constFind(letter);
    if (it != known.cend() && it->first == entryPath) {
        struct stat again;
        if (detail::statHost(it->second, again) && again.st_dev == st.st_dev && again.st_ino == st.st_ino)
            return it->second;
    }
    detail::Bytes target = detail::realPath(entryPath);
    if (target.isEmpty())
        return {};
    known.insert(letter, {entryPath, target});
    return target;
}

struct Drive {
    QChar letter;
    detail::Bytes root;
};

// The mapped drive whose folder holds the canonical path most closely.
std::optional<Drive> driveHolding(const detail::Bytes &canonical)
{
    std::optional<Drive> best;
    for (const QString &letter : driveLetters()) {
        const detail::Bytes target = mappedDrive(letter.at(0));
        if (target.isEmpty() || (best && target.size() <= best->root.size()))
            continue;
        if (isWithin(canonical, target))
            best = Drive{letter.at(0), target};
    }
    return best;
}

// The current folder's drive: a mapped one, else the Z: that stands for "/".
Drive currentDrive(const detail::Bytes &cwd)
{
    if (const std::optional<Drive> drive = driveHolding(cwd))
        return *drive;
    return Drive{QLatin1Char('Z'), QByteArrayLiteral("/")};
}

// Adds the parts of a text; `program` parts lose a trailing dot or blank.
// A backslash of a host name is kept as another character, so splitting at
// both separators never cuts one.
void applyParts(QStringList &parts, QStringView text, bool program)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text.at(i)))
            continue;
        QStringView part = text.mid(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        // The desktop drops a trailing dot or blank of a name it is given.
        if (program) {
            while (!part.isEmpty() && (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' '))))
                part.chop(1);
            if (part.isEmpty())
                continue;
        }
        parts << part.toString();
    }
}

} // namespace

QByteArray hostBytes(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (isKept(u) || u == kKeptBase + u'\\') {
            out += char(u - kKeptBase);
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

QString hostText(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            // A backslash of a host name is kept, so that it never reads as a
            // separator of a program path.
            out += b == '\\' ? QChar(char16_t(kKeptBase + b)) : QChar(char16_t(b));
            ++i;
            continue;
        }
        char32_t c = 0;
        const int length = sequenceAt(s + i, bytes.size() - i, c);
        if (length == 0) {
            out += QChar(char16_t(kKeptBase + b));
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
        i += length;
    }
    return out;
}

QString shownText(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        if (c.unicode() == kKeptBase + u'\\')
            c = QLatin1Char('\\');
        else if (isKept(c.unicode()))
            c = QChar::ReplacementCharacter;
    }
    return out;
}

namespace detail {

Bytes join(const Bytes &folder, QByteArrayView name)
{
    Bytes out = folder;
    if (!out.endsWith('/'))
        out += '/';
    out += name;
    return out;
}

QByteArrayView baseName(const Bytes &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return QByteArrayView(path).sliced(slash + 1);
}

Bytes parentOf(const Bytes &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

ReadRecord *g_readRecord = nullptr;

bool lstatHost(const Bytes &path, struct stat &st)
{
    if (g_readRecord)
        g_readRecord->entries.insert(path);
    return ::lstat(path.constData(), &st) == 0;
}
bool statHost(const Bytes &path, struct stat &st)
{
    if (g_readRecord)
        g_readRecord->followed.insert(path);
    return ::stat(path.constData(), &st) == 0;
}

Bytes realPathOnDisk(const Bytes &path)
{
    if (g_readRecord)
        g_readRecord->followed.insert(path);
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return {};
    Bytes out(real);
    std::free(real);
    return out;
}

Bytes realPath(const Bytes &path)
{
    if (g_scopedMap.depth == 0)
        return realPathOnDisk(path);
    // Every search of a tick or scan asks where its folder really is, and
    // most ask of the same few: the answer costs a link read per part.
    const auto it = g_scopedMap.realPaths.constFind(path);
    if (it != g_scopedMap.realPaths.cend())
        return *it;
    Bytes real = realPathOnDisk(path);
    g_scopedMap.realPaths.insert(path, real);
    return real;
}

namespace {

// Whether the file system holding a folder ignores letter case, so that a
// name found as written may be stored otherwise. Known per device.
bool ignoresCase(dev_t device, const Bytes &folder)
{
    static QHash<quint64, bool> known;
    const auto it = known.constFind(quint64(device));
    if (it != known.cend())
        return *it;
    struct statfs fs;
    if (::statfs(folder.constData(), &fs) != 0)
        return false;
    bool blind = false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4d44:     // FAT
    case 0x2011BAB0: // exFAT
    case 0x5346544e: // NTFS
        blind = true;
        break;
    default:
        break;
    }
    known.insert(quint64(device), blind);
    return blind;
}

} // namespace

Bytes storedNameOnDisk(const Bytes &folder, QStringView name);

Bytes storedName(const Bytes &folder, QStringView name)
{
    if (g_scopedMap.depth == 0)
        return storedNameOnDisk(folder, name);
    const QByteArray key = folder + '\0' + hostBytes(name);
    const auto it = g_scopedMap.storedNames.constFind(key);
    if (it != g_scopedMap.storedNames.cend())
        return *it;
    Bytes stored = storedNameOnDisk(folder, name);
    g_scopedMap.storedNames.insert(key, stored);
    return stored;
}

Bytes storedNameOnDisk(const Bytes &folder, QStringView name)
{
    Bytes written = hostBytes(name);
    struct stat st;
    const bool asWritten = lstatHost(join(folder, written), st);
    if (asWritten && !ignoresCase(st.st_dev, folder))
        return written;
    std::vector<Bytes> names;
    if (namesIn(folder, name, false, names) != 0 || names.empty())
        return asWritten ? written : Bytes();
    if (std::find(names.begin(), names.end(), written) != names.end())
        return written;
    return names.front();
}

Location locate(const QString &path)
{
    Location location;
    if (path.contains(QChar(0))) {
        location.error = EINVAL;
        return location;
    }
    if (invalidText(path)) {
        location.error = EINVAL;
        return location;
    }

    QStringView text = path;
    if (text.size() >= 2 && isSeparator(text.at(0)) && isSeparator(text.at(1))) {
        // "\\?\C:\..." and "\\.\C:\..." name a drive path; everything else
        // that starts so is a network place, which this machine cannot reach.
        const bool local = text.size() >= 6 && (text.at(2) == QLatin1Char('?') || text.at(2) == QLatin1Char('.')) &&
                           isSeparator(text.at(3)) && isAsciiLetter(text.at(4)) && text.at(5) == QLatin1Char(':');
        if (!local) {
            location.error = ENOENT;
            return location;
        }
        text = text.mid(4);
    }

    // The current folder only where the text needs it.
    Bytes cwd;
    const auto current = [&cwd]() -> const Bytes & {
        if (cwd.isEmpty())
            cwd = currentDirectoryBytes();
        return cwd;
    };
    QStringView rest;
    const bool driveText = text.size() >= 2 && text.at(1) == QLatin1Char(':') && isAsciiLetter(text.at(0));
    const bool onRootOfDrive = driveText && text.size() >= 3 && isSeparator(text.at(2));
    if (!onRootOfDrive && current().isEmpty()) {
        location.error = ENOENT;
        return location;
    }
    if (driveText) {
        const QChar letter = text.at(0).toUpper();
        rest = text.mid(2);
        const Bytes mapped = mappedDrive(letter);
        // A letter the map lacks can only be the Z: that stands for "/"
        // below every drive: any other is no drive, whatever the current
        // folder.
        if (mapped.isEmpty() && letter != QLatin1Char('Z')) {
            location.error = ENOENT;
            return location;
        }
        const bool onRoot = !rest.isEmpty() && isSeparator(rest.at(0));
        const bool needCurrent = mapped.isEmpty() || !onRoot;
        const std::optional<Drive> drive = needCurrent ? std::optional<Drive>(currentDrive(current())) : std::nullopt;
        if (mapped.isEmpty() && !(drive && drive->letter == letter)) {
            location.error = ENOENT;
            return location;
        }
        location.root = mapped.isEmpty() ? drive->root : mapped;
        // "C:Data" goes on from the current folder when C: holds it.
        if (!onRoot && drive && drive->letter == letter)
            location.parts = partsBelow(cwd, drive->root);
    } else if (!text.isEmpty() && isSeparator(text.at(0))) {
        location.root = currentDrive(current()).root;
        rest = text;
    } else {
        const Drive drive = currentDrive(current());
        location.root = drive.root;
        location.parts = partsBelow(cwd, drive.root);
        rest = text;
    }
    applyParts(location.parts, rest, true);
    location.trailingSeparator = rest.isEmpty() || isSeparator(rest.back());
    return location;
}

Walked walk(const Bytes &root, const QStringList &parts)
{
    Walked walked{root, 0};
    bool missing = false;
    for (const QString &part : parts) {
        if (!missing) {
            const Bytes stored = storedName(walked.host, part);
            if (!stored.isEmpty()) {
                walked.host = join(walked.host, stored);
                ++walked.existing;
                continue;
            }
            missing = true;
        }
        walked.host = join(walked.host, hostBytes(part));
    }
    return walked;
}

Resolved resolve(const QString &path)
{
    const Location location = locate(path);
    if (location.error)
        return {location.error, {}, path};
    Resolved resolved;
    resolved.host = walk(location.root, location.parts).host;
    resolved.shown = shownText(hostText(resolved.host));
    return resolved;
}

} // namespace detail

std::optional<HostPath> hostPathOf(const QString &path)
{
    const detail::Resolved resolved = detail::resolve(path);
    if (resolved.error)
        return std::nullopt;
    return HostPath::fromBytes(resolved.host);
}

std::optional<HostPath> exactHostPathOf(const QString &path)
{
    const detail::Location location = detail::locate(path);
    if (location.error)
        return std::nullopt;
    detail::Bytes host = location.root;
    for (const QString &part : location.parts)
        host = detail::join(host, hostBytes(part));
    return HostPath::fromBytes(host);
}

namespace {

// A host path's drive text: the drive holding it, or where `rootAsZ` and
// the map lacks a Z:, the Z: that stands for "/". `clean` gets the path
// made absolute and cleaned, `canonical` the same with its existing
// ancestors' links resolved. Empty when no drive holds it.
QString driveTextOf(const QString &hostPath, bool rootAsZ, detail::Bytes &clean, detail::Bytes &canonical)
{
    detail::Bytes path = hostBytes(hostPath);
    if (!path.startsWith('/'))
        path = detail::join(currentDirectoryBytes(), path);
    QStringList parts;
    applyParts(parts, hostText(path), false);
    clean = QByteArrayLiteral("/") + hostBytes(parts.join(QLatin1Char('/')));

    // The canonical form of a path that may not exist yet: its longest
    // existing ancestor made canonical, the rest as written.
    detail::Bytes head = clean, tail;
    canonical = clean;
    while (true) {
        const detail::Bytes real = detail::realPath(head);
        if (!real.isEmpty()) {
            canonical = tail.isEmpty() ? real : detail::join(real, tail);
            break;
        }
        if (head == "/")
            return {};
        const QByteArrayView name = detail::baseName(head);
        tail = tail.isEmpty() ? name.toByteArray() : detail::join(name.toByteArray(), tail);
        head = detail::parentOf(head);
    }
    std::optional<Drive> drive = driveHolding(canonical);
    if (!drive && rootAsZ && mappedDrive(QLatin1Char('Z')).isEmpty())
        drive = Drive{QLatin1Char('Z'), QByteArrayLiteral("/")};
    if (!drive)
        return {};
    QString rest = hostText(QByteArrayView(canonical).sliced(drive->root == "/" ? 1 : drive->root.size()));
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QString(drive->letter) + QStringLiteral(":\\") + rest;
}

} // namespace

QString windowsPathOf(const QString &hostPath)
{
    detail::Bytes clean, canonical;
    QString text = driveTextOf(hostPath, false, clean, canonical);
    // A name the desktop could not take reads as the host path.
    if (text.isEmpty() || invalidText(text) || holdsKeptBytes(text))
        return hostText(clean);
    return text;
}

std::optional<QString> programPathOf(const HostPath &path)
{
    if (path.isEmpty())
        return std::nullopt;
    detail::Bytes clean, canonical;
    QString text = driveTextOf(path.keptText(), true, clean, canonical);
    if (text.isEmpty())
        return std::nullopt;
    // Only a text that leads back to this very place: a name with a
    // character no file name may hold, or one the desktop would trim of a
    // trailing dot or blank, has none.
    const std::optional<HostPath> back = hostPathOf(text);
    if (!back || back->bytes() != canonical)
        return std::nullopt;
    return text;
}

QStringList driveLetters()
{
    if (g_scopedMap.depth > 0) {
        if (!g_scopedMap.letters)
            g_scopedMap.letters = readDriveLetters();
        return *g_scopedMap.letters;
    }
    return readDriveLetters();
}

LookupScope::LookupScope()
{
    ++g_scopedMap.depth;
    detail::beginLookupScope();
}

LookupScope::~LookupScope()
{
    detail::endLookupScope();
    if (--g_scopedMap.depth == 0)
        g_scopedMap = ScopedDriveMap();
}

namespace {

QStringList readDriveLetters()
{
    QStringList letters;
    const detail::Bytes map = hostBytes(services().driveMap);
    std::vector<detail::Bytes> entries;
    if (map.isEmpty() || detail::namesIn(map, u"?:", true, entries) != 0)
        return letters;
    for (const detail::Bytes &entry : entries) {
        if (entry.size() != 2 || !isAsciiLetter(QLatin1Char(entry.at(0))))
            continue;
        const QString letter = QString(QLatin1Char(entry.at(0))).toUpper();
        struct stat st;
        if (!letters.contains(letter) && detail::statHost(detail::join(map, entry), st) && S_ISDIR(st.st_mode))
            letters.append(letter);
    }
    letters.sort();
    return letters;
}

} // namespace

QString programFolder()
{
    QString folder = services().programFolder;
    if (folder.isEmpty()) {
        // The executable's own bytes, not a decoded copy of them.
        QByteArray exe(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink("/proc/self/exe", exe.data(), size_t(exe.size()));
        if (length > 0 && length < exe.size())
            folder = hostText(detail::parentOf(exe.left(length)));
        else
            folder = QCoreApplication::applicationDirPath();
    }
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString currentFolder()
{
    const detail::Bytes folder = currentDirectoryBytes();
    return folder.isEmpty() ? QString() : hostText(detail::join(folder, {}));
}

} // namespace platform
