#pragma once
// The seams between the program and its desktop: time, timers, dialogs,
// the locale and the drive map. The program installs the real ones; the tests
// install a virtual clock, scripted dialogs and a temporary drive map.

#include <QDateTime>
#include <QSize>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;
class QDialog;

namespace platform {

class TimerQueue;

// An error that reaches the standard error box when no handler catches it.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

struct SaveFileRequest {
    QString filter;      // "Description (*.ext)"
    QString defaultExt;  // without the dot
    QString fileName;    // offered again
};

// A progress window that an operation keeps up to date while it runs, with
// a cancel button; it closes when dropped.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Shows what is being done and how far it is (0 to 1000), and lets the
    // window (and the timers) run meanwhile.
    virtual void update(const QString &label, int permille) = 0;
    // Whether the user has asked to stop.
    virtual bool cancelled() const = 0;
};

// Message boxes, the standard error box, the folder-browse and file-save
// dialogs and modal windows. All of them let timers run while open. A box or
// window shown over an owner holds up that owner alone: the tray icon and its
// menu go on working.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void showMessage(QWidget *owner, const QString &text) = 0;
    virtual void showError(QWidget *owner, const QString &text) = 0;
    virtual std::optional<QString> browseFolder(QWidget *owner, const QString &title) = 0;
    virtual std::optional<QString> saveFile(QWidget *owner, const SaveFileRequest &request) = 0;
    virtual void showModal(QDialog *window) = 0;
    // The same over an owner window, which it alone holds up.
    virtual void showModal(QDialog *window, QWidget *owner)
    {
        Q_UNUSED(owner);
        showModal(window);
    }
    // A progress window over `owner`; the desktop's own unless replaced.
    virtual std::unique_ptr<ProgressWindow> openProgress(QWidget *owner, const QString &title);
};

// The real desktop's dialogs. Like the desktop's own, the save dialog leaves
// the current folder where the user saved, unless told to keep it.
class DesktopDialogs : public Dialogs {
public:
    // For an installed program, whose current folder is its own hidden
    // per-user folder: the dialogs leave the current folder alone and open
    // in `startFolder` (the user's home), later in the folder last chosen.
    void keepCurrentFolder(const QString &startFolder)
    {
        m_keepCurrentFolder = true;
        m_startFolder = startFolder;
    }

    void showMessage(QWidget *owner, const QString &text) override;
    void showError(QWidget *owner, const QString &text) override;
    std::optional<QString> browseFolder(QWidget *owner, const QString &title) override;
    std::optional<QString> saveFile(QWidget *owner, const SaveFileRequest &request) override;
    void showModal(QDialog *window) override { showModal(window, nullptr); }
    void showModal(QDialog *window, QWidget *owner) override;

private:
    // Where the user chose: the next dialog's folder, or the current one.
    void noteChosenFolder(const QString &folder);

    bool m_keepCurrentFolder = false;
    QString m_startFolder; // empty: the current folder
};

struct Services {
    TimerQueue *timers = nullptr;
    Dialogs *dialogs = nullptr;
    Clock *clock = nullptr;
    QLocale locale;
    // Folder whose entries "c:", "d:", ... name the drives.
    QString driveMap;
    // Overrides the executable's folder (tests); empty = the real one.
    QString programFolder;
    // Whether a notification area host is running; tests may pretend.
    std::function<bool()> trayAvailable;
};

Services &services();
TimerQueue &timers();
Dialogs &dialogs();

// Something that the pollers look at may have changed: wakes them (see
// TimerQueue). Does nothing while no timer queue is installed.
void noteEvent();
// From a quiet timer's tick that changed what pollers watch.
void noteChange();

// The platform's default drive map: dosdevices in the Wine prefix, as an
// absolute path (a relative WINEPREFIX counts from the folder current now).
QString defaultDriveMap();

// "22.12.2026 2:48:48": short date, blank, long time, no time zone; the time
// is left out at exactly midnight.
QString timeStampText(const QDateTime &moment);
QString timeStampText();

// The error box text: the message, ending in a full stop.
QString errorBoxText(const QString &message);

// Runs a handler the way the desktop runs event handlers: an error that
// escapes it is shown in the standard error box and the program goes on.
// A handler's run is an event for the pollers, before and after it.
void runHandler(QWidget *owner, const std::function<void()> &handler);

// The application title shown on message boxes ("Orvex").
QString applicationTitle();

// The frame that the desktop the windows were designed on puts round a
// window: its outer size less its client area.
inline constexpr QSize DesignedFrame{8, 34};

// Centres a top-level window on its screen by its outer size. Until a window
// has been shown the desktop may not have told us its frame; the designed
// frame stands in for it then.
void centreOnScreen(QWidget *window);

} // namespace platform
