// Folder look-ups: one pass over a folder's entries, and a folder's listing
// kept for the next look-up while it provably still holds.
//
// A kept listing is used again only while the folder is the same folder with
// the same modification and change times, size and link count, and only if
// it was read after the folder's last change had settled: a change within the
// time granularity of the file system (two seconds on FAT) could leave the
// times as they were, so a listing read that soon is not kept. Only local
// file systems that keep their folders' times are trusted at all.

#include "platform/files/host.h"
#include "platform/files/paths.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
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
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec
            && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec && size == o.size
            && nlink == o.nlink;
    }
};

struct Listing {
    Identity identity;
    QByteArray names;               // every name, each ending in NUL
    std::vector<quint32> starts;
    QHash<QString, std::vector<quint32>> byFoldedName; // made on the second use
    quint64 lastUse = 0;

    QByteArrayView name(size_t i) const
    {
        const quint32 start = starts[i];
        const quint32 end = i + 1 < starts.size() ? starts[i + 1] - 1 : quint32(names.size() - 1);
        return QByteArrayView(names.constData() + start, end - start);
    }
};

constexpr size_t kKeptFolders = 64;
constexpr size_t kLargestKeptListing = 1000000;

std::mutex g_mutex;
QHash<Bytes, Listing> g_listings;
quint64 g_uses = 0;

// Local file systems that change a folder's times whenever its entries
// change. Network and user-space ones may not, or not in step with us.
bool keepsFolderTimes(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:        // ext2, ext3, ext4
    case 0x58465342:    // xfs
    case 0x9123683E:    // btrfs
    case 0x01021994:    // tmpfs
    case 0xF2F52010:    // f2fs
    case 0x4d44:        // FAT
    case 0x2011BAB0:    // exFAT
    case 0x794c7630:    // overlay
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
            return m_pattern.endsWith(QLatin1String(".*")) && !text.contains(QLatin1Char('.'))
                && wildMatch(text, m_pattern.chopped(2));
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
    g_listings.erase(oldest);
}

void fromListing(Listing &listing, const Matcher &matches, bool wild, std::vector<Bytes> &out)
{
    if (wild) {
        for (size_t i = 0; i < listing.starts.size(); ++i)
            if (matches(listing.name(i)))
                out.push_back(listing.name(i).toByteArray());
        return;
    }
    if (listing.byFoldedName.isEmpty() && !listing.starts.empty()) {
        listing.byFoldedName.reserve(qsizetype(listing.starts.size()));
        for (size_t i = 0; i < listing.starts.size(); ++i)
            listing.byFoldedName[foldedName(hostText(listing.name(i)))].push_back(quint32(i));
    }
    const auto it = listing.byFoldedName.constFind(matches.key());
    if (it == listing.byFoldedName.cend())
        return;
    for (const quint32 i : *it)
        out.push_back(listing.name(i).toByteArray());
}

} // namespace

QString foldedName(QStringView name)
{
    QString folded(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        folded[i] = name[i].toUpper();
    return folded;
}

int namesIn(const Bytes &folder, QStringView name, bool wild, std::vector<Bytes> &out)
{
    out.clear();
    struct stat st;
    if (!statHost(folder, st))
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    const Matcher matches(name, wild);

    std::lock_guard lock(g_mutex);
    auto kept = g_listings.find(folder);
    if (kept != g_listings.end()) {
        if (kept->identity == Identity(st)) {
            kept->lastUse = ++g_uses;
            fromListing(*kept, matches, wild, out);
            std::sort(out.begin(), out.end());
            return 0;
        }
        g_listings.erase(kept);
    }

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
    const bool keep = keepsFolderTimes(fd) && settledBefore(opened, readAt);
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    Listing listing;
    listing.identity = Identity(opened);
    int readError = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            readError = errno;
            break;
        }
        const char *n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        const QByteArrayView entryName(n, qsizetype(std::strlen(n)));
        if (keep) {
            listing.starts.push_back(quint32(listing.names.size()));
            listing.names.append(entryName.data(), entryName.size());
            listing.names.append('\0');
        }
        if (matches(entryName))
            out.push_back(entryName.toByteArray());
    }
    ::closedir(dir);
    if (readError != 0) {
        out.clear();
        return readError;
    }
    if (keep && listing.starts.size() <= kLargestKeptListing && listing.names.size() < qsizetype(UINT32_MAX)) {
        listing.lastUse = ++g_uses;
        g_listings.insert(folder, std::move(listing));
        evictIfFull();
    }
    std::sort(out.begin(), out.end());
    return 0;
}

} // namespace platform::detail
