#pragma once
// The file that a replacement is about to take the name of, held open across
// the replacement, so that its blocks are not all given back inside the
// rename (hundreds of MiB take a noticeable while) but a little at a time on
// the timer queue afterwards, each step short.

#include <QByteArray>

namespace platform {

class HeldOldFile {
public:
    // Holds the regular file at the host path, if there is one (never
    // through a link, never a special file).
    explicit HeldOldFile(const QByteArray &hostPath);
    // A held file that no longer has any name is shrunk step by step on the
    // timer queue and then closed; one that still has a name (the
    // replacement failed, or it has another link) is only let go.
    ~HeldOldFile();
    HeldOldFile(const HeldOldFile &) = delete;
    HeldOldFile &operator=(const HeldOldFile &) = delete;

    // How much is let go in one step, and how often.
    static constexpr qint64 StepBytes = qint64(8) << 20;
    static constexpr int StepMs = 10;

private:
    int m_fd = -1;
};

} // namespace platform
