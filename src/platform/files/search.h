#pragma once
// Find first / next / close over the host.

#include "platform/files/handles.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace platform {

struct SearchState;

// One entry of a search: its name as stored, its attribute word, and where
// it is on the host, so that whoever acts on it later acts on this very
// entry without resolving the pattern again.
struct TSearchRec {
    QString Name;
    int Attr = 0;
    qint64 Size = 0;
    QDateTime Time;
    HostPath FoundAt;
    std::shared_ptr<SearchState> state;
};

// Codes of a failed search, as the desktop numbers them.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoMoreFiles = 18;

// The attribute argument has its classic meaning: with 0, entries that are
// hidden, system, volume label or folder are skipped (read-only and archive
// files are returned); each such bit given admits those entries; 63 returns
// every entry. A name without wildcards matches every entry equal to it
// without regard to case; "*" and "?" work in the last path part only; "*.*"
// also matches names without a dot; "." and ".." are never returned. Returns
// 0 when an entry was found, else kFileNotFound (nothing matches, or the text
// is no valid path), kPathNotFound (the folder or drive is missing, or a
// network place), kNoMoreFiles (FindNext at the end). FindClose may be
// called after a failed search, and twice.
int FindFirst(const QString &path, int attr, TSearchRec &rec);
int FindNext(TSearchRec &rec);
void FindClose(TSearchRec &rec);

} // namespace platform
