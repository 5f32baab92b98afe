#pragma once
// The one place where failures become words: the system's own reason, the
// shell's Russian wording, and the short texts of the input/output error.
// Failures travel as errno values, or as one of the program's own codes
// below for what no errno value says.

#include <QString>

namespace platform {

// A name that is no file: a device, a FIFO, a socket (or a link to one).
constexpr int kNotARegularFile = -100;
// A file that changed while it was copied.
constexpr int kSourceChanged = -101;
// A folder asked to go to another file system.
constexpr int kFolderAcrossDisks = -102;

// The system's reason for an error number, in the language of the user's
// locale when the system has its messages.
QString systemErrorText(int errorNumber);
// The user's words for a failure of a shell operation, in Russian.
QString shellReasonText(int errorNumber);
// The text of the input/output error ("File not found", "Access denied").
QString ioErrorText(int errorNumber);

} // namespace platform
