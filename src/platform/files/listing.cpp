// Folder look-ups: one pass over a folder's entries, and a folder's listing
// kept for the next look-up while it provably still holds.
//
// A kept listing is used again only while the folder is the same folder
// with the same times, size and link count, and while the kernel has told of
// no change to its entries since just before it was read (a watch on the
// folder, set up before reading). Times alone cannot prove that nothing
// changed: a change within the time granularity of the file system (two
// seconds on FAT) may leave them as they were. Where no watch can be had, a
// listing is kept only when it was read after the folder's last change had
// settled beyond that granularity. Only local file systems are trusted at
// all: a network one changes without our kernel seeing it.

#include "platform/files/host.h"
#include "platform/files/paths.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace platform::detail {

namespace {

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
    off_t size = 0;
    nlink_t nlink = 0;

    explicit Identity(const struct stat &st)
        : dev(st.st_dev), ino(st.st_ino), mtime(st.st_mtim), ctime(st.st_ctim), size(st.st_size), nlink(st.st_nlink)
    {
    }
    Identity() = default;
    bool operator==(const Identity &o) const
    {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec && size == o.size && nlink == o.nlink;
    }
};

struct Listing {
    Identity identity;
    QByteArray names; // every name, each ending in NUL
    std::vector<quint32> starts;
    // A folder too large for its names to be kept keeps the folded hash of
    // each name instead, sorted: enough to tell that a name is not there,
    // which is what nearly every look-up finds. The names a look-up did
    // find are kept by the key that found them.
    bool digested = false;
    std::vector<quint64> digest;
    QHash<QString, std::vector<Bytes>> answers;
    bool scoped = false;    // kept only until the look-up scope ends
    bool caseBlind = false; // its file system finds a name in any case
    // Open addressing by the hash of each folded name: slot -> index + 1.
    // Made on the second use; cheap to make, as it copies no name.
    std::vector<quint32> table;
    std::vector<quint64> tableHashes;
    quint64 lastUse = 0;
    int watch = -1; // the kernel's watch on the folder, if any

    QByteArrayView name(size_t i) const
    {
        const quint32 start = starts[i];
        const quint32 end = i + 1 < starts.size() ? starts[i + 1] - 1 : quint32(names.size() - 1);
        return QByteArrayView(names.constData() + start, end - start);
    }
};

constexpr size_t kKeptFolders = 64;
// Above either bound a listing keeps hashes, not names: 8 bytes a name.
size_t g_largestKeptListing = 200000;
constexpr qsizetype kLargestKeptNames = 8 << 20;

QHash<Bytes, Listing> g_listings;
quint64 g_uses = 0;
int g_notify = -2;                  // the watches' descriptor; -1 when there is none
QHash<int, QList<Bytes>> g_watched; // folders kept under each watch
int g_scopes = 0;                   // look-up scopes open
// Within a scope: every look-up's answer, by folder, kind and name.
QHash<QByteArray, std::pair<int, std::vector<Bytes>>> g_scopedAnswers;
// Within a scope: each folder's status as first found (0 or an errno value),
// and whether the watches were read since the scope began.
QHash<Bytes, std::pair<int, struct stat>> g_scopedStatus;
bool g_noticedInScope = false;
quint64 g_reads = 0; // passes over a folder's entries

constexpr uint32_t kEntryChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

int notifier()
{
    if (g_notify == -2)
        g_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return g_notify;
}

// By value: callers may pass a key of the map it erases from.
void forget(Bytes folder) // NOLINT(performance-unnecessary-value-param)
{
    const auto it = g_listings.find(folder);
    if (it == g_listings.end())
        return;
    const int watch = it->watch;
    g_listings.erase(it);
    if (watch < 0)
        return;
    QList<Bytes> &folders = g_watched[watch];
    folders.removeAll(folder);
    if (folders.isEmpty()) {
        g_watched.remove(watch);
        ::inotify_rm_watch(g_notify, watch);
    }
}

// Drops every listing of a folder whose entries changed since it was read.
void takeNotice()
{
    if (g_notify < 0 || g_watched.isEmpty())
        return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(g_notify, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Changes were lost: nothing kept can be trusted.
                for (const Bytes &folder : g_listings.keys())
                    forget(folder);
                continue;
            }
            const QList<Bytes> folders = g_watched.value(event->wd);
            for (const Bytes &folder : folders)
                forget(folder);
            if (event->mask & IN_IGNORED)
                g_watched.remove(event->wd);
        }
    }
}

// A watch on the very folder that `fd` has open, so that a change made
// between opening and watching is in the listing read after it.
int watchFolder(int fd)
{
    if (notifier() < 0)
        return -1;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::inotify_add_watch(g_notify, self.constData(), kEntryChanges);
}

