#pragma once
// A whole Orvex on a temporary disk: a drive map of its own, a virtual clock,
// a fixed wall clock and scripted dialogs. Tests act as a user would and look
// at what a user would see.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/timers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

class OrvexApplication;
class QDialog;
namespace platform {
class PlayListBox;
}

// The rows of a detection list as the user reads them, whatever the names
// behind them.
QStringList shownRows(const platform::PlayListBox &list);

class FixedClock : public platform::Clock {
public:
    QDateTime moment{QDate(2026, 12, 22), QTime(2, 48, 48)};
    QDateTime now() const override { return moment; }
};

// What the program showed, in order.
struct Shown {
    enum Kind { Message, Error, BrowseFolder, SaveFile, Modal };
    Kind kind;
    QString text;              // message, error text (as shown), dialog title, or window caption
    QWidget *window = nullptr; // the modal window
    platform::SaveFileRequest save;
};

class ScriptedDialogs : public platform::Dialogs {
public:
    QList<Shown> shown;
    // Runs while a box, dialog or window is open: it may click, let time
    // pass, or look. A modal window closes when it returns (if still open).
    std::function<void(const Shown &)> whileOpen;
    // What the folder and save dialogs return (nullopt = cancelled).
    std::optional<QString> browseAnswer;
    std::optional<QString> saveAnswer;

    QStringList texts(Shown::Kind kind) const;
    QStringList messages() const { return texts(Shown::Message); }
    QStringList errors() const { return texts(Shown::Error); }

    void showMessage(QWidget *owner, const QString &text) override;
    void showError(QWidget *owner, const QString &text) override;
    std::optional<QString> browseFolder(QWidget *owner, const QString &title) override;
    // The answer as a user types it into the dialog, found where it leads.
    std::optional<platform::ChosenFile> saveFile(QWidget *owner, const platform::SaveFileRequest &request) override;
    void showModal(QDialog *window) override;
    // The progress window as the user would see it: open or not, its title
    // and text; setting `cancel` is a click on its "Отмена".
    struct Progress {
        bool open = false;
        QString title, label;
        int permille = 0;
        bool cancel = false;
    } progress;
    std::unique_ptr<platform::ProgressWindow> openProgress(QWidget *owner, const QString &title) override;
    void showModal(QDialog *window, QWidget *) override { showModal(window); }

private:
    void open(const Shown &s);
};

// A file's bytes, or "(missing)".
QByteArray contentOf(const QString &host);
// Every entry of a folder, hidden ones included, by name.
QStringList entriesOf(const QString &folder);

// Whether this test program has a mount table of its own, made before main
// where the rights allow: the mounts a test makes are then seen neither by
// the host nor by a test program running beside it, and the host's mounts
// do not reach its monitor rounds, which count any mount as news.
bool hasOwnMountTable();

// Puts every service, the file operations' seams and the cure trace back as
// a fresh process has them: nothing a test installed, nothing pointing into a
// temporary folder that is gone. Each fixture does it as it starts and ends.
void resetSeams();

class OrvexFixture {
public:
    // What the program folder holds before the first start.
    enum class ProgramFolder {
        // What an earlier run left: the Data folder and the three state files
        // that are read at start, holding nothing that changes a control.
        EarlierRun,
        // Nothing at all: the program's very first start.
        Empty,
    };

    // Makes the temporary disk: drives C: and D: in the drive map, a program
    // folder and a current folder, and installs the test services.
    explicit OrvexFixture(ProgramFolder programFolder = ProgramFolder::EarlierRun);
    ~OrvexFixture();

    // Starts the whole program (its four windows); stop() runs the end of run.
    void start();
    // Creates the four windows, as start() does, without showing the main one.
    void create();
    void stop();
    OrvexApplication *app() const { return m_app.get(); }

    // Host folder that stands for a drive (created on demand with mapDrive).
    QString drive(QChar letter) const;
    QString mapDrive(QChar letter);
    void unmapDrive(QChar letter);
    // Creates a file with the given host path (folders made as needed).
    QString createFile(const QString &hostPath, const QByteArray &content = "x");
    // Creates a file on a mapped drive: onDrive('C', "Windows/xcopy.exe").
    QString createOnDrive(QChar letter, const QString &relative, const QByteArray &content = "x");

    QString root() const { return m_dir.path(); }
    QString programFolder() const; // host, no trailing separator
    QString currentFolder() const; // host, no trailing separator

    void advance(qint64 ms) { queue.advance(ms); }

    platform::TimerQueue queue{platform::TimerQueue::Mode::Virtual};
    FixedClock clock;
    ScriptedDialogs dialogs;

private:
    QTemporaryDir m_dir;
    QString m_previousCwd;
    std::unique_ptr<OrvexApplication> m_app;
};
