#include "windows/mainwindow.h"

#include "platform/files.h"
#include "platform/designer.h"
#include "platform/imagelist.h"
#include "platform/placement.h"
#include "platform/services.h"
#include "platform/widgets/accessibility.h"
#include "platform/widgets/menupainter.h"
#include "platform/widgets/panels.h"
#include "windows/logwindow.h"
#include "windows/optionswindow.h"
#include "windows/aboutwindow.h"
#include "windows/globals.h"
#include "windows/pictures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using namespace platform;

namespace {

// Tabs as narrow as the desktop we are laid out for draws them, so that all
// five captions fit the page control's width.
class CompactTabs : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    installAccessibility();
    setWindowIcon(pictures::applicationIcon());
    setColour(this, QPalette::Window, clr::BtnFace);
    buildTimers();
    ImageList1 = named(new ImageList(QSize(16, 16), this), QStringLiteral("ImageList1"));
    for (int i = 0; i < pictures::Count; ++i)
        ImageList1->add([i] { return pictures::picture(i).pixmap(16, 16).toImage(); });

    setupUi(this);
    resize(QSize(671, 564) - platform::DesignedFrame);
    buildPopupMenus();
    finishToolBar();
    for (TaskPanel *bar : {JvXPBar1, JvXPBar2})
        for (auto *item : bar->findChildren<TaskPanelItem *>(Qt::FindDirectChildrenOnly))
            bar->addItem(item);
    setPictures();
    setColours();

    auto *tabStyle = new CompactTabs(QStyleFactory::create(QStringLiteral("Fusion")));
    tabStyle->setParent(PageControl1);
    PageControl1->tabBar()->setStyle(tabStyle);

    for (int width : {400, 50}) {
        auto *panel = new QLabel(StatusBar1);
        panel->setFixedWidth(width);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1->addWidget(panel);
    }
    connect(Viruses1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { JvPopupMenu1->popup(Viruses1->viewport()->mapToGlobal(at)); });

    // The form gives the toolbar its buttons after the panes are made; seated
    // again, the panes come after the toolbar for the keyboard as well.
    setCentralWidget(takeCentralWidget());

    // Made after the list box, so it goes after it.
    m_detections = new detection::DetectionList(this);
    Viruses1->display(m_detections);
    buildTray();
}

TForm1::~TForm1()
{
    if (JvTrayIcon1)
        JvTrayIcon1->hide();
}

void TForm1::buildTimers()
{
    // Design-time settings; handlers are bound by the application.
    Timer1 = std::make_unique<TTimer>(&timers(), 42, false);
    TimerC = std::make_unique<TTimer>(&timers(), 1, false);
    OTP = std::make_unique<TTimer>(&timers(), 1, true);
    ScanFolderTimer = std::make_unique<TTimer>(&timers(), 1, false);
    DefenderScan = std::make_unique<TThreadTimer>(&timers(), 300, false);
    // A tick that finds what the last one found changes nothing the pollers
    // watch; the tick itself says when it did.
    DefenderScan->setQuiet(true);
}

// A form cannot hold a window's free popup menus; their items are the form's.
void TForm1::buildPopupMenus()
{
    JvPopupMenu1 = named(new QMenu(this), QStringLiteral("JvPopupMenu1"));
    JvPopupMenu1->addActions({N15, N3, N6, N7});
    JvPopupMenu1->addSeparator();
    JvPopupMenu1->addAction(InfoVirus);

    JvPopupMenuTray = named(new QMenu(this), QStringLiteral("JvPopupMenuTray"));
    JvPopupMenuTray->addAction(N17);
    JvPopupMenuTray->addSeparator();
    JvPopupMenuTray->addAction(N25);
    N23 = named(JvPopupMenuTray->addMenu(QStringLiteral("Установки")), QStringLiteral("N23"));
    N23->addAction(N22);
    JvPopupMenuTray->addSeparator();
    JvPopupMenuTray->addAction(N21);

    JvXPMenuItemPainter1 = new MenuItemPainter(MenuPainterColors{});
    JvXPMenuItemPainter1->setParent(this);
    for (QMenu *m : {File1, View1, Scanning1, Service1, Help1})
        JvXPMenuItemPainter1->attach(m);
    MenuPainterColors popupColors;
    popupColors.selectionFill = 0x00D2BDB6;
    JvXPMenuItemPainter2 = new MenuItemPainter(popupColors);
    JvXPMenuItemPainter2->setParent(this);
    JvXPMenuItemPainter2->attach(JvPopupMenu1);
}