// Local file systems that change a folder's times whenever its entries
// change. Network and user-space ones may not, or not in step with us.
bool keepsFolderTimes(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0xF2F52010: // f2fs
    case 0x4d44:     // FAT
    case 0x2011BAB0: // exFAT
    case 0x794c7630: // overlay
        return true;
    default:
        return false;
    }
}

// File systems that find a name whatever letter case it is asked in, so
// that a name found as asked may be stored otherwise.
bool ignoresCase(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4d44:     // FAT
    case 0x2011BAB0: // exFAT
    case 0x5346544e: // NTFS
    case 0x65735546: // FUSE, which may be any of them
        return true;
    default:
        return false;
    }
}

// Whether the folder's last change lies far enough before `readAt` that any
// later change must give it another modification time. A time with no
// fraction of a second may come from a file system that keeps two seconds;
// a time of zero is no time at all (the root of a FAT volume), and a time
// ahead of ours says nothing.
bool settledBefore(const struct stat &st, const timespec &readAt)
{
    const timespec m = st.st_mtim;
    if (m.tv_sec == 0 && m.tv_nsec == 0)
        return false;
    const qint64 granularityNs = m.tv_nsec != 0 ? 100'000'000 : 2'500'000'000;
    const qint64 modified = qint64(m.tv_sec) * 1'000'000'000 + m.tv_nsec;
    const qint64 read = qint64(readAt.tv_sec) * 1'000'000'000 + readAt.tv_nsec;
    return modified + granularityNs < read;
}

