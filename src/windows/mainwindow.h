#pragma once
// The main window "Антивирус Orvex 2.1": menus, toolbar, side bars, pages,
// the information group, the detection list, the tray icon and the timers.
// Every command of the program is a handler of one of the four windows;
// handlers reach the controls of any window through the global instances.

#include "platform/timers.h"
#include "platform/widgets/components.h"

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
}

class TForm1 : public QMainWindow {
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
    bool applicationHidden() const { return m_hidden; }

    // The detection list, shown by Viruses1.
    platform::DetectionList &Detections() const { return *m_detections; }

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

    // --- Controls (designer names)
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr, *View1 = nullptr, *Scanning1 = nullptr, *Service1 = nullptr, *Help1 = nullptr;
    QAction *Browse1 = nullptr, *SaveLogScan = nullptr, *Exit1 = nullptr;
    QMenu *N5 = nullptr;
    QAction *Extens1 = nullptr, *NameDrive1 = nullptr, *StBar1 = nullptr;
    QAction *StartScanning1 = nullptr;
    QMenu *N1 = nullptr;
    QAction *ScanFolders = nullptr, *ScanDisc = nullptr, *ScanDesktop = nullptr;
    QAction *PauseScan = nullptr, *PlayScan = nullptr, *StopScan = nullptr;
    QMenu *N10 = nullptr;
    QAction *N16 = nullptr, *N11 = nullptr, *N12 = nullptr, *N13 = nullptr;
    QAction *ShowLog1 = nullptr, *Tray1 = nullptr, *Settings1 = nullptr, *About1 = nullptr;

    QMenu *JvPopupMenu1 = nullptr;
    QAction *N15 = nullptr, *N3 = nullptr, *N6 = nullptr, *N7 = nullptr, *InfoVirus = nullptr;

    QMenu *JvPopupMenuTray = nullptr;
    QAction *N17 = nullptr, *N25 = nullptr, *N22 = nullptr, *N21 = nullptr;
    QMenu *N23 = nullptr;
    QSystemTrayIcon *JvTrayIcon1 = nullptr;

    platform::MenuItemPainter *JvXPMenuItemPainter1 = nullptr;
    platform::MenuItemPainter *JvXPMenuItemPainter2 = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QAction *ToolButton1 = nullptr, *ToolButton3 = nullptr, *ToolButton5 = nullptr, *ToolButton6 = nullptr,
            *ToolButton7 = nullptr, *ToolButton10 = nullptr, *ToolButton9 = nullptr, *ToolButton11 = nullptr;

    platform::GradientPanel *JvNavPanelHeader1 = nullptr;
    platform::TaskPanel *JvXPBar1 = nullptr;
    platform::TaskPanelItem *myComp1 = nullptr, *Wind1 = nullptr, *CryticZones = nullptr;
    platform::TaskPanel *JvXPBar2 = nullptr;
    platform::TaskPanelItem *HealthFile1 = nullptr, *MoveV = nullptr, *RenameV = nullptr, *DelV = nullptr,
                            *InfoVir = nullptr;
    platform::CaptionBar *JvNavPanelDivider2 = nullptr;
    platform::GradientPanel *JvNavPanelHeader4 = nullptr;
    platform::Led *JvLED7 = nullptr, *JvLED8 = nullptr, *JvLED9 = nullptr, *JvLED10 = nullptr, *JvLED11 = nullptr;
    platform::CaptionBar *JvNavPanelDivider1 = nullptr;
    platform::GradientPanel *JvNavPanelHeader3 = nullptr;
    platform::BarIndicator *JvSimIndicator1 = nullptr;
    platform::ToggleSwitch *JvSwitch1 = nullptr;
    platform::Led *JvLED1 = nullptr;
    QLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label7 = nullptr, *Label6 = nullptr,
           *Label8 = nullptr;
    QFrame *Bevel1 = nullptr;

    platform::GradientPanel *JvNavPanelHeader2 = nullptr;
    platform::PageControl *PageControl1 = nullptr;
    platform::TabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
                       *TabSheet5 = nullptr;
    QLabel *Label1 = nullptr; // "Путь сканирования:"
    platform::DirectoryEdit *Directory1 = nullptr;
    platform::XPButton *BScan2 = nullptr;
    platform::DriveChooser *SelDrive = nullptr;
    platform::XPButton *BScan1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    platform::XPButton *JvXPButton1 = nullptr, *JvXPButton2 = nullptr, *JvXPButton3 = nullptr;
    platform::RecentMenuButton *JvRecentMenuButton1 = nullptr;
    platform::Led *JvLED2 = nullptr, *JvLED3 = nullptr, *JvLED4 = nullptr, *JvLED5 = nullptr, *JvLED6 = nullptr;

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label2 = nullptr; // "Статус:"
    QLabel *Status1 = nullptr, *TimeScan = nullptr, *SF = nullptr;
    platform::XPProgressBar *VProgress = nullptr;
    platform::PercentGauge *Gauge1 = nullptr;
    platform::GradientProgressBar *SpecialProgress1 = nullptr;
    platform::DigitalClock *JvClock1 = nullptr;
    platform::XPButton *LogButton = nullptr;

    QLabel *JvLabel1 = nullptr, *VirusName = nullptr;
    platform::PlayListBox *Viruses1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    platform::ImageList *ImageList1 = nullptr;
    std::unique_ptr<platform::TTimer> Timer1, TimerC, OTP, ScanFolderTimer;
    std::unique_ptr<platform::TThreadTimer> DefenderScan;

protected:
    // The window has no menu of its own: no toolbar or menu-bar popup.
    QMenu *createPopupMenu() override { return nullptr; }
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildLeftPane(QWidget *parent);
    void buildRightPane(QWidget *parent);
    void buildTray();
    void buildTimers();
    // Shared by the scan commands: the steps every one of them takes.
    void beginScan(const QString &logPrefix, bool playEnabled);

    platform::DetectionList *m_detections = nullptr;
    bool m_hidden = false;
    bool m_centred = false;
    // The state the window comes back in from the notification area.
    bool m_restoreMaximised = false;
    // While hidden: looks whether the notification area is still there.
    std::unique_ptr<platform::TTimer> m_trayWatch;

    // --- Reporting: the report name the save dialog offers again in this run.
    QString m_lastReportName;
};