// The toolbar's buttons go by their actions' names and are reachable from
// the keyboard.
void TForm1::finishToolBar()
{
    for (QAction *a : ToolBar1->actions()) {
        if (a->isSeparator())
            continue;
        QWidget *b = ToolBar1->widgetForAction(a);
        b->setObjectName(a->objectName());
        b->setFocusPolicy(Qt::TabFocus);
    }
}

// The pictures of ImageList1, by number. Picture 5 belongs to "Файл", but a
// menu bar shows a picture instead of the text, so the bar keeps the text
// alone.
void TForm1::setPictures()
{
    const std::pair<QAction *, int> actions[] = {
        {Browse1, 12},
        {SaveLogScan, 6},
        {Exit1, 5},
        {N5->menuAction(), 15},
        {StartScanning1, 1},
        {N1->menuAction(), 2},
        {ScanFolders, 7},
        {ScanDisc, 3},
        {ScanDesktop, 17},
        {PauseScan, 13},
        {PlayScan, 14},
        {StopScan, 11},
        {N10->menuAction(), 23},
        {N16, 25},
        {N11, 18},
        {N12, 19},
        {N13, 0},
        {ShowLog1, 26},
        {Tray1, 32},
        {Settings1, 16},
        {About1, 8},
        {N15, 25},
        {N3, 18},
        {N6, 19},
        {N7, 0},
        {InfoVirus, 22},
        {N17, 30},
        {N25, 27},
        {N23->menuAction(), 31},
        {N22, 28},
        {N21, 29},
        {ToolButton1, 12},
        {ToolButton3, 1},
        {ToolButton5, 14},
        {ToolButton6, 13},
        {ToolButton7, 11},
        {ToolButton10, 26},
        {ToolButton9, 16},
        {ToolButton11, 32},
    };
    for (const auto &[action, pic] : actions)
        action->setIcon(pictures::picture(pic));
    const std::pair<TaskPanelItem *, int> items[] = {
        {myComp1, 2}, {Wind1, 7},   {CryticZones, 7}, {HealthFile1, 25},
        {MoveV, 19},  {RenameV, 0}, {DelV, 18},       {InfoVir, 22},
    };
    for (const auto &[item, pic] : items)
        item->setIcon(pictures::picture(pic));
}

void TForm1::setColours()
{
    JvNavPanelHeader1->setColors(0x00DA9C7E, 0x00DE5C0E);
    JvNavPanelHeader2->setColors(0x00ECCCBD, 0x00ECCCBD);
    JvNavPanelHeader3->setColors(0x00903B09, 0x00903B09);
    JvNavPanelHeader4->setColors(0x00903B09, 0x00903B09);
    for (QLabel *l : {Label3, Label4, Label5, Label7, Label6, Label8})
        setColour(l, QPalette::WindowText, clr::White);
    setColour(SelDrive, QPalette::Base, clr::HighlightText);
    for (QWidget *w : std::initializer_list<QWidget *>{GroupBox1, JvClock1, JvLabel1, VirusName})
        setColour(w, QPalette::Window, 0x00ECCCBD);
    Gauge1->setForeColor(clr::Blue);
    SpecialProgress1->setColors(clr::Red, clr::Lime);
    setColour(Viruses1, QPalette::Text, clr::Red);
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    platform::centreOnScreen(this);
}
