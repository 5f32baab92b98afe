#pragma once
// The free routines behind the treatment commands of the main window
// (delete, rename, quarantine, cure), kept apart so that each can be used
// and tried on its own.

#include <QString>
#include <QStringList>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

class QWidget;
namespace platform {
class HostPath;
}

// Removes every file under the folder `path`, descending into plain
// subfolders, then the folder itself. A file that cannot go is named in a
// message ("Could NOT delete ...") and the walk goes on. True exactly when
// nothing is left at `path` as a folder afterwards.
bool DeleteFolderTree(const QString &path);
// The same for a folder given by its exact host path.
bool DeleteFolderTree(const platform::HostPath &folder);

// A name list under construction: names of single-byte text, each followed
// by a zero, and a closing zero.
using TBuffer = std::vector<char>;
void BuildNameBuffer(const QStringList &names, TBuffer &buffer);

// Requests to the shell's file operations; the answer is the shell's result
// code (0 when all went well).
int ShellRename(QWidget *owner, const QString &source, const QString &target, bool renameOnCollision);
int ShellCopyMove(QWidget *owner, const QStringList &sources, const QString &destination, bool move,
                  bool renameOnCollision);
// The same for files by their exact host paths: the requests' name lists
// hold their kept texts, and the paths themselves go with them.
int ShellRename(QWidget *owner, const platform::HostPath &source, const platform::HostPath &target,
                bool renameOnCollision);
int ShellCopyMove(QWidget *owner, const std::vector<platform::HostPath> &sources, const QString &destination, bool move,
                  bool renameOnCollision);

// A set of byte values.
using TByteSet = std::bitset<256>;
// What a cure keeps: line feed, carriage return and every value from 32 up.
TByteSet CureKeptSet();

// Copies source to destination keeping only the bytes in `kept`, in their
// order, block by block. The source is only read; the destination is
// replaced only by a complete copy. Failures raise the input/output error
// ("File not found", "Access denied", ...).
void FilterCopyFile(const QString &source, const QString &destination, const TByteSet &kept);
// The same, on both files by their exact host bytes.
void FilterCopyFile(const platform::HostPath &source, const platform::HostPath &destination, const TByteSet &kept);

namespace treatment {

constexpr std::size_t CopyBlock = 32768;

// Removes the file a detection was found as: a link alone (never what it
// leads to), a folder with DeleteFolderTree, a file after its attributes
// other than archive were reset. True only when it is gone.
bool deleteFoundFile(const platform::HostPath &found);

} // namespace treatment
