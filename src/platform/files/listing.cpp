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
//
// On a file system whose every change the kernel hears of, a change the
// kernel tells of is applied to the kept listing instead of reading the
// folder again: reading a million names takes a second, applying one takes
// microseconds. The events only say which names to look at; whether each is
// there is asked of the folder itself when they are applied, since an event
// does not always tell it (two names swapped give "moved from" for a name
// that stays). Events lost, the folder itself moved, deleted or unmounted,
// or anything else unforeseen, and the listing is dropped and read afresh.

#include "platform/files/host.h"
#include "platform/files/paths.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <optional>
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

    // The kernel's events on the folder are applied to it, not a reason to
    // read it again.
    bool followsEvents = false;
    bool changed = false; // events were applied since its identity was last confirmed
    quint64 seenUpTo = 0; // the events up to this number are in it
    size_t goneNames = 0; // names removed since the read, marked and passed over
    // Hashes of the names that came and went since the read, sorted, to be
    // merged into the digest once there are many.
    std::vector<quint64> added;
    std::vector<quint64> removed;
    // Hashes whose number of names is not known: a name that came by a move
    // where a name of that hash may already have been, or that changed while
    // the folder was read. A look-up of such a name reads the folder for it.
    QSet<quint64> unsure;
    // Names that changed since the read, and whether the digest counts them.
    QHash<Bytes, bool> known;

    bool gone(size_t i) const { return names.at(starts[i]) == '/'; }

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

// The kernel's events, read but not yet applied to every listing: a folder
// read anew takes those of its own at once, the others wait for the next
// look-up outside the scope under way. Numbered, so that each listing takes
// only those that came after it was read.
struct Event {
    int watch;
    uint32_t mask;
    Bytes name;
    quint64 number;
};
std::vector<Event> g_events;
quint64 g_lastEvent = 0;
bool g_eventsLost = false; // since the events were last applied
// More events than this waiting counts as losing them, as the kernel's own
// queue does when it is full.
size_t g_eventQueueLimit = 1 << 16;
// Beyond these, what a digest does not know is too much to carry along.
constexpr qsizetype kMostUnsure = 4096;
constexpr qsizetype kMostKnown = 1 << 16;
constexpr size_t kMostDigestChanges = 4096;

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

// A watch on the very folder that `fd` has open, so that a change made
// between opening and watching is in the listing read after it.
int watchFolder(int fd)
{
    if (notifier() < 0)
        return -1;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::inotify_add_watch(g_notify, self.constData(), kEntryChanges);
}

unsigned long fileSystemOf(int fd)
{
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 ? static_cast<unsigned long>(fs.f_type) : 0;
}

// File systems where the kernel hears of every change to a folder's
// entries, by the names they are stored under: on a disk or in memory of
// this machine, not on a network, in user space or in layers changed below.
bool reportsEveryChange(unsigned long type)
{
    switch (type) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0xF2F52010: // f2fs
        return true;
    default:
        return false;
    }
}

// Local file systems that change a folder's times whenever its entries
// change: those above, and a few whose names the kernel may hear of
// otherwise than they are stored. Network and user-space ones may not, or
// not in step with us.
bool keepsFolderTimes(unsigned long type)
{
    return reportsEveryChange(type) || type == 0x4d44 /* FAT */ || type == 0x2011BAB0 /* exFAT */ ||
           type == 0x794c7630 /* overlay */;
}

