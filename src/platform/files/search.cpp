// Find first / next / close.

#include "platform/files/search.h"

#include "platform/files/attributes.h"
#include "platform/files/host.h"
#include "platform/files/paths.h"

#include <vector>

namespace platform {

// A search in progress: the names that matched when it began, taken one by
// one, so that entries deleted meanwhile are passed over.
struct SearchState {
    detail::Bytes folder;
    std::vector<detail::Bytes> names;
    size_t next = 0;
    int excluded = 0;
};

namespace {

bool hasWildcards(QStringView name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

} // namespace

int FindFirst(const QString &path, int attr, TSearchRec &rec)
{
    FindClose(rec);
    rec.Name.clear();
    rec.FoundAt = HostPath();
    rec.Attr = 0;
    rec.Size = 0;
    rec.Time = QDateTime();

    const detail::Location location = detail::locate(path);
    if (location.error == EINVAL)
        return kFileNotFound;
    if (location.error)
        return kPathNotFound;
    if (location.parts.isEmpty() || location.trailingSeparator)
        return kFileNotFound;

    QStringList folderParts = location.parts;
    const QString name = folderParts.takeLast();
    const detail::Walked folder = detail::walk(location.root, folderParts);
    if (folder.existing != folderParts.size())
        return kPathNotFound;

    auto state = std::make_shared<SearchState>();
    // Where the folder really is, so that what the search reports names no
    // link on the way: a link found there later was put there since.
    state->folder = detail::realPath(folder.host);
    if (state->folder.isEmpty())
        state->folder = folder.host;
    state->excluded = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    // One pass over the folder; only the entries whose names match are
    // looked at any closer.
    if (detail::namesIn(folder.host, name, hasWildcards(name), state->names) != 0)
        return kPathNotFound;
    rec.state = std::move(state);
    if (FindNext(rec) != 0) {
        FindClose(rec);
        return kFileNotFound;
    }
    return 0;
}

int FindNext(TSearchRec &rec)
{
    SearchState *state = rec.state.get();
    if (!state)
        return kNoMoreFiles;
    while (state->next < state->names.size()) {
        const detail::Bytes &name = state->names.at(state->next++);
        const detail::Bytes host = detail::join(state->folder, name);
        const int attr = detail::attributesOf(host);
        if (attr < 0 || (attr & state->excluded))
            continue;
        struct stat st;
        if (!detail::lstatHost(host, st))
            continue;
        rec.Name = hostText(name);
        rec.FoundAt = HostPath::fromBytes(host);
        rec.Attr = attr;
        rec.Size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
        rec.Time = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
        return 0;
    }
    return kNoMoreFiles;
}

void FindClose(TSearchRec &rec)
{
    rec.state.reset();
}

} // namespace platform
