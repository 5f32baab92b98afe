#pragma once
// The desktop's dialogs: message and error boxes, the folder-browse and
// file-save dialogs and modal windows, behind one seam (Dialogs) that the
// program installs as DesktopDialogs and the tests as scripted ones.

#include "platform/files/handles.h"

#include <QString>
#include <memory>
#include <optional>

class QWidget;
class QDialog;

namespace platform {

// A file the user chose: where it is, and its name as the program shows it
// and offers it again.
struct ChosenFile {
    QString name;
    HostPath host;
};

struct SaveFileRequest {
    QString filter;     // "Description (*.ext)"
    QString defaultExt; // without the dot
    ChosenFile offered; // the last choice, offered again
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
    virtual std::optional<ChosenFile> saveFile(QWidget *owner, const SaveFileRequest &request) = 0;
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
    std::optional<ChosenFile> saveFile(QWidget *owner, const SaveFileRequest &request) override;
    void showModal(QDialog *window) override { showModal(window, nullptr); }
    void showModal(QDialog *window, QWidget *owner) override;

private:
    // Where the user chose: the next dialog's folder, or the current one.
    void noteChosenFolder(const QString &folder);

    bool m_keepCurrentFolder = false;
    QString m_startFolder; // empty: the current folder
};

// The error box text: the message, ending in a full stop.
QString errorBoxText(const QString &message);

// The application title shown on message boxes ("Orvex").
QString applicationTitle();

} // namespace platform
