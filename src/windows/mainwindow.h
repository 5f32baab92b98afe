#pragma once
// The main window "Антивирус Orvex 2.1": menus, toolbar, side bars, pages,
// the information group, the detection list, the tray icon and the timers.
// Every command of the program is a handler of one of the four windows.
// Where a subsystem keeps state or logic of its own, its handlers forward to
// the subsystem's class, which sees the windows through a narrow view.

#include "detection/detectionlist.h"
#include "platform/timers.h"

#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QSystemTrayIcon;
class QToolBar;
namespace platform {
class ImageList;
class MenuItemPainter;
} // namespace platform
namespace monitor {
class Monitor;
}
namespace scanning {
class ScanClock;
}
namespace shell {
class Tray;
}
namespace treatment {
class Treatments;
}

class TForm1 : public QMainWindow, public Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Creation and destruction steps.
    void FormCreate(QObject *Sender = nullptr);
    void FormDestroy(QObject *Sender = nullptr);

    // --- Shell commands
    void BBrowseClick(QObject *Sender = nullptr);
    void ScanFoldersClick(QObject *Sender = nullptr);
    void ScanDesktopClick(QObject *Sender = nullptr);
    void Settings1Click(QObject *Sender = nullptr);
    void About1Click(QObject *Sender = nullptr);
    void ShowLog1Click(QObject *Sender = nullptr);
    void Exit1Click(QObject *Sender = nullptr);
    void Tray1Click(QObject *Sender = nullptr);
    void N17Click(QObject *Sender = nullptr);
    void Extens1Click(QObject *Sender = nullptr);
    void NameDrive1Click(QObject *Sender = nullptr);
    void StBar1Click(QObject *Sender = nullptr);

    // The tray icon's two operations on the application's visibility.
    void HideApplication();
    void ShowApplication();
    bool applicationHidden() const;

    // The detection list, shown by Viruses1.
    detection::DetectionList &Detections() const { return *m_detections; }

    // --- Scanning: patterns and probe
    void ProbePattern(const QString &pattern);
    QString FolderPattern(const QString &name) const;
    QString DrivePattern(const QString &name) const;

    // --- Scanning: the eight scan commands
    void StartScanning1Click(QObject *Sender = nullptr);
    void StartScan1Click(QObject *Sender = nullptr);
    void BScan1Click(QObject *Sender = nullptr);
    void JvXPBar1Items1Click(QObject *Sender = nullptr);
    void JvXPBar1Items2Click(QObject *Sender = nullptr);
    void JvXPButton1Click(QObject *Sender = nullptr);
    void JvXPButton2Click(QObject *Sender = nullptr);
    void JvXPButton3Click(QObject *Sender = nullptr);

    // --- Scanning: the scan clock
    void Timer1Timer(QObject *Sender = nullptr);
    void TimerCTimer(QObject *Sender = nullptr);
    void OTPTimer(QObject *Sender = nullptr);
    void Directory1Change(QObject *Sender = nullptr);
    void ScanFolderTimerTimer(QObject *Sender = nullptr);
    void PauseScanClick(QObject *Sender = nullptr);
    void PlayScanClick(QObject *Sender = nullptr);
    void StopScanClick(QObject *Sender = nullptr);

    // --- Reporting
    void SaveLogScanClick(QObject *Sender = nullptr);

    // --- The resident monitor
    void DefenderScanTimer(QObject *Sender = nullptr);
    void JvSwitch1Click(QObject *Sender = nullptr);
    void N22Click(QObject *Sender = nullptr);

    // --- Treatment of detections
    void JvXPBar2Items2Click(QObject *Sender = nullptr); // delete
    void JvXPBar2Items1Click(QObject *Sender = nullptr); // rename
    void JvXPBar2Items0Click(QObject *Sender = nullptr); // quarantine
    void JvXPBar2Items4Click(QObject *Sender = nullptr); // cure
    void InfoVirusClick(QObject *Sender = nullptr);
    void Viruses1Click(QObject *Sender = nullptr);

    // --- The controls, by their designer names, come from the form; what a
    // form cannot hold is made in code.
    QMenu *JvPopupMenu1 = nullptr;
    QMenu *JvPopupMenuTray = nullptr;
    QMenu *N23 = nullptr;
    QSystemTrayIcon *JvTrayIcon1 = nullptr;

    platform::MenuItemPainter *JvXPMenuItemPainter1 = nullptr;
    platform::MenuItemPainter *JvXPMenuItemPainter2 = nullptr;

    platform::ImageList *ImageList1 = nullptr;
    std::unique_ptr<platform::TTimer> Timer1, TimerC, OTP, ScanFolderTimer;
    std::unique_ptr<platform::TThreadTimer> DefenderScan;

    // --- Each subsystem's own state and logic: a class of its folder, made
    // with the window by the application and owned by the window (a child
    // object). The subsystem reaches it through its accessor (monitor::of);
    // the handlers above forward to it.
    struct Rooms {
        monitor::Monitor *monitor = nullptr;
        scanning::ScanClock *scanClock = nullptr;
        shell::Tray *tray = nullptr;
        treatment::Treatments *treatments = nullptr;
    } rooms;

protected:
    // The window has no menu of its own: no toolbar or menu-bar popup.
    QMenu *createPopupMenu() override { return nullptr; }
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildPopupMenus();
    void setPictures();
    void setColours();
    void finishToolBar();
    void buildTray();
    void buildTimers();

    detection::DetectionList *m_detections = nullptr;
    bool m_centred = false;
};