// File systems that find a name whatever letter case it is asked in, so
// that a name found as asked may be stored otherwise.
bool ignoresCase(unsigned long type)
{
    if (type == 0)
        return true;
    switch (type) {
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

// A digest with its changes: the names counted under a hash.
qsizetype hashCount(const Listing &listing, quint64 h)
{
    const auto count = [h](const std::vector<quint64> &v) {
        const auto [first, last] = std::equal_range(v.begin(), v.end(), h);
        return qsizetype(last - first);
    };
    return count(listing.digest) + count(listing.added) - count(listing.removed);
}

void mergeDigestChanges(Listing &listing)
{
    std::vector<quint64> merged;
    merged.reserve(listing.digest.size() + listing.added.size());
    std::merge(listing.digest.begin(), listing.digest.end(), listing.added.begin(), listing.added.end(),
               std::back_inserter(merged));
    listing.digest.clear();
    std::set_difference(merged.begin(), merged.end(), listing.removed.begin(), listing.removed.end(),
                        std::back_inserter(listing.digest));
    listing.added.clear();
    listing.removed.clear();
}

// Takes one of `h` out of `from` if there is one there, else puts one into
// `to`: a name that comes undoes one that went, and the other way round.
void countChange(std::vector<quint64> &from, std::vector<quint64> &to, quint64 h)
{
    const auto at = std::lower_bound(from.begin(), from.end(), h);
    if (at != from.end() && *at == h)
        from.erase(at);
    else
        to.insert(std::upper_bound(to.begin(), to.end(), h), h);
}

// The names of a digested folder: whether the digest counts the name before
// and after. False when it cannot count what is not there.
bool recount(Listing &listing, quint64 h, bool before, bool now)
{
    if (before == now)
        return true;
    if (now)
        countChange(listing.removed, listing.added, h);
    else if (hashCount(listing, h) == 0)
        return false;
    else
        countChange(listing.added, listing.removed, h);
    if (listing.added.size() + listing.removed.size() > kMostDigestChanges)
        mergeDigestChanges(listing);
    return true;
}

// Every answer the name matches holds it exactly while it is there.
void updateAnswers(Listing &listing, const Bytes &name, bool now)
{
    for (auto it = listing.answers.begin(); it != listing.answers.end(); ++it) {
        const QString &key = it.key();
        if (!Matcher(QStringView(key).mid(1), key.startsWith(QLatin1Char('*')))(name))
            continue;
        std::vector<Bytes> &found = it.value();
        const auto at = std::lower_bound(found.begin(), found.end(), name);
        const bool there = at != found.end() && *at == name;
        if (now && !there)
            found.insert(at, name);
        else if (!now && there)
            found.erase(at);
    }
}

// One name changed in a digested folder. Whether the digest counted it
// before comes from what is known of it: a name it never had of that hash,
// a name it has followed since, or else the first change the kernel told of
// since the read (made: it was not there; removed or moved away: it was).
// A name moved in may have replaced one of the same name, and one changed
// while the folder was read may or may not be in the read: the number of
// names of such a hash is no longer known.
bool changeHashed(Listing &listing, const Bytes &name, uint32_t firstChange, bool now, bool whileRead)
{
    updateAnswers(listing, name, now);
    const quint64 h = foldedHash(name);
    if (listing.unsure.contains(h))
        return true;
    std::optional<bool> before;
    const auto known = listing.known.constFind(name);
    if (known != listing.known.cend())
        before = *known;
    else if (hashCount(listing, h) == 0 || (!whileRead && (firstChange & IN_CREATE)))
        before = false;
    else if (!whileRead && (firstChange & (IN_DELETE | IN_MOVED_FROM)))
        before = true;
    if (!before) {
        listing.unsure.insert(h);
        return listing.unsure.size() <= kMostUnsure;
    }
    if (!recount(listing, h, *before, now))
        return false;
    listing.known.insert(name, now);
    return listing.known.size() <= kMostKnown;
}

// Open addressing by the hash of each folded name: made on the second use,
// and again once it is half full. Cheap to make, as it copies no name.
void makeTable(Listing &listing)
{
    size_t size = 16;
    while (size < 2 * listing.starts.size())
        size *= 2;
    listing.table.assign(size, 0);
    listing.tableHashes.assign(size, 0);
    for (size_t i = 0; i < listing.starts.size(); ++i) {
        if (listing.gone(i))
            continue;
        const quint64 h = foldedHash(listing.name(i));
        size_t slot = size_t(h) & (size - 1);
        while (listing.table[slot])
            slot = (slot + 1) & (size - 1);
        listing.table[slot] = quint32(i + 1);
        listing.tableHashes[slot] = h;
    }
}

// The hashes of the names kept so far take the names' place.
void digestNames(Listing &listing)
{
    listing.digested = true;
    listing.digest.reserve(listing.starts.size() * 2);
    for (size_t i = 0; i < listing.starts.size(); ++i)
        if (!listing.gone(i))
            listing.digest.push_back(foldedHash(listing.name(i)));
    listing.names = QByteArray();
    listing.starts = {};
    listing.table = {};
    listing.tableHashes = {};
    listing.goneNames = 0;
}

void dropGoneNames(Listing &listing)
{
    QByteArray names;
    std::vector<quint32> starts;
    names.reserve(listing.names.size());
    starts.reserve(listing.starts.size() - listing.goneNames);
    for (size_t i = 0; i < listing.starts.size(); ++i) {
        if (listing.gone(i))
            continue;
        starts.push_back(quint32(names.size()));
        const QByteArrayView name = listing.name(i);
        names.append(name.data(), name.size());
        names.append('\0');
    }
    listing.names = std::move(names);
    listing.starts = std::move(starts);
    listing.table = {};
    listing.tableHashes = {};
    listing.goneNames = 0;
}

// One name changed in a folder whose names are kept.
void changeName(Listing &listing, const Bytes &name, bool now)
{
    if (listing.table.empty())
        makeTable(listing);
    const size_t mask = listing.table.size() - 1;
    const quint64 h = foldedHash(name);
    size_t slot = size_t(h) & mask;
    for (; listing.table[slot]; slot = (slot + 1) & mask) {
        const size_t i = listing.table[slot] - 1;
        if (listing.tableHashes[slot] == h && !listing.gone(i) && listing.name(i) == name)
            break;
    }
    const bool there = listing.table[slot] != 0;
    if (there && !now) {
        // A name holds no "/": the mark cannot be a name.
        listing.names[listing.starts[listing.table[slot] - 1]] = '/';
        ++listing.goneNames;
    } else if (!there && now) {
        listing.starts.push_back(quint32(listing.names.size()));
        listing.names.append(name);
        listing.names.append('\0');
        listing.table[slot] = quint32(listing.starts.size());
        listing.tableHashes[slot] = h;
        if (2 * listing.starts.size() > listing.table.size())
            listing.table = {};
    }
}

// Within the bounds of a listing that keeps names, or else its hashes.
void keepBounded(Listing &listing)
{
    if (listing.digested)
        return;
    if (listing.goneNames > 64 && 2 * listing.goneNames > listing.starts.size())
        dropGoneNames(listing);
    if (listing.starts.size() - listing.goneNames > g_largestKeptListing || listing.names.size() > kLargestKeptNames) {
        digestNames(listing);
        std::sort(listing.digest.begin(), listing.digest.end());
    }
}

struct Change {
    Bytes name;
    uint32_t first; // the kind of its first event
};

// The names that the events tell of, each once; none when the events tell
// of anything but names come and gone.
std::optional<std::vector<Change>> changesIn(const std::vector<const Event *> &events)
{
    constexpr uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    std::vector<Change> changes;
    QSet<Bytes> seen;
    for (const Event *event : events) {
        if (event->name.isEmpty() || (event->mask & ~(kNameChanges | IN_ISDIR)) || !(event->mask & kNameChanges))
            return std::nullopt;
        if (!seen.contains(event->name)) {
            seen.insert(event->name);
            changes.push_back({event->name, event->mask});
        }
    }
    return changes;
}

// Applies changed names to a listing: each is there or not as the folder
// `dirFd` (the listing's very folder) has it now. False when that cannot be
// told: the listing no longer holds.
bool applyChanges(int dirFd, Listing &listing, const std::vector<Change> &changes, bool whileRead)
{
    for (const Change &change : changes) {
        struct stat st;
        bool now = ::fstatat(dirFd, change.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!now && errno != ENOENT)
            return false;
        if (!listing.digested)
            changeName(listing, change.name, now);
        else if (!changeHashed(listing, change.name, change.first, now, whileRead))
            return false;
    }
    listing.changed = listing.changed || !changes.empty();
    keepBounded(listing);
    return true;
}

// Applies a kept folder's events; false when the listing no longer holds.
bool applyEvents(const Bytes &folder, Listing &listing, const std::vector<const Event *> &events)
{
    if (!listing.followsEvents)
        return false;
    const std::optional<std::vector<Change>> changes = changesIn(events);
    if (!changes)
        return false;
    // The folder where the path leads now, and only if it is the one read.
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool same = ::fstat(fd, &st) == 0 && st.st_dev == listing.identity.dev && st.st_ino == listing.identity.ino;
    const bool applied = same && applyChanges(fd, listing, *changes, false);
    ::close(fd);
    return applied;
}

// Reads what the kernel told into g_events.
void readEvents()
{
    if (g_notify < 0)
        return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(g_notify, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            ++g_lastEvent;
            if ((event->mask & IN_Q_OVERFLOW) || g_events.size() >= g_eventQueueLimit) {
                g_eventsLost = true;
                g_events.clear();
            }
            if (!g_eventsLost)
                g_events.push_back({event->wd, event->mask, event->len ? Bytes(event->name) : Bytes(), g_lastEvent});
        }
    }
}

// Brings every kept listing up to what the kernel told of its folder, and
// drops those that this cannot be done for.
void takeNotice()
{
    if (g_notify < 0 || g_watched.isEmpty()) {
        g_events.clear();
        g_eventsLost = false;
        return;
    }
    readEvents();
    if (g_eventsLost) {
        // Changes were lost: nothing kept can be trusted.
        for (const Bytes &folder : g_listings.keys())
            forget(folder);
        g_events.clear();
        g_eventsLost = false;
        return;
    }
    QHash<Bytes, std::vector<const Event *>> byFolder;
    QList<Bytes> order;
    QSet<int> dropped;
    for (const Event &event : g_events) {
        for (const Bytes &folder : g_watched.value(event.watch)) {
            const auto kept = g_listings.constFind(folder);
            if (kept == g_listings.cend() || event.number <= kept->seenUpTo)
                continue;
            std::vector<const Event *> &mine = byFolder[folder];
            if (mine.empty())
                order << folder;
            mine.push_back(&event);
        }
        if (event.mask & IN_IGNORED)
            dropped.insert(event.watch);
    }
    for (const Bytes &folder : std::as_const(order)) {
        const auto kept = g_listings.find(folder);
        if (kept != g_listings.end() && !applyEvents(folder, *kept, byFolder.value(folder)))
            forget(folder);
    }
    // The kernel has dropped these watches: whatever they kept is gone above.
    for (const int watch : std::as_const(dropped))
        g_watched.remove(watch);
    g_events.clear();
}

// Whether the kernel has told of changes to the folder that are not yet in
// its listing, and nothing worse.
bool changesWaitFor(const Listing &listing)
{
    readEvents();
    if (g_eventsLost || listing.watch < 0)
        return false;
    return std::any_of(g_events.cbegin(), g_events.cend(), [&](const Event &event) {
        return event.watch == listing.watch && event.number > listing.seenUpTo;
    });
}

// A listing just read takes the changes the kernel told of while it was
// read (or since), which the read may or may not hold. False when the
// listing cannot be kept.
bool takeChangesWhileRead(int dirFd, Listing &listing)
{
    readEvents();
    listing.seenUpTo = g_lastEvent;
    if (g_eventsLost)
        return false;
    std::vector<const Event *> mine;
    for (const Event &event : g_events)
        if (event.watch == listing.watch)
            mine.push_back(&event);
    if (mine.empty())
        return true;
    if (!listing.followsEvents)
        return false;
    const std::optional<std::vector<Change>> changes = changesIn(mine);
    return changes && applyChanges(dirFd, listing, *changes, true);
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
                digestNames(*keep);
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
// and keeps what it found, which the changes told of keep up to date.
int fromDigest(const Bytes &folder, Listing &listing, QStringView name, const Matcher &matches, bool wild,
               std::vector<Bytes> &out)
{
    const QString answerName = answerKey(matches, name, wild);
    const auto known = listing.answers.constFind(answerName);
    if (known != listing.answers.cend()) {
        out = *known;
        return 0;
    }
    const quint64 h = wild ? 0 : keyHash(matches.key());
    if (!wild && !listing.unsure.contains(h)) {
        const qsizetype count = hashCount(listing, h);
        if (count == 0)
            return 0;
        // Not kept among the answers: the one name counted may be another
        // of that hash, and the one found one made since.
        if (count == 1 && !listing.caseBlind) {
            for (const Bytes &candidate : {hostBytes(name), hostBytes(name.toString().toLower())}) {
                struct stat st;
                if (matches(candidate) && foldedHash(candidate) == h && lstatHost(join(folder, candidate), st)) {
                    out.push_back(candidate);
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
            if (!listing.gone(i) && matches(listing.name(i)))
                out.push_back(listing.name(i).toByteArray());
        return;
    }
    if (listing.table.empty())
        makeTable(listing);
    const size_t mask = listing.table.size() - 1;
    const quint64 h = keyHash(matches.key());
    for (size_t slot = size_t(h) & mask; listing.table[slot]; slot = (slot + 1) & mask) {
        const size_t i = listing.table[slot] - 1;
        if (listing.tableHashes[slot] == h && !listing.gone(i) && matches(listing.name(i)))
            out.push_back(listing.name(i).toByteArray());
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

// Keeps a listing just read: for good, or else until the look-up scope
// ends.
void keepListing(const Bytes &folder, Listing &&listing, bool forGood)
{
    const int watch = listing.watch;
    listing.lastUse = ++g_uses;
    listing.scoped = !forGood;
    if (!forGood) {
        listing.watch = -1;
        listing.followsEvents = false;
    }
    const int kept = listing.watch;
    g_listings.emplace(folder, std::move(listing));
    if (kept >= 0 && !g_watched[kept].contains(folder))
        g_watched[kept].append(folder);
    else if (kept < 0 && watch >= 0 && !g_watched.contains(watch))
        ::inotify_rm_watch(g_notify, watch);
    evictIfFull();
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
    const unsigned long type = fileSystemOf(fd);
    const bool local = keepsFolderTimes(type);
    const int watch = local ? watchFolder(fd) : -1;
    bool keep = local && (watch >= 0 || settledBefore(opened, readAt));
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // Within a look-up scope every folder is read once, even one whose
    // listing could not be trusted beyond it.
    const bool inScope = g_scopes > 0;
    Listing listing;
    listing.identity = Identity(opened);
    listing.caseBlind = ignoresCase(type);
    listing.watch = watch;
    listing.followsEvents = watch >= 0 && reportsEveryChange(type);
    const int readError = readFolder(dir, matches, keep || inScope ? &listing : nullptr, out);
    if (listing.digested) {
        std::sort(listing.digest.begin(), listing.digest.end());
        listing.digest.shrink_to_fit();
        if (readError == 0) {
            std::vector<Bytes> found = out;
            std::sort(found.begin(), found.end());
            listing.answers.emplace(answerKey(matches, name, wild), std::move(found));
        }
    }
    if (readError == 0 && keep && watch >= 0)
        keep = takeChangesWhileRead(::dirfd(dir), listing);
    ::closedir(dir);
    if (readError == 0 && (keep || inScope))
        keepListing(folder, std::move(listing), keep);
    else if (watch >= 0 && !g_watched.contains(watch))
        ::inotify_rm_watch(g_notify, watch);
    if (readError != 0) {
        out.clear();
        return readError;
    }
    std::sort(out.begin(), out.end());
    return 0;
}

// Whether a kept listing holds for the folder as it is now. Its identity
// may differ by what the changes applied to it made: then it is the same
// folder with those changes, or with changes the kernel has told of that
// are not applied yet, as a scope takes them.
bool stillHolds(Listing &listing, const Identity &now)
{
    if (listing.identity == now) {
        listing.changed = false;
        return true;
    }
    if (!listing.followsEvents || listing.identity.dev != now.dev || listing.identity.ino != now.ino)
        return false;
    if (listing.changed) {
        listing.identity = now;
        listing.changed = false;
        return true;
    }
    return changesWaitFor(listing);
}

int namesInFolder(const Bytes &folder, QStringView name, bool wild, std::vector<Bytes> &out)
{
    out.clear();
    if (g_readRecord)
        g_readRecord->listed.insert(folder);
    // A scope takes the folders as they were when it began: the changes
    // reported since the last look-up are read once in it, and before the
    // folder's status, so that a change made in between is one waiting.
    if (g_scopes == 0 || !g_noticedInScope) {
        takeNotice();
        g_noticedInScope = g_scopes > 0;
    }
    struct stat st;
    if (const int error = folderStatus(folder, st))
        return error;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    const Matcher matches(name, wild);

    auto kept = g_listings.find(folder);
    if (kept != g_listings.end()) {
        if (stillHolds(*kept, Identity(st))) {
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

size_t setEventQueueLimit(size_t events)
{
    const size_t previous = g_eventQueueLimit;
    g_eventQueueLimit = events;
    return previous;
}

void forgetListings()
{
    for (const Bytes &folder : g_listings.keys())
        forget(folder);
}

} // namespace platform::detail
