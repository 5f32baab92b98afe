#include "windows/mainwindow.h"

#include "platform/files.h"
#include "platform/dialogs.h"
#include "platform/handlers.h"
#include "platform/services.h"
#include "platform/widgets/application.h"
#include "windows/aboutwindow.h"
#include "windows/globals.h"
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
    // A hidden window whose notification area has gone would be out of
    // every reach; it comes back on screen instead.
    m_trayWatch = std::make_unique<TTimer>(&timers(), 1000, false);
    m_trayWatch->setQuiet(true); // it changes nothing the pollers watch
    m_trayWatch->setOnTimer([this] {
        if (m_hidden && !trayAvailable())
            runHandler(this, [this] { ShowApplication(); });
    });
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

void TForm1::HideApplication()
{
    if (!trayAvailable()) {
        // Without a notification area the window would be lost for good:
        // minimise it the ordinary way instead.
        showMinimized();
        setApplicationMinimised(true);
        return;
    }
    if (!m_hidden) {
        // Also when minimised: the window keeps its maximised state under it.
        m_restoreMaximised = windowState().testFlag(Qt::WindowMaximized);
        hide();
        m_hidden = true;
        setApplicationMinimised(true);
        m_trayWatch->setEnabled(true);
    }
}

void TForm1::ShowApplication()
{
    if (m_hidden || isMinimized()) {
        const bool maximised = m_hidden ? m_restoreMaximised : windowState().testFlag(Qt::WindowMaximized);
        m_hidden = false;
        m_trayWatch->setEnabled(false);
        if (maximised)
            showMaximized();
        else
            showNormal();
        raise();
        activateWindow();
        setApplicationMinimised(false);
    }
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized()) {
        setApplicationMinimised(true);
        if (trayAvailable() && !m_hidden)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isMinimized())
                        HideApplication();
                },
                Qt::QueuedConnection);
    } else if (!m_hidden) {
        setApplicationMinimised(false);
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Leaving asks nothing, whatever runs.
    event->accept();
    QCoreApplication::quit();
}
