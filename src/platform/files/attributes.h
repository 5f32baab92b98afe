#pragma once
// DOS attributes over the host, kept as Wine keeps them: folder 16; read-only
// = no write permission; hidden (2) and system (4) in the extended attribute
// user.DOSATTRIB as hexadecimal text ("0x2"), a name starting with a dot
// being hidden when that attribute is absent; every other entry has archive
// 32. A symbolic link is a reparse point (1024), plus 16 when it leads to a
// folder, so that walking a tree never goes through one.

#include <QString>

namespace platform {

class HostPath;

enum FileAttribute : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
    faReparsePoint = 0x400,
};

// Attribute word of a file or folder, -1 when it does not exist.
int FileGetAttr(const QString &path);
// Sets read-only, hidden and system; on failure returns false and puts the
// system's reason into *reason (hidden and system cannot be set where the
// file system keeps no extended attributes, nor on a link). Deleting a
// read-only file fails as it does on the desktop ("Permission denied");
// DeleteFile removes files and links (never what a link leads to), RemoveDir
// empty folders only, CreateDir one level.
bool FileSetAttr(const QString &path, int attr, QString *reason = nullptr);
bool DeleteFile(const QString &path, QString *reason = nullptr);
bool RemoveDir(const QString &path, QString *reason = nullptr);
bool CreateDir(const QString &path, QString *reason = nullptr);
// CreateDir for a folder the program keeps for itself under the program
// folder or the current folder: nothing is made when a level above it is a
// link (see ownFolderError), so that nothing lands behind one.
bool CreateOwnDir(const QString &path);
bool CreateOwnDir(const HostPath &path);
bool FileExists(const QString &path);
bool DirectoryExists(const QString &path);
// Makes sure that `path`, a folder the program keeps for itself, is not a
// link to another place: throws Error("Cannot create folder \"%s\". It is
// a link to another place") when it is. A missing one, or a file, is let
// be: whatever needs it fails in its own way.
void requireOwnFolder(const QString &path);
void requireOwnFolder(const HostPath &path);
// Makes `folder`, one the program keeps for itself, by its exact name when
// it is missing, and makes sure it is then a real folder reached through no
// link: throws the link error above, or Error("Cannot create folder \"%s\".
// %s") with the system's reason when it cannot be made.
void makeOwnFolder(const HostPath &folder);

} // namespace platform
