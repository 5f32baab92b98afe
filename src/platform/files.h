#pragma once
// Windows-style file services over the host file system.
//
// Paths are texts as the program forms them: "\" and "/" both separate; a
// leading drive letter and colon is looked up in the drive map (the entries
// "c:", "d:", ... of services().driveMap, each a link or a folder); any other
// text is relative to the current folder or absolute on the host. Names
// compare without regard to letter case: the exact name is tried first, and
// only when it is missing is the folder scanned case-insensitively.
//
// DOS attributes are kept as Wine keeps them: folder 16; read-only = no write
// permission; hidden (2) and system (4) in the extended attribute
// user.DOSATTRIB as hexadecimal text ("0x2"), a name starting with a dot
// being hidden when that attribute is absent; every non-folder has archive 32.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform {

enum FileAttribute : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
    // A symbolic link (with faDirectory when it leads to a folder): never
    // equal to faDirectory alone, so a walk does not descend through it.
    faReparsePoint = 0x400,
};

struct SearchState;

// One entry of a search: its name as stored and its attribute word.
struct TSearchRec {
    QString Name;
    int Attr = 0;
    qint64 Size = 0;
    QDateTime Time;
    std::shared_ptr<SearchState> state;
};

// Codes of a failed search, as the desktop numbers them.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoMoreFiles = 18;

// Find first / next / close. The attribute argument has its classic meaning:
// with 0, entries that are hidden, system, volume label or folder are skipped
// (read-only and archive files are returned); each such bit given admits
// those entries; 63 returns every entry. "*" and "?" work in the last path
// component only; "*.*" also matches names without a dot; "." and ".." are
// never returned. Returns 0 when an entry was found, else a non-zero code:
// kFileNotFound (nothing matches, or the text is no valid path),
// kPathNotFound (the folder or drive is missing), kNoMoreFiles (FindNext at
// the end). FindClose may be called after a failed search, and twice.
int FindFirst(const QString &path, int attr, TSearchRec &rec);
int FindNext(TSearchRec &rec);
void FindClose(TSearchRec &rec);

// The host path that a program path names, with every existing component in
// the letter case stored on disk and missing components as written; nullopt
// when the drive letter has no entry in the drive map or the text holds
// characters no file name may hold (NUL, control characters, < > | ").
std::optional<QString> hostPathOf(const QString &path);

// The text the program would use for a host path: "C:\Data" for a path inside
// a mapped drive (a drive root gives "C:\"; the drive with the most specific
// target wins), the cleaned host path itself otherwise.
QString windowsPathOf(const QString &hostPath);

// The drive letters of the drive map (entries "x:" that lead to a folder),
// upper case, in alphabetical order.
QStringList driveLetters();

// The program folder (services().programFolder, else the executable's) and
// the current folder (the process's), as host paths ending in "/".
QString programFolder();
QString currentFolder();

// The system's text for the last failure (errno), for error messages.
QString systemErrorText(int errorNumber);

// Attribute word of a file or folder, -1 when it does not exist.
int FileGetAttr(const QString &path);
// Sets read-only, hidden and system; on failure returns false and puts the
// system's reason into *reason (hidden and system cannot be set where the
// file system keeps no extended attributes). Deleting a read-only file fails
// as it does on the desktop ("Permission denied"); DeleteFile removes files
// only, RemoveDir empty folders only, CreateDir one level.
bool FileSetAttr(const QString &path, int attr, QString *reason = nullptr);
bool DeleteFile(const QString &path, QString *reason = nullptr);
bool RemoveDir(const QString &path, QString *reason = nullptr);
bool CreateDir(const QString &path, QString *reason = nullptr);
bool FileExists(const QString &path);
bool DirectoryExists(const QString &path);

// Byte-stream files. Opening throws Error("Cannot open file \"%s\". %s") and
// creating throws Error("Cannot create file \"%s\". %s"), the first
// placeholder being the full host path, the second the system's reason.
// Opening for writing (OpenReadWrite, Create) a read-only file fails with
// "Permission denied", as on the desktop.
class FileStream {
public:
    enum Mode { OpenRead, OpenReadWrite, Create };
    FileStream(const QString &path, Mode mode);
    ~FileStream();
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;

    qint64 read(char *buffer, qint64 count);  // returns the count read, -1 on a read error
    void write(const char *buffer, qint64 count);  // throws Error on failure
    QByteArray readAll();
    qint64 size() const;
    QString hostPath() const { return m_hostPath; }

private:
    QString m_hostPath;
    int m_fd = -1;
};

// Writes a whole file atomically: either the new content is in place or the
// old file is untouched (a read-only old file is not replaced). Throws
// Error("Cannot create file \"%s\". %s").
void writeFileAtomically(const QString &path, const QByteArray &content);

} // namespace platform
