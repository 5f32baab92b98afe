#include "shell/tray.h"

#include "platform/files.h"
#include "platform/dialogs.h"
#include "platform/handlers.h"
#include "platform/services.h"
#include "platform/widgets/application.h"
#include "windows/aboutwindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"
#include "windows/logwindow.h"
#include "windows/optionswindow.h"
#include "windows/pictures.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QStatusBar>
#include <QSystemTrayIcon>

using namespace platform;

static bool trayAvailable();

void TForm1::buildTray()
{
    JvTrayIcon1 = new QSystemTrayIcon(pictures::applicationIcon(), this);
    JvTrayIcon1->setObjectName(QStringLiteral("JvTrayIcon1"));
    JvTrayIcon1->setToolTip(QStringLiteral("Антивирус Orvex"));
    // Right click opens the menu; a click or double click does nothing.
    JvTrayIcon1->setContextMenu(JvPopupMenuTray);
    JvTrayIcon1->show();
}

// --- The about box

void TAboutProg::JvXPButton1Click(QObject *)
{
    close();
}

// --- Shell commands

void TForm1::BBrowseClick(QObject *)
{
    const std::optional<QString> chosen =
        dialogs().browseFolder(this, QStringLiteral("Пожалуйста выберите директорию для сканирования"));
    if (!chosen)
        return;
    // Our file services take paths of any length: the whole folder, never a
    // shortened one that names another.
    Directory1->setText(*chosen);
}

void TForm1::ScanFoldersClick(QObject *)
{
    PageControl1->setActivePage(TabSheet1);
}

void TForm1::ScanDesktopClick(QObject *)
{
    PageControl1->setActivePage(TabSheet3);
}

void TForm1::Settings1Click(QObject *)
{
    dialogs().showModal(Options, this);
}

void TForm1::About1Click(QObject *)
{
    dialogs().showModal(AboutProg, this);
}

void TForm1::ShowLog1Click(QObject *)
{
    dialogs().showModal(LogF, this);
}

void TForm1::Exit1Click(QObject *)
{
    close();
}

void TForm1::Tray1Click(QObject *)
{
    HideApplication();
}

void TForm1::N17Click(QObject *)
{
    ShowApplication();
}

void TForm1::Extens1Click(QObject *Sender)
{
    // The item has flipped its own check mark; the option follows the mark.
    Viruses1->setShowExtension(qobject_cast<QAction *>(Sender)->isChecked());
}

void TForm1::NameDrive1Click(QObject *Sender)
{
    Viruses1->setShowDrive(qobject_cast<QAction *>(Sender)->isChecked());
}

void TForm1::StBar1Click(QObject *)
{
    StatusBar1->setVisible(StBar1->isChecked());
}

// --- The application's visibility

static bool trayAvailable()
{
    const auto &probe = services().trayAvailable;
    return probe ? probe() : QSystemTrayIcon::isSystemTrayAvailable();
}

namespace shell {

Tray::Tray(std::unique_ptr<TrayView> view, QObject *parent)
    : QObject(parent), m_view(std::move(view)), m_watch(&timers(), 1000, false)
{
    // A hidden window whose notification area has gone would be out of
    // every reach; it comes back on screen instead.
    m_watch.setQuiet(true); // it changes nothing the pollers watch
    m_watch.setOnTimer([this] {
        if (m_hidden && !trayAvailable())
            runHandler(m_view->owner(), [this] { showApplication(); });
    });
}

void Tray::hideApplication()
{
    if (!trayAvailable()) {
        // Without a notification area the window would be lost for good:
        // minimise it the ordinary way instead.
        m_view->minimiseWindow();
        setApplicationMinimised(true);
        return;
    }
    if (!m_hidden) {
        // Also when minimised: the window keeps its maximised state under it.
        m_restoreMaximised = m_view->maximised();
        m_view->hideWindow();
        m_hidden = true;
        setApplicationMinimised(true);
        m_watch.setEnabled(true);
    }
}

void Tray::showApplication()
{
    if (m_hidden || m_view->minimised()) {
        const bool maximised = m_hidden ? m_restoreMaximised : m_view->maximised();
        m_hidden = false;
        m_watch.setEnabled(false);
        m_view->bringBack(maximised);
        setApplicationMinimised(false);
    }
}

void Tray::windowStateChanged()
{
    if (m_view->minimised()) {
        setApplicationMinimised(true);
        if (trayAvailable() && !m_hidden)
            m_view->later([this] {
                if (m_view->minimised())
                    hideApplication();
            });
    } else if (!m_hidden) {
        setApplicationMinimised(false);
    }
}

namespace {

// The main window, as the tray sees it.
class FormView : public TrayView {
public:
    explicit FormView(TForm1 &form) : m_form(form) {}
    bool maximised() const override { return m_form.windowState().testFlag(Qt::WindowMaximized); }
    bool minimised() const override { return m_form.isMinimized(); }
    void hideWindow() override { m_form.hide(); }
    void minimiseWindow() override { m_form.showMinimized(); }
    void bringBack(bool maximised) override
    {
        if (maximised)
            m_form.showMaximized();
        else
            m_form.showNormal();
        m_form.raise();
        m_form.activateWindow();
    }
    void later(const std::function<void()> &work) override
    {
        QMetaObject::invokeMethod(&m_form, work, Qt::QueuedConnection);
    }
    QWidget *owner() override { return &m_form; }

private:
    TForm1 &m_form;
};

} // namespace

Tray &of(TForm1 &form)
{
    return *form.rooms.tray;
}

const Tray &of(const TForm1 &form)
{
    return *form.rooms.tray;
}

void attach(TForm1 &form)
{
    form.rooms.tray = new Tray(std::make_unique<FormView>(form), &form);
}

} // namespace shell

void TForm1::HideApplication()
{
    shell::of(*this).hideApplication();
}

void TForm1::ShowApplication()
{
    shell::of(*this).showApplication();
}

bool TForm1::applicationHidden() const
{
    return shell::of(*this).hidden();
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Made after the window: nothing to follow before then.
    if (event->type() != QEvent::WindowStateChange || !rooms.tray)
        return;
    shell::of(*this).windowStateChanged();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Leaving asks nothing, whatever runs.
    event->accept();
    QCoreApplication::quit();
}
