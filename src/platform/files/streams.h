#pragma once
// Byte-stream files and whole-file writes.
//
// Opening throws Error("Cannot open file \"%s\". %s") and creating throws
// Error("Cannot create file \"%s\". %s"), the first placeholder being the
// full host path, the second the system's reason. Opening a read-only file
// for writing fails with "Permission denied", as on the desktop. Nothing is
// ever written through a link: creating a file where a link (or a second
// name of another file) stands replaces the link with a file of our own, and
// opening one for writing fails.

#include <QByteArray>
#include <QString>

namespace platform {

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

// Writes a whole file: the new content goes to a file of its own beside the
// old one, which then takes the old one's place, so that either the new
// content is there or the old file is untouched. Where the folder takes no
// new file but the old file may be written, the old file is written in place.
// A read-only old file is not replaced. Throws
// Error("Cannot create file \"%s\". %s").
void writeFileAtomically(const QString &path, const QByteArray &content);

} // namespace platform
