#pragma once
// Byte-stream files, block-wise copies and whole-file writes.
//
// Opening throws Error("Cannot open file \"%s\". %s") and writing throws
// Error("Cannot create file \"%s\". %s"), the first placeholder being the
// full host path, the second the system's reason. Nothing is ever written
// through a link: a new file takes a link's place, and what the link leads
// to is left alone. A FIFO, device or socket is never opened in a way that
// could wait: reading, writing or replacing one fails at once with "No such
// device or address" (ENXIO), and it is left where it stands. A file of the
// kernel's pseudo file systems (proc, sysfs, ...) is refused for reading the
// same way: it is made up as it is read, and may never end.

#include "platform/errortexts.h"
#include "platform/files/handles.h"

#include <QByteArray>
#include <QString>

#include <ctime>
#include <functional>

namespace platform {

class FileStream {
public:
    // Opens an existing regular file for reading: throws Error ("Cannot
    // open file ...") when it cannot.
    explicit FileStream(const QString &path);
    // The same for an exact host path.
    explicit FileStream(const HostPath &path);
    ~FileStream();
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;

    qint64 read(char *buffer, qint64 count); // returns the count read, -1 on a read error
    qint64 size() const;
    // Where the file opened is on the host.
    const HostPath &hostPath() const { return m_hostPath; }

private:
    HostPath m_hostPath;
    int m_fd = -1;
};

// A file read block by block, never written. Failures are FileError values.
class BlockReader {
public:
    BlockReader() = default;
    ~BlockReader();
    BlockReader(const BlockReader &) = delete;
    BlockReader &operator=(const BlockReader &) = delete;

    // Opens an existing file for reading only: no error, or why not (ENOENT
    // also for a path that names no file at all, notARegularFile() for a
    // special file).
    FileError open(const QString &path);
    // A file where a scan found it: through its folder, reached by no link
    // that is not in the path itself, and never through a link standing at
    // its name (ENOENT for either, as for a file that is gone).
    FileError open(const HostPath &path);
    // Reads up to count bytes, fewer only at the end of the file; returns
    // the count read, or -1, lastError() then telling why.
    qint64 read(char *buffer, qint64 count);
    FileError lastError() const { return m_lastError; }
    // The file's size when opened, -1 when unknown.
    qint64 size() const;
    FileError close();

private:
    int m_fd = -1;
    FileError m_lastError;
};

// Replaces a file only with a complete new one, block by block. The new
// content goes into a file of its own in the target's folder, without a name
// while it is written where the system allows it, so that a run killed
// midway leaves nothing behind; commit() puts it in the target's place by a
// rename, so a link standing at the target is itself replaced and what it
// leads to is left alone. Until then, and when the writer is dropped without
// commit(), the old file is untouched. The new file takes the old one's
// permissions. A read-only old file is not replaced (EACCES). A file of the
// program's own at a fixed place is not put into a folder reached through a
// link (ELOOP), since a link planted there would send it elsewhere; a place
// the user chose may be reached through links like any other. Failures are
// FileError values, so that callers can word them their own way.
enum class FolderLinks { Refuse, Follow };

class ReplacingWriter {
public:
    enum Flush { NoFlush, FlushToDisk };
    ReplacingWriter() = default;
    ~ReplacingWriter();
    ReplacingWriter(const ReplacingWriter &) = delete;
    ReplacingWriter &operator=(const ReplacingWriter &) = delete;

    FileError open(const QString &path, FolderLinks links = FolderLinks::Refuse);
    // The target by its exact bytes, as the program built it.
    FileError open(const HostPath &path, FolderLinks links = FolderLinks::Refuse);
    // Writes the whole buffer, with one call to the system where it can.
    FileError write(const char *buffer, qint64 count);
    // Asks the file system, after open(), for room for up to `bytes` bytes
    // beforehand, so that the writes that follow need not find it block by
    // block; what is not used is given back by commit(). Only a hint: where
    // the room is not there, writing goes on and may still fit.
    void reserve(qint64 bytes);
    // On failure the old file is still in place.
    FileError commit(Flush flush);
    // Gives the new file the permissions and DOS attributes of the open
    // file `sourceFd`, and, at commit, its access and change times.
    FileError copyMarksFrom(int sourceFd);
    // Names the new file at the target only while no entry has that name,
    // never replacing one (EEXIST). Always flushed to disk first, the
    // folder's entry too. `check`, when given, runs once the content is on
    // disk and before it is named; an error it answers drops the new file
    // and is returned.
    FileError commitNew(const std::function<FileError()> &check = {});
    // Drops what was written.
    void discard();

    // After a failed open: whether the folder refused the new file (no
    // permission, no room for an entry) rather than the target itself.
    bool folderRefusedNewFile() const { return m_folderRefused; }
    // The target as it reads in messages, and its host path, once open()
    // has found where it is.
    QString shownPath() const { return m_shown; }
    const QByteArray &target() const { return m_target; }

private:
    QByteArray m_target;
    QByteArray m_named; // the new file's temporary name, once it has one
    QString m_shown;
    int m_fd = -1;
    bool m_unnamed = false;
    bool m_folderRefused = false;
    bool m_reserved = false;
    bool m_keepTimes = false;
    struct timespec m_times[2] = {};

    FileError finishContent(Flush flush);
    FileError nameTemporarily();
    FileError replaceTarget();
};

// The program's own temporary names start with a dot and end in this mark
// and six characters; only a run killed between naming the new file and
// putting it in place leaves one behind.
inline constexpr char kTemporaryMark[] = ".orvex-";
// Removes such leftovers (regular files, by their exact names) from a
// folder of the program's own.
void removeLeftoverTemporaries(const QString &folder);
void removeLeftoverTemporaries(const HostPath &folder);

// Seams for the tests: called once the new file has its temporary name,
// and just before a new file is flushed to disk.
struct WriterSeams {
    std::function<void()> named;
    std::function<void()> flushing;
};
WriterSeams &writerSeams();

// Writes a whole file through a ReplacingWriter, flushed to disk before it
// takes the old one's place, so that either the new content is there or the
// old file is untouched. Where the folder takes no new file but the old file
// may be written, the old file is written in place. A read-only old file is
// not replaced, and folder links are taken as `links` says.
// Throws Error("Cannot create file \"%s\". %s").
void writeFileAtomically(const QString &path, const QByteArray &content, FolderLinks links = FolderLinks::Refuse);
void writeFileAtomically(const HostPath &path, const QByteArray &content, FolderLinks links = FolderLinks::Refuse);

} // namespace platform
