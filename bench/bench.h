#pragma once
// Shared pieces of the benchmark program: each section measures one thing in
// real time on the real program and prints every figure beside its aim.
// A missed aim makes the program exit non-zero.

#include "platform/dialogs.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace bench {

// No boxes: a bench has no one to click "OK".
class SilentDialogs : public platform::Dialogs {
public:
    int messages = 0;
    int errors = 0;
    void showMessage(QWidget *, const QString &) override { ++messages; }
    void showError(QWidget *, const QString &text) override;
    std::optional<QString> browseFolder(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<platform::ChosenFile> saveFile(QWidget *, const platform::SaveFileRequest &) override
    {
        return std::nullopt;
    }
    using platform::Dialogs::showModal;
    void showModal(QDialog *) override {}
};

// A temporary disk for one section: dosdevices with c: and d:, a program
// folder "app" and a current folder "cwd" (made current), real timers, the
// system clock and silent dialogs installed as the program's services.
// Undone on destruction.
class Environment {
public:
    Environment();
    ~Environment();
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    bool valid() const { return m_temp.isValid(); }
    QString root() const { return m_temp.path(); }
    QString path(const QString &relative) const; // host path under root
    SilentDialogs dialogs;

private:
    struct Installed;
    QTemporaryDir m_temp;
    QString m_previousCwd;
    std::unique_ptr<Installed> m_installed;
};

// Makes `count` empty files in a folder (made when missing), named by a
// printf format of their number; whether all were made.
bool fillFolder(const QString &folder, int count, const char *format);

// Puts a folder's times an hour back, as an installed prefix has them.
void settleFolder(const QString &folder);

// Runs the event loop for the given time.
void spin(int ms);
// Runs the event loop until the condition holds (checked every millisecond)
// or the limit passes; returns whether it held.
bool spinUntil(const std::function<bool()> &done, int limitMs);

double processCpuSeconds();
// Voluntary plus involuntary context switches of the process so far.
long contextSwitches();
// Resident memory of the process, in bytes.
qint64 residentBytes();

// Prints a figure beside its aim, and the note after it; a missed aim is
// remembered.
void report(const char *what, double value, const char *aim, bool met, const QString &note = {});
// A section that could not measure at all counts as missed.
void fail(const char *why);
bool anyMissed();

// Sections register themselves; they run in the order of their names.
struct Section {
    Section(const char *name, std::function<void()> run);
};

} // namespace bench
