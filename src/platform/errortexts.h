#pragma once
// The one place where failures become words: the system's own reason, the
// file operations' Russian wording, and the short texts of the input/output
// error.
// Failures travel as FileError values: an errno value, or one of the
// program's own codes below for what no errno value says.

#include <QString>

#include <cerrno>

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
// The user's words for a failure of a file operation, in Russian.
QString shellReasonText(int errorNumber);
// The text of the input/output error ("File not found", "Access denied").
QString ioErrorText(int errorNumber);

// A failure of a file reader or writer, or of a file operation's copy: empty
// when there is none, so that `if (const FileError e = ...)` reads as it
// should.
class FileError {
public:
    constexpr FileError() = default;
    constexpr explicit FileError(int code) : m_code(code) {}
    // What the last failed system call left in errno.
    static FileError fromErrno() { return FileError(errno); }
    static constexpr FileError notARegularFile() { return FileError(kNotARegularFile); }
    static constexpr FileError sourceChanged() { return FileError(kSourceChanged); }
    static constexpr FileError folderAcrossDisks() { return FileError(kFolderAcrossDisks); }

    constexpr explicit operator bool() const { return m_code != 0; }
    // The errno value or the program's own code.
    constexpr int code() const { return m_code; }
    friend constexpr bool operator==(FileError, FileError) = default;

    QString text() const { return systemErrorText(m_code); }
    QString shellText() const { return shellReasonText(m_code); }
    QString ioText() const { return ioErrorText(m_code); }

private:
    int m_code = 0;
};

} // namespace platform
