#pragma once
// File operations on name lists, as the desktop does them: rename one file,
// copy or move several into a folder. Like the desktop's own, they talk to
// the user themselves: their messages (in Russian, through the dialogs seam,
// owned by the request's window) and, for an operation that takes longer
// than about a second, a progress window with a cancel button.
//
// A name list is a byte sequence: each name in the local 8-bit encoding
// followed by a zero byte, and one more zero byte after the last name.
// Names are program paths (see files.h), relative ones taken from the
// current folder at the moment of the call.

#include "platform/errortexts.h"
#include "platform/files/handles.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace platform {

// Operation codes.
constexpr int kShellMove = 1;
constexpr int kShellCopy = 2;
constexpr int kShellRename = 4;
// Flag: a taken target name is replaced by a free one ("Copy (2).exe").
constexpr int kShellRenameOnCollision = 8;

// Result codes; any code but kShellOk means that something was not done.
constexpr int kShellOk = 0;
constexpr int kShellFailed = 1;
constexpr int kShellNotFound = 2;
constexpr int kShellBadRequest = 87;
constexpr int kShellTargetExists = 183;
constexpr int kShellCancelled = 1223;

struct ShellFileRequest {
    QWidget *owner = nullptr;            // owns the messages and the progress window
    int operation = 0;                   // kShellMove, kShellCopy or kShellRename
    const char *from = nullptr;          // name list
    const char *to = nullptr;            // name list
    int flags = 0;                       // 0 or kShellRenameOnCollision
    bool anyOperationsAborted = false;   // set when the user cancelled
    const void *nameMappings = nullptr;  // not kept: always left empty
    const char *progressTitle = nullptr; // not used
    // Where given, the exact host paths of the names of `from` and of
    // `to`, in their order: a place a scan found goes by the bytes it was
    // found at, never by its name resolved again. A name with none is
    // resolved as a program path.
    std::vector<HostPath> fromPaths;
    std::vector<HostPath> toPaths;
};

// Runs the request to its end; the answer is one of the result codes.
//  - Rename: one source to one target. A missing source, or a target that
//    exists (without the flag), fails with a message.
//  - Copy or move: the first destination name is a folder, made when
//    missing; every source that exists goes into it under its own name,
//    missing ones are passed over. When none exists, the message says the
//    file was not found. A taken name fails for that source (with a
//    message), or with the flag gets a free one.
//  - A move to another file system copies, checks the copy is whole,
//    flushes it to disk and only then removes the source; on any failure the
//    source stays and no part of the copy is left behind.
//  - Cancelling the progress window leaves every source not yet done where
//    it was; what was done stays done.
int shellFileOperation(ShellFileRequest &request);

// The names of a name list, decoded.
QStringList namesOfList(const char *list);

// Seams for the tests.
struct ShellSeams {
    // Sees every request as it comes in.
    std::function<void(const ShellFileRequest &)> requested;
    // Stands in for moving an entry within one file system (EXDEV sends the
    // move the cross-file-system way).
    std::function<FileError(const HostPath &from, const HostPath &to)> moveEntry;
    // Runs after each block that a copy wrote.
    std::function<void()> blockCopied;
    // Runs when the source of a move to another file system has been
    // checked and is about to go.
    std::function<void(const HostPath &source)> removingSource;
};
ShellSeams &shellSeams();

} // namespace platform
