#include "platform/files/readwatch.h"

#include "platform/files/host.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Everything that can make a folder lead elsewhere or hold other entries,
// or an entry look otherwise (mode, hidden and system). Contents do not
// count: nothing here reads them.
constexpr uint32_t kChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW;
// Links followed on the way to one place, as the kernel allows.
constexpr int kMostLinks = 40;

// One place: an entry, and each folder from "/" down to it with the name
// looked up there, links followed as the kernel follows them (the last one
// only when `followLast`). False when the places cannot all be told.
template <typename Place>
bool placesOf(QHash<QByteArray, Place> &places, const QByteArray &path, bool followLast, bool listed)
{
    if (!path.startsWith('/'))
        return false;
    QList<QByteArray> rest = path.split('/');
    QByteArray folder = QByteArrayLiteral("/");
    int links = 0;
    while (!rest.isEmpty()) {
        const QByteArray part = rest.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            // The folder so far holds no link: its parent is the one above.
            folder = detail::parentOf(folder);
            continue;
        }
        places[folder].names.insert(part);
        const QByteArray entry = detail::join(folder, part);
        struct stat st;
        if (::lstat(entry.constData(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR || errno == EACCES;
        const bool last = std::none_of(rest.cbegin(), rest.cend(), [](const QByteArray &p) { return !p.isEmpty(); });
        if (S_ISLNK(st.st_mode) && (!last || followLast)) {
            if (++links > kMostLinks)
                return false;
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length = ::readlink(entry.constData(), target.data(), size_t(target.size()));
            if (length <= 0 || length >= target.size())
                return false;
            target.truncate(length);
            if (target.startsWith('/'))
                folder = QByteArrayLiteral("/");
            rest = target.split('/') + rest;
            continue;
        }
        if (last) {
            Place &self = places[entry];
            self.everyEntry = self.everyEntry || (listed && S_ISDIR(st.st_mode));
            return true;
        }
        if (!S_ISDIR(st.st_mode))
            return true;
        folder = entry;
    }
    // The root itself.
    Place &self = places[folder];
    self.everyEntry = self.everyEntry || listed;
    return true;
}

// Whether the kernel hears of every change to the place: it does on a disk
// or in memory of this machine, but not for a network or user-space file
// system changed from elsewhere, where a watch would stay silent.
bool changesAreReported(const QByteArray &place)
{
    struct statfs fs;
    if (::statfs(place.constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

ReadWatch::ReadWatch()
{
    m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_mounts = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    // Open, the table counts as read: only later mounts are news.
    if (m_mounts >= 0) {
        pollfd p{m_mounts, POLLPRI, 0};
        ::poll(&p, 1, 0);
    }
}

ReadWatch::~ReadWatch()
{
    if (m_notify >= 0)
        ::close(m_notify);
    if (m_mounts >= 0)
        ::close(m_mounts);
}

bool ReadWatch::changesNoticed()
{
    bool changed = false;
    if (m_mounts >= 0) {
        pollfd p{m_mounts, POLLPRI, 0};
        if (::poll(&p, 1, 0) != 0 && (p.revents & (POLLERR | POLLPRI)))
            changed = true;
    }
    if (m_notify < 0)
        return changed;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t length = ::read(m_notify, buffer, sizeof buffer);
        if (length <= 0)
            return changed;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                changed = true;
                continue;
            }
            const auto watched = m_watches.constFind(event->wd);
            if (watched == m_watches.cend())
                continue;
            // Most folders on the way are passed through by one name; what
            // happens to their other entries changes nothing here.
            if (event->len == 0 || (event->mask & (IN_IGNORED | IN_UNMOUNT)) || watched->everyEntry ||
                watched->names.contains(QByteArray(event->name)))
                changed = true;
            // The kernel has dropped this watch: its place is watched anew
            // by the next round that needs it.
            if (event->mask & IN_IGNORED)
                m_watches.remove(event->wd);
        }
    }
}

void ReadWatch::forgetProof()
{
    m_watchedPlaces.clear();
    m_holds = false;
}

void ReadWatch::dropWatches()
{
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it)
        ::inotify_rm_watch(m_notify, it.key());
    m_watches.clear();
    m_watchedPlaces.clear();
    // What the old watches still had to tell is of no interest.
    changesNoticed();
    m_holds = false;
}

// Watches every place, keeping the watches that earlier rounds set where
// they still serve: the kernel's first watch on a folder visits each of its
// entries that it holds in memory (a tenth of a second for a million), a
// second one on the same folder costs nothing.
bool ReadWatch::watchAll(const QHash<QByteArray, Watched> &places)
{
    QHash<int, Watched> watches;
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        const int wd =
            changesAreReported(it.key()) ? ::inotify_add_watch(m_notify, it.key().constData(), kChanges) : -1;
        if (wd < 0) {
            // The caller drops them all, those set just now with the others.
            m_watches.insert(watches);
            return false;
        }
        Watched &w = watches[wd];
        w.everyEntry = w.everyEntry || it->everyEntry;
        w.names.unite(it->names);
    }
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it)
        if (!watches.contains(it.key()))
            ::inotify_rm_watch(m_notify, it.key());
    m_watches = std::move(watches);
    m_watchedPlaces = places;
    return true;
}

bool ReadWatch::holds(const QByteArray &inputs)
{
    if (changesNoticed())
        forgetProof();
    return m_holds && inputs == m_inputs;
}

void ReadWatch::run(const QByteArray &inputs, const std::function<void()> &work)
{
    m_holds = false;
    detail::ReadRecord record;
    {
        struct Recording {
            detail::ReadRecord *outer = detail::g_readRecord;
            explicit Recording(detail::ReadRecord *r) { detail::g_readRecord = r; }
            ~Recording() { detail::g_readRecord = outer; }
        } recording(&record);
        work();
    }
    m_inputs = inputs;
    if (m_notify < 0 || m_mounts < 0)
        return;

    QHash<QByteArray, Watched> places;
    bool known = true;
    for (const QByteArray &path : std::as_const(record.entries))
        known = known && placesOf(places, path, false, false);
    for (const QByteArray &path : std::as_const(record.followed))
        known = known && placesOf(places, path, true, false);
    for (const QByteArray &path : std::as_const(record.listed))
        known = known && placesOf(places, path, true, true);
    // Read last: a change during the run or the walk above is in it.
    const bool changed = changesNoticed();
    if (!known) {
        dropWatches();
        return;
    }
    bool allWatched = !changed && !m_watches.isEmpty();
    for (auto it = places.cbegin(); allWatched && it != places.cend(); ++it) {
        const auto w = m_watchedPlaces.constFind(it.key());
        allWatched = w != m_watchedPlaces.cend() && (w->everyEntry || !it->everyEntry) && w->names.contains(it->names);
    }
    if (allWatched) {
        m_holds = true;
        return;
    }
    // Watches set only now prove nothing about this run: the next one,
    // made under them, may.
    forgetProof();
    if (!watchAll(places))
        dropWatches();
}

} // namespace platform
