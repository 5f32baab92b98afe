#pragma once
// Files read and written block by block, for copies that must not leave a
// half-written result: the reader only ever reads, the writer builds the new
// file beside the old one and puts it in place only when it is whole.
// Failures are errno values, so that callers can word them their own way.

#include <QString>

namespace platform {

class BlockReader {
public:
    BlockReader() = default;
    ~BlockReader();
    BlockReader(const BlockReader &) = delete;
    BlockReader &operator=(const BlockReader &) = delete;

    // Opens an existing file for reading only: 0 or an errno value.
    int open(const QString &path);
    // Reads up to count bytes, fewer only at the end of the file; returns
    // the count read, or -1 with errno set.
    qint64 read(char *buffer, qint64 count);
    // 0 or an errno value.
    int close();

private:
    int m_fd = -1;
};

// Replaces a file only with a complete new one. The new content goes into a
// hidden file in the same folder, created afresh (never through a link);
// commit() renames it over the target, so a link standing at the target is
// itself replaced and what it leads to is left alone. Until then, and when
// the writer is dropped without commit(), the old file is untouched.
class ReplacingWriter {
public:
    ReplacingWriter() = default;
    ~ReplacingWriter();
    ReplacingWriter(const ReplacingWriter &) = delete;
    ReplacingWriter &operator=(const ReplacingWriter &) = delete;

    // 0 or an errno value (ENOENT when the folder is missing, ELOOP when the
    // folder is reached through a link).
    int open(const QString &path);
    // Writes the whole buffer with one call to the system where it can:
    // 0 or an errno value.
    int write(const char *buffer, qint64 count);
    // 0 or an errno value; on failure the old file is still in place.
    int commit();
    // Drops what was written.
    void discard();

private:
    QString m_target;
    QString m_part;
    int m_fd = -1;
};

} // namespace platform