// "*" any run of characters, "?" exactly one, compared as the desktop does.
bool wildMatch(QStringView name, QStringView pattern)
{
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p].toUpper() == name[n].toUpper())) {
            ++n;
            ++p;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

class Matcher {
public:
    Matcher(QStringView name, bool wild) : m_wild(wild), m_pattern(name)
    {
        if (wild)
            return;
        m_key = foldedName(name);
        m_asciiKey = std::all_of(m_key.cbegin(), m_key.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (m_asciiKey)
            m_ascii = m_key.toLatin1();
    }

    const QString &key() const { return m_key; }

    bool operator()(QByteArrayView name) const
    {
        if (m_wild) {
            const QString text = hostText(name);
            if (wildMatch(text, m_pattern))
                return true;
            // "*.*" and the like also take names without an extension.
            return m_pattern.endsWith(QLatin1String(".*")) && !text.contains(QLatin1Char('.')) &&
                   wildMatch(text, m_pattern.chopped(2));
        }
        // Most names are ASCII: compare their bytes, and decode only the
        // few others whose length leaves room for a match.
        const qsizetype units = m_key.size();
        if (name.size() < units || name.size() > 3 * units)
            return false;
        if (m_asciiKey && name.size() == units) {
            bool plain = true;
            for (qsizetype i = 0; i < units; ++i) {
                const unsigned char c = static_cast<unsigned char>(name[i]);
                if (c & 0x80) {
                    plain = false;
                    break;
                }
                const char upper = (c >= 'a' && c <= 'z') ? char(c - 32) : char(c);
                if (upper != m_ascii[i])
                    return false;
            }
            if (plain)
                return true;
        } else if (std::none_of(name.begin(), name.end(), [](char c) { return c & 0x80; })) {
            return false;
        }
        return foldedName(hostText(name)) == m_key;
    }

private:
    bool m_wild;
    QStringView m_pattern;
    QString m_key;
    bool m_asciiKey = false;
    QByteArray m_ascii;
};

void evictIfFull()
{
    if (size_t(g_listings.size()) <= kKeptFolders)
        return;
    auto oldest = g_listings.begin();
    for (auto it = g_listings.begin(); it != g_listings.end(); ++it)
        if (it->lastUse < oldest->lastUse)
            oldest = it;
    forget(oldest.key());
}

quint64 hashBytes(const char *data, qsizetype size, bool upper)
{
    quint64 h = 1469598103934665603ull;
    for (qsizetype i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 32);
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// The same for names that compare equal without regard to case.
quint64 foldedHash(QByteArrayView name)
{
    if (std::none_of(name.begin(), name.end(), [](char c) { return c & 0x80; }))
        return hashBytes(name.data(), name.size(), true);
    const QByteArray folded = foldedName(hostText(name)).toUtf8();
    return hashBytes(folded.constData(), folded.size(), false);
}

quint64 keyHash(const QString &key)
{
    const QByteArray bytes = key.toUtf8();
    return hashBytes(bytes.constData(), bytes.size(), false);
}

// One pass over an open folder: the names that match, and, into `keep`
// when given, every name (or its hash, once there are too many).
int readFolder(DIR *dir, const Matcher &matches, Listing *keep, std::vector<Bytes> &out)
{
    ++g_reads;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            return errno;
        const char *n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        const QByteArrayView entryName(n, qsizetype(std::strlen(n)));
        if (keep && !keep->digested) {
            keep->starts.push_back(quint32(keep->names.size()));
            keep->names.append(entryName.data(), entryName.size());
            keep->names.append('\0');
            if (keep->starts.size() > g_largestKeptListing || keep->names.size() > kLargestKeptNames) {
                // No bigger listing is built: what is read so far becomes
                // hashes too, and the names go at once.
                keep->digested = true;
                keep->digest.reserve(keep->starts.size() * 2);
                for (size_t i = 0; i < keep->starts.size(); ++i)
                    keep->digest.push_back(foldedHash(keep->name(i)));
                keep->names = QByteArray();
                keep->starts = {};
            }
        } else if (keep) {
            keep->digest.push_back(foldedHash(entryName));
        }
        if (matches(entryName))
            out.push_back(entryName.toByteArray());
    }
}

// Reads a folder again for the names that match.
int rereadFolder(const Bytes &folder, const Matcher &matches, std::vector<Bytes> &out)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    const int error = readFolder(dir, matches, nullptr, out);
    ::closedir(dir);
    return error;
}

// Names compare without regard to case: one answer serves every case of a
// name; a pattern is kept as written.
QString answerKey(const Matcher &matches, QStringView name, bool wild)
{
    return wild ? QLatin1Char('*') + name.toString() : QLatin1Char('=') + matches.key();
}

// A look-up in a folder kept by its hashes. A hash no name has means no
// match. A hash that one name has, and that name as written or in lower
// case is there: it is that name. Anything else reads the folder once more,
// and keeps what it found.
int fromDigest(const Bytes &folder, Listing &listing, QStringView name, const Matcher &matches, bool wild,
               std::vector<Bytes> &out)
{
    const QString answerName = answerKey(matches, name, wild);
    const auto known = listing.answers.constFind(answerName);
    if (known != listing.answers.cend()) {
        out = *known;
        return 0;
    }
    if (!wild) {
        const quint64 h = keyHash(matches.key());
        const auto [first, last] = std::equal_range(listing.digest.begin(), listing.digest.end(), h);
        if (first == last)
            return 0;
        if (last - first == 1 && !listing.caseBlind) {
            for (const Bytes &candidate : {hostBytes(name), hostBytes(name.toString().toLower())}) {
                struct stat st;
                if (matches(candidate) && foldedHash(candidate) == h && lstatHost(join(folder, candidate), st)) {
                    out.push_back(candidate);
                    listing.answers.insert(answerName, out);
                    return 0;
                }
            }
        }
    }
    const int error = rereadFolder(folder, matches, out);
    if (error != 0) {
        out.clear();
        return error;
    }
    std::sort(out.begin(), out.end());
    listing.answers.insert(answerName, out);
    return 0;
}

void fromListing(Listing &listing, const Matcher &matches, bool wild, std::vector<Bytes> &out)
{
    if (wild) {
        for (size_t i = 0; i < listing.starts.size(); ++i)
            if (matches(listing.name(i)))
                out.push_back(listing.name(i).toByteArray());
        return;
    }
    if (listing.table.empty()) {
        size_t size = 16;
        while (size < 2 * listing.starts.size())
            size *= 2;
        listing.table.assign(size, 0);
        listing.tableHashes.assign(size, 0);
        for (size_t i = 0; i < listing.starts.size(); ++i) {
            const quint64 h = foldedHash(listing.name(i));
            size_t slot = size_t(h) & (size - 1);
            while (listing.table[slot])
                slot = (slot + 1) & (size - 1);
            listing.table[slot] = quint32(i + 1);
            listing.tableHashes[slot] = h;
        }
    }
    const size_t mask = listing.table.size() - 1;
    const quint64 h = keyHash(matches.key());
    for (size_t slot = size_t(h) & mask; listing.table[slot]; slot = (slot + 1) & mask) {
        const QByteArrayView name = listing.name(listing.table[slot] - 1);
        if (listing.tableHashes[slot] == h && matches(name))
            out.push_back(name.toByteArray());
    }
}

} // namespace

