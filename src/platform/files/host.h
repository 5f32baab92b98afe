#pragma once
// Inside the file services: host paths as bytes, folder look-ups and the
// resolution of program paths. Not for the rest of the program.

#include <QByteArray>
#include <QString>
#include <QSet>
#include <QStringList>

#include <sys/stat.h>
#include <vector>

namespace platform::detail {

using Bytes = QByteArray;

Bytes join(const Bytes &folder, QByteArrayView name);
// The last part of a host path.
QByteArrayView baseName(const Bytes &path);
Bytes parentOf(const Bytes &path);
bool lstatHost(const Bytes &path, struct stat &st);
bool statHost(const Bytes &path, struct stat &st);
// The canonical form of a path (every link followed), empty when it does not
// exist.
Bytes realPath(const Bytes &path);

// The host paths that the look-ups read while a recording is on (see
// ReadWatch): entries whose own status was read, paths followed through
// their links, and folders whose whole listing was read.
struct ReadRecord {
    QSet<Bytes> entries;
    QSet<Bytes> followed;
    QSet<Bytes> listed;
};
// The recording under way, or null; set by ReadWatch alone.
extern ReadRecord *g_readRecord;

// A name as the desktop compares it: each UTF-16 unit in upper case.
QString foldedName(QStringView name);

// The stored names of `folder` that match, in byte order: those equal to
// `name` without regard to case, or, with `wild`, those that the pattern
// `name` matches. Returns 0 or an errno-style code when the folder cannot be
// read.
int namesIn(const Bytes &folder, QStringView name, bool wild, std::vector<Bytes> &out);

// While a look-up scope is open (they nest), a folder read once is not read
// again, even where its listing could not otherwise be kept.
void beginLookupScope();
void endLookupScope();
// Passes over folders' entries so far, the largest listing whose names are
// kept and the most events that may wait before they count as lost (the
// previous bound is returned), and a way to have every folder read afresh;
// for the tests.
quint64 folderReads();
size_t setLargestKeptListing(size_t names);
size_t setEventQueueLimit(size_t events);
void forgetListings();

// The name under which `folder` stores `name`: the name as written when it
// is there, else one that differs only in letter case; empty when none.
Bytes storedName(const Bytes &folder, QStringView name);

// A program path taken apart.
struct Location {
    int error = 0;     // EINVAL: no valid path; ENOENT: no such drive or a network place
    Bytes root;        // host folder the parts start from
    QStringList parts; // "." and ".." already applied
    bool trailingSeparator = false;
};
Location locate(const QString &path);

struct Walked {
    Bytes host;
    qsizetype existing = 0; // leading parts found on disk
};
// Follows the parts from the root, taking each existing one in its stored
// case and the rest as written.
Walked walk(const Bytes &root, const QStringList &parts);

struct Resolved {
    int error = 0; // why the text names no host path
    Bytes host;    // the host path
    QString shown; // the host path, or the text when there is none, for messages
};
Resolved resolve(const QString &path);

// The extended attribute that keeps hidden and system.
inline constexpr char kDosAttribName[] = "user.DOSATTRIB";

// Whether a folder is where its path says, reached through no link.
bool reachedWithoutLinks(const Bytes &folder);

// Whether an open file lies on one of the kernel's pseudo file systems
// (proc, sysfs, debugfs, tracefs, cgroup, configfs, securityfs), whose
// "regular files" are made up as they are read and may never end.
bool onPseudoFileSystem(int fd);

// Moves an entry within its file system without ever replacing one: 0 or
// an errno value.
int renameNoReplace(const Bytes &from, const Bytes &to);

// Attribute word of an entry, -1 when it is not there.
int attributesOf(const Bytes &host);
bool isReadOnly(const struct stat &st);
// Sets read-only, hidden and system of the entry `inode` (a path that names
// it without a link to follow, such as a handle's /proc name), whose status
// is `st`: 0 or an errno value.
int setAttributesOf(const Bytes &inode, const struct stat &st, bool dotName, int attr);

} // namespace platform::detail
