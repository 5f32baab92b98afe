#pragma once
// Exact host paths and folders held open by handle.
//
// Once a scan has found a file, the program acts on that very entry: its
// host bytes as they were listed, never a text resolved again (which would
// drop a trailing dot or blank and match names without regard to letter
// case). A walk through a folder goes by handles: each folder is opened
// without following a link, its entries are taken by their stored bytes,
// and each is examined and removed relative to the handle of the folder
// that holds it, so that a link planted midway is never gone through.

#include "platform/errortexts.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>
#include <optional>
#include <vector>

namespace platform {

// A host path as its exact bytes; made from the kept text of a found-at
// path (see paths.h) and turned into text only for what a user reads.
class HostPath {
public:
    HostPath() = default;
    static HostPath fromBytes(QByteArray bytes);
    // The kept text of a host path ("/..." with kept bytes), taken as it is.
    static HostPath fromKept(QStringView keptText);

    bool isEmpty() const { return m_bytes.isEmpty(); }
    const QByteArray &bytes() const { return m_bytes; }
    const char *c_str() const { return m_bytes.constData(); }
    QByteArray name() const;
    HostPath parent() const;
    // Empty under an empty path (a current folder that is gone).
    HostPath child(QByteArrayView name) const;
    // The kept text, lossless.
    QString keptText() const;
    // "C:\Data.\Copy.exe" for a place inside a drive, for messages.
    QString windowsText() const;

    friend bool operator==(const HostPath &, const HostPath &) = default;

private:
    QByteArray m_bytes;
};

// The program folder and the current folder (see paths.h) as exact host
// paths, so that what the program builds under them names exactly the
// folders it made: never one that differs in letter case.
HostPath programFolderPath();
HostPath currentFolderPath();

// What an entry is, taken without following a link.
enum class EntryKind { Missing, File, Folder, Link, Special };

EntryKind entryKindOf(const HostPath &path);

// Whether `folder`, one the program keeps for itself, is a real folder at
// every level below the place it lives in: the program folder or the
// current folder, the nearer one that holds it; a folder in neither is
// looked at alone. None, ELOOP for a level that is a link (a link planted
// above a folder sends everything under it elsewhere just as well), ENOTDIR
// for one that is no folder, or the errno of a level that is not there.
FileError ownFolderError(const HostPath &folder);

// The marks of an entry exactly as they stand: its permissions and its DOS
// attribute as stored (or that it has none), so that what stays after a
// failed removal can be given back just what it had.
struct EntryMarks {
    bool known = false;
    mode_t mode = 0;
    std::optional<QByteArray> dosAttrib;
};

struct FolderEntry {
    QByteArray name;    // the stored bytes
    int attributes = 0; // the attribute word, as FileGetAttr gives it
};

// A folder opened without following a link; closed when dropped.
class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle &&other) noexcept;
    FolderHandle &operator=(FolderHandle &&other) noexcept;
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // ELOOP when any part of the path is a link (the path a search found is
    // free of them), ENOTDIR when it is no folder.
    FileError open(const HostPath &path);
    // A subfolder entered through this handle, never through a link.
    FileError openChild(QByteArrayView name, FolderHandle &child) const;
    bool isOpen() const { return m_fd >= 0; }
    const HostPath &path() const { return m_path; }

    // Every entry but "." and "..", in byte order of their names.
    std::vector<FolderEntry> entries() const;
    // The attribute word of an entry, -1 when it is not there.
    int attributesOf(QByteArrayView name) const;
    EntryKind kindOf(QByteArrayView name) const;
    // The number of names of a file (1 for folders, links and missing ones).
    nlink_t linkCountOf(QByteArrayView name) const;
    // Sets read-only, hidden and system of a file or folder entry; a link
    // keeps none of its own.
    FileError setAttributes(QByteArrayView name, int attr) const;
    // Removes a file or link entry (never what a link leads to); a
    // read-only file stays, as on the desktop, unless it has other names,
    // whose marks it shares.
    FileError deleteFile(QByteArrayView name) const;
    // Removes an empty subfolder.
    FileError removeFolder(QByteArrayView name) const;

    // Whether the entry is where another mount starts: another device, or
    // the same file system bound here from elsewhere. Nothing in it belongs
    // to this folder.
    bool isMountPoint(QByteArrayView name) const;
    // The marks of a file or folder entry, and the same put back.
    EntryMarks marksOf(QByteArrayView name) const;
    FileError restoreMarks(QByteArrayView name, const EntryMarks &marks) const;
    // Opens a regular file of this folder for reading, never through a link
    // and never waiting on it: the descriptor, or -1 with errno set (ENOENT
    // for a link, ENXIO for a FIFO, device or socket, or a file the kernel
    // makes up on one of its pseudo file systems, EISDIR for a folder).
    int openForReading(QByteArrayView name) const;

private:
    int m_fd = -1;
    HostPath m_path;
    // The folder's own device and mount, looked up once for all its entries.
    struct Mount {
        bool known = false;
        unsigned major = 0, minor = 0;
        bool hasId = false;
        unsigned long long id = 0;
    };
    mutable Mount m_mount;
};

} // namespace platform