QString foldedName(QStringView name)
{
    QString folded(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        folded[i] = name[i].toUpper();
    return folded;
}

int namesInFolder(const Bytes &folder, QStringView name, bool wild, std::vector<Bytes> &out);

int namesIn(const Bytes &folder, QStringView name, bool wild, std::vector<Bytes> &out)
{
    if (g_scopes == 0)
        return namesInFolder(folder, name, wild, out);
    // One scan or tick asks some folders the same several times (each row
    // under C:\Windows walks through C:\): the first answer stands.
    const QByteArray key = folder + '\0' + (wild ? '*' : '=') + hostBytes(name);
    const auto known = g_scopedAnswers.constFind(key);
    if (known != g_scopedAnswers.cend()) {
        out = known->second;
        return known->first;
    }
    const int error = namesInFolder(folder, name, wild, out);
    g_scopedAnswers.insert(key, {error, out});
    return error;
}

// A folder's status: 0 or an errno value. Within a scope each folder is
// asked once, however many names are looked up in it.
int folderStatus(const Bytes &folder, struct stat &st)
{
    if (g_scopes == 0)
        return statHost(folder, st) ? 0 : errno;
    const auto known = g_scopedStatus.constFind(folder);
    if (known != g_scopedStatus.cend()) {
        st = known->second;
        return known->first;
    }
    const int error = statHost(folder, st) ? 0 : errno;
    g_scopedStatus.insert(folder, {error, st});
    return error;
}

// Reads a folder whose listing is not kept (or no longer holds), and keeps
// what may be kept of it.
int readListing(const Bytes &folder, QStringView name, bool wild, const Matcher &matches, std::vector<Bytes> &out)
{
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    const bool local = keepsFolderTimes(fd);
    const int watch = local ? watchFolder(fd) : -1;
    const bool keep = local && (watch >= 0 || settledBefore(opened, readAt));
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // Within a look-up scope every folder is read once, even one whose
    // listing could not be trusted beyond it.
    const bool scoped = !keep && g_scopes > 0;
    Listing listing;
    listing.identity = Identity(opened);
    listing.caseBlind = ignoresCase(fd);
    const int readError = readFolder(dir, matches, keep || scoped ? &listing : nullptr, out);
    ::closedir(dir);
    if (listing.digested) {
        std::sort(listing.digest.begin(), listing.digest.end());
        listing.digest.shrink_to_fit();
        if (readError == 0) {
            std::vector<Bytes> found = out;
            std::sort(found.begin(), found.end());
            listing.answers.emplace(answerKey(matches, name, wild), std::move(found));
        }
    }
    if (readError == 0 && (keep || scoped)) {
        listing.lastUse = ++g_uses;
        listing.watch = watch;
        listing.scoped = scoped;
        g_listings.emplace(folder, std::move(listing));
        if (watch >= 0 && !g_watched[watch].contains(folder))
            g_watched[watch].append(folder);
        evictIfFull();
    } else if (watch >= 0 && !g_watched.contains(watch)) {
        ::inotify_rm_watch(g_notify, watch);
    }
    if (readError != 0) {
        out.clear();
        return readError;
    }
    std::sort(out.begin(), out.end());
    return 0;
}

int namesInFolder(const Bytes &folder, QStringView name, bool wild, std::vector<Bytes> &out)
{
    out.clear();
    if (g_readRecord)
        g_readRecord->listed.insert(folder);
    struct stat st;
    if (const int error = folderStatus(folder, st))
        return error;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    const Matcher matches(name, wild);

    // A scope takes the folders as they were when it began: the changes
    // reported since the last look-up are read once in it.
    if (g_scopes == 0 || !g_noticedInScope) {
        takeNotice();
        g_noticedInScope = g_scopes > 0;
    }
    auto kept = g_listings.find(folder);
    if (kept != g_listings.end()) {
        if (kept->identity == Identity(st)) {
            kept->lastUse = ++g_uses;
            if (kept->digested)
                return fromDigest(folder, *kept, name, matches, wild, out);
            fromListing(*kept, matches, wild, out);
            std::sort(out.begin(), out.end());
            return 0;
        }
        forget(folder);
    }
    return readListing(folder, name, wild, matches, out);
}

void beginLookupScope()
{
    ++g_scopes;
}

void endLookupScope()
{
    if (--g_scopes > 0)
        return;
    g_scopedAnswers.clear();
    g_scopedStatus.clear();
    g_noticedInScope = false;
    QList<Bytes> scoped;
    for (auto it = g_listings.cbegin(); it != g_listings.cend(); ++it)
        if (it->scoped)
            scoped << it.key();
    for (const Bytes &folder : scoped)
        forget(folder);
}

quint64 folderReads()
{
    return g_reads;
}

size_t setLargestKeptListing(size_t names)
{
    const size_t previous = g_largestKeptListing;
    g_largestKeptListing = names;
    return previous;
}

} // namespace platform::detail
