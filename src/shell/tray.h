#pragma once
// The application's visibility: hidden in the notification area and back,
// and the watch that brings a hidden window back when the notification area
// goes. Kept in a class of its own, made with the main window; it sees the
// window only through TrayView.

#include "platform/timers.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class TForm1;

namespace shell {

// What the tray needs of the main window.
class TrayView {
public:
    TrayView() = default;
    TrayView(const TrayView &) = delete;
    TrayView &operator=(const TrayView &) = delete;
    virtual ~TrayView() = default;

    virtual bool maximised() const = 0;
    virtual bool minimised() const = 0;
    virtual void hideWindow() = 0;
    virtual void minimiseWindow() = 0;
    // Shown again, maximised or not, raised and active.
    virtual void bringBack(bool maximised) = 0;
    // Runs work once the current event is over.
    virtual void later(const std::function<void()> &work) = 0;
    // The window a handler's error box belongs to.
    virtual QWidget *owner() = 0;
};

class Tray : public QObject {
public:
    // Owned by parent; the view is the tray's own.
    Tray(std::unique_ptr<TrayView> view, QObject *parent = nullptr);

    void hideApplication();
    void showApplication();
    bool hidden() const { return m_hidden; }
    // The window was minimised or restored by the desktop.
    void windowStateChanged();

private:
    std::unique_ptr<TrayView> m_view;
    bool m_hidden = false;
    // The state the window comes back in from the notification area.
    bool m_restoreMaximised = false;
    // While hidden: looks whether the notification area is still there.
    platform::TTimer m_watch;
};

// The tray of a main window, made with it.
Tray &of(TForm1 &form);
const Tray &of(const TForm1 &form);
// Makes it, on the window; the window owns it.
void attach(TForm1 &form);

} // namespace shell
