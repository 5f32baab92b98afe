/*
 * Builds the main window in code, connects its controls to handlers and carries out the shell
 * commands. The constructor runs the build steps in order and ends with wireCommands, which needs
 * the finished controls; from then on signals and timer ticks reach the handlers through
 * runHandler. HideApplication and ShowApplication move the window to the notification area and
 * back, sharing m_hidden and m_restoreMaximised with changeEvent and a watch timer. FormCreate and
 * FormDestroy, called from outside the constructor and destructor, have the window's saved state
 * read and written.
 */
#include "shell/mainwindow.h"

#include "platform/files.h"
#include "platform/designer.h"
#include "platform/imagelist.h"
#include "platform/services.h"
#include "reporting/logwindow.h"
#include "settings/optionswindow.h"
#include "settings/statefiles.h"
#include "shell/aboutwindow.h"
#include "shell/globals.h"
#include "shell/pictures.h"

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

// The parent owns the label, so callers can keep a bare pointer. Position, font and colour are
// left to the caller.
QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Tabs as narrow as the desktop we are laid out for draws them, so that all
// five captions fit the page control's width.
class CompactTabs : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Qt adds this metric to the width of a tab's contents, so in a plain tab bar a caption 60
    // pixels wide asks for about 72. Other metrics pass through to the base style unchanged.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

// The order of the steps matters: buildTray needs the tray menu from buildMenus, and wireCommands
// dereferences actions, buttons and timers from the steps before it. Saved state is not read here
// but in FormCreate, once the widgets exist.
TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Антивирус Orvex 2.1"));
    setWindowIcon(pictures::applicationIcon());
    // resize counts the area inside the window frame, while 671 by 564 includes the frame, so the
    // frame's share is taken off first.
    resize(QSize(671, 564) - platform::DesignedFrame);
    // Child widgets inherit this font unless they are given their own, as the panels and the
    // detection list are further down.
    setFont(makeFont(QStringLiteral("MS Sans Serif"), 8));
    setColour(this, QPalette::Window, clr::BtnFace);

    buildTimers();
    ImageList1 = named(new ImageList(QSize(16, 16), this), QStringLiteral("ImageList1"));
    // Pictures go in by ascending number, so that a position in the list matches the number
    // pictures::picture takes. Changing the order would break that match.
    for (int i = 0; i < pictures::Count; ++i)
        ImageList1->add(pictures::picture(i).pixmap(16, 16).toImage());
    buildMenus();
    buildToolBar();

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    JvNavPanelHeader1 = named(new GradientPanel(central), QStringLiteral("JvNavPanelHeader1"));
    JvNavPanelHeader1->setColors(0x00DA9C7E, 0x00DE5C0E);
    JvNavPanelHeader1->setFixedWidth(177);
    JvNavPanelHeader2 = named(new GradientPanel(central), QStringLiteral("JvNavPanelHeader2"));
    // Both ends of the gradient are equal, which gives a flat colour. The group box, the clock and
    // the caption labels use the same value to blend in with this pane, so change them together.
    JvNavPanelHeader2->setColors(0x00ECCCBD, 0x00ECCCBD);
    row->addWidget(JvNavPanelHeader1);
    // The stretch factor gives the right pane the width left over by the left one, which is fixed
    // at 177 pixels.
    row->addWidget(JvNavPanelHeader2, 1);
    setCentralWidget(central);
    buildLeftPane(JvNavPanelHeader1);
    buildRightPane(JvNavPanelHeader2);

    StatusBar1 = named(new QStatusBar(this), QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(true);
    // Makes two sunken fields, 400 and 50 pixels wide. The status bar owns them and no member
    // points to them, so other code has to find them through the bar.
    for (int width : {400, 50}) {
        auto *panel = new QLabel(StatusBar1);
        panel->setFixedWidth(width);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1->addWidget(panel);
    }
    setStatusBar(StatusBar1);

    buildTray();
    wireCommands();
}

// The icon is a child of the window and is deleted with it; hiding it first takes it out of the
// notification area before the rest of the window is torn down.
TForm1::~TForm1()
{
    if (JvTrayIcon1)
        JvTrayIcon1->hide();
}

// The timers are tied to the queue that timers() returns, so the services must be filled in before
// the window is constructed. The unique_ptr members own them, and wireCommands borrows the raw
// pointers.
void TForm1::buildTimers()
{
    // Design-time settings; handlers are attached in wireCommands.
    Timer1 = std::make_unique<TTimer>(&timers(), 42, false);
    TimerC = std::make_unique<TTimer>(&timers(), 1, false);
    OTP = std::make_unique<TTimer>(&timers(), 1, true);
    ScanFolderTimer = std::make_unique<TTimer>(&timers(), 1, false);
    DefenderScan = std::make_unique<TThreadTimer>(&timers(), 300, false);
}

// Creates the main menu, the detection list's popup and the tray menu. The numbers passed along
// are picture numbers; what the items do is decided later in wireCommands.
void TForm1::buildMenus()
{
    MainMenu1 = named(menuBar(), QStringLiteral("MainMenu1"));
    // A picture number of -1, the default, leaves the item without an icon; 0 is a real picture,
    // hence the test for zero or more.
    auto action = [this](QMenu *menu, const QString &name, const QString &text, int pic = -1) {
        auto *a = menu->addAction(text);
        a->setObjectName(name);
        if (pic >= 0)
            a->setIcon(pictures::picture(pic));
        // addAction makes the menu the owner. Moving the action to the window keeps it listed in
        // the menu but ties its life to the window, and lets it be found among the window's direct
        // children.
        a->setParent(this);
        return a;
    };
    // Submenus, unlike the actions, stay children of the menu that opens them.
    auto submenu = [](QMenu *menu, const QString &name, const QString &text, int pic = -1) {
        QMenu *m = menu->addMenu(text);
        m->setObjectName(name);
        if (pic >= 0)
            m->setIcon(pictures::picture(pic));
        return m;
    };

    File1 = named(MainMenu1->addMenu(QStringLiteral("Файл")), QStringLiteral("File1"));
    // Picture 5 belongs to "Файл", but a menu bar shows a picture instead of
    // the text, so the bar keeps the text alone.
    Browse1 = action(File1, QStringLiteral("Browse1"), QStringLiteral("Выбрать папку для сканирования"), 12);
    File1->addSeparator();
    SaveLogScan = action(File1, QStringLiteral("SaveLogScan"), QStringLiteral("Сохранить отчет"), 6);
    File1->addSeparator();
    Exit1 = action(File1, QStringLiteral("Exit1"), QStringLiteral("Выход"), 5);

    View1 = named(MainMenu1->addMenu(QStringLiteral("Вид")), QStringLiteral("View1"));
    N5 = submenu(View1, QStringLiteral("N5"), QStringLiteral("Список вирусов"), 15);
    Extens1 = action(N5, QStringLiteral("Extens1"), QStringLiteral("Расширение"));
    Extens1->setCheckable(true);
    // The starting mark has to agree with the list, where buildRightPane turns extensions on.
    // setChecked emits toggled but not triggered, so Extens1Click does not run here to bring the
    // two into line.
    Extens1->setChecked(true);
    NameDrive1 = action(N5, QStringLiteral("NameDrive1"), QStringLiteral("Имя диска"));
    NameDrive1->setCheckable(true);
    StBar1 = action(View1, QStringLiteral("StBar1"), QStringLiteral("Строка состояния"));
    StBar1->setCheckable(true);
    // Ticked because the status bar starts out visible; StBar1Click later copies this mark to the
    // bar's visibility.
    StBar1->setChecked(true);

    Scanning1 = named(MainMenu1->addMenu(QStringLiteral("Сканирование")), QStringLiteral("Scanning1"));
    StartScanning1 = action(Scanning1, QStringLiteral("StartScanning1"), QStringLiteral("Начать сканирование"), 1);
    N1 = submenu(Scanning1, QStringLiteral("N1"), QStringLiteral("Сканировать"), 2);
    ScanFolders = action(N1, QStringLiteral("ScanFolders"), QStringLiteral("Папки"), 7);
    ScanDisc = action(N1, QStringLiteral("ScanDisc"), QStringLiteral("Диски"), 3);
    ScanDesktop = action(N1, QStringLiteral("ScanDesktop"), QStringLiteral("Рабочий стол"), 17);
    Scanning1->addSeparator();
    PauseScan = action(Scanning1, QStringLiteral("PauseScan"), QStringLiteral("Пауза"), 13);
    PlayScan = action(Scanning1, QStringLiteral("PlayScan"), QStringLiteral("Продолжить"), 14);
    StopScan = action(Scanning1, QStringLiteral("StopScan"), QStringLiteral("Стоп"), 11);
    // The window opens with no scan under way, so the commands that act on a running scan start
    // out disabled.
    for (QAction *a : {PauseScan, PlayScan, StopScan})
        a->setEnabled(false);
    Scanning1->addSeparator();
    // The four treatments here appear again in the left pane and in the detection popup.
    // wireCommands lists the three versions side by side, so a treatment added here belongs there
    // too.
    N10 = submenu(Scanning1, QStringLiteral("N10"), QStringLiteral("Действия"), 23);
    N16 = action(N10, QStringLiteral("N16"), QStringLiteral("Лечить"), 25);
    N11 = action(N10, QStringLiteral("N11"), QStringLiteral("Удалить"), 18);
    N12 = action(N10, QStringLiteral("N12"), QStringLiteral("В хранилище"), 19);
    N13 = action(N10, QStringLiteral("N13"), QStringLiteral("Переименовать"), 0);
    Scanning1->addSeparator();
    ShowLog1 = action(Scanning1, QStringLiteral("ShowLog1"), QStringLiteral("Просмотреть отчет"), 26);

    Service1 = named(MainMenu1->addMenu(QStringLiteral("Сервис")), QStringLiteral("Service1"));
    Tray1 = action(Service1, QStringLiteral("Tray1"), QStringLiteral("Свернуть в трей"), 32);
    Service1->addSeparator();
    Settings1 = action(Service1, QStringLiteral("Settings1"), QStringLiteral("Настройки"), 16);

    Help1 = named(MainMenu1->addMenu(QStringLiteral("Помощь")), QStringLiteral("Help1"));
    About1 = action(Help1, QStringLiteral("About1"), QStringLiteral("О программе"), 8);

    // The painter becomes a child of the window, so it lives as long as the menus it is attached
    // to in the loop below.
    JvXPMenuItemPainter1 = new MenuItemPainter(MenuPainterColors{});
    JvXPMenuItemPainter1->setParent(this);
    for (QMenu *m : {File1, View1, Scanning1, Service1, Help1})
        JvXPMenuItemPainter1->attach(m);

    // No widget has this menu set as its own; buildRightPane opens it when the detection list asks
    // for a context menu.
    JvPopupMenu1 = named(new QMenu(this), QStringLiteral("JvPopupMenu1"));
    N15 = action(JvPopupMenu1, QStringLiteral("N15"), QStringLiteral("Лечить"), 25);
    N3 = action(JvPopupMenu1, QStringLiteral("N3"), QStringLiteral("Удалить"), 18);
    N6 = action(JvPopupMenu1, QStringLiteral("N6"), QStringLiteral("В хранилище"), 19);
    N7 = action(JvPopupMenu1, QStringLiteral("N7"), QStringLiteral("Переименовать"), 0);
    JvPopupMenu1->addSeparator();
    InfoVirus = action(JvPopupMenu1, QStringLiteral("InfoVirus"), QStringLiteral("Информация"), 22);
    // Disabled together with its panel twin InfoVir in buildLeftPane. Both lead to InfoVirusClick,
    // so code that enables one should enable the other.
    InfoVirus->setEnabled(false);
    // Starts from the painter's default colours and replaces just the fill of the selected item.
    MenuPainterColors popupColors;
    popupColors.selectionFill = 0x00D2BDB6;
    JvXPMenuItemPainter2 = new MenuItemPainter(popupColors);
    JvXPMenuItemPainter2->setParent(this);
    JvXPMenuItemPainter2->attach(JvPopupMenu1);

    // buildTray hands this menu to the tray icon, so it has to exist by then. The icon does not
    // take ownership; the window keeps it.
    JvPopupMenuTray = named(new QMenu(this), QStringLiteral("JvPopupMenuTray"));
    N17 = action(JvPopupMenuTray, QStringLiteral("N17"), QStringLiteral("Открыть Orvex"), 30);
    JvPopupMenuTray->addSeparator();
    N25 = action(JvPopupMenuTray, QStringLiteral("N25"), QStringLiteral("Быстрое сканирование"), 27);
    N23 = submenu(JvPopupMenuTray, QStringLiteral("N23"), QStringLiteral("Установки"), 31);
    N22 = action(N23, QStringLiteral("N22"), QStringLiteral("Антивирусный монитор"), 28);
    // Checkable, so Qt flips the mark before triggered is emitted and N22Click already sees the
    // new state.
    N22->setCheckable(true);
    JvPopupMenuTray->addSeparator();
    N21 = action(JvPopupMenuTray, QStringLiteral("N21"), QStringLiteral("Выход"), 29);
}

void TForm1::buildToolBar()
{
    ToolBar1 = named(new QToolBar(this), QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(25);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Without this a right click on the bar would reach the main window, whose standard context
    // menu lets the user hide the toolbar.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    // With icons alone on the buttons, the hint serves as action text and tooltip. The action and
    // the widget made for it get the same object name, so a lookup by name must also give the
    // type.
    auto button = [this](const QString &name, int pic, const QString &hint) {
        QAction *a = ToolBar1->addAction(pictures::picture(pic), hint);
        a->setObjectName(name);
        a->setToolTip(hint);
        // The button widget exists just because the action was added to the bar above; before
        // that, widgetForAction would return null.
        QWidget *b = ToolBar1->widgetForAction(a);
        b->setObjectName(name);
        // TabFocus takes the focus from the Tab key but not from a mouse click, so clicking a
        // button leaves the focus where it was.
        b->setFocusPolicy(Qt::TabFocus); // reachable from the keyboard
        return a;
    };
    ToolButton1 = button(QStringLiteral("ToolButton1"), 12, QStringLiteral("Выбрать папку для сканирования"));
    ToolBar1->addSeparator();
    ToolButton3 = button(QStringLiteral("ToolButton3"), 1, QStringLiteral("Сканировать"));
    ToolBar1->addSeparator();
    ToolButton5 = button(QStringLiteral("ToolButton5"), 14, QStringLiteral("Продолжить"));
    ToolButton6 = button(QStringLiteral("ToolButton6"), 13, QStringLiteral("Приостановить"));
    ToolButton7 = button(QStringLiteral("ToolButton7"), 11, QStringLiteral("Остановить"));
    ToolBar1->addSeparator();
    ToolButton10 = button(QStringLiteral("ToolButton10"), 26, QStringLiteral("Отчет антивируса"));
    ToolButton9 = button(QStringLiteral("ToolButton9"), 16, QStringLiteral("Настройки"));
    ToolBar1->addSeparator();
    ToolButton11 = button(QStringLiteral("ToolButton11"), 32, QStringLiteral("Работать в фоновом режиме"));
}

// Stacks the pane from top to bottom in the order of the addWidget calls. The sections have fixed
// heights, and one stretch between them takes up the spare room.
void TForm1::buildLeftPane(QWidget *pane)
{
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    JvXPBar1 = named(new TaskPanel(QStringLiteral("Сканировать"), pane), QStringLiteral("JvXPBar1"));
    JvXPBar1->setFixedHeight(103);
    myComp1 = JvXPBar1->addItem(QStringLiteral("myComp1"), QStringLiteral("Мой компютер"), pictures::picture(2));
    Wind1 = JvXPBar1->addItem(QStringLiteral("Wind1"), QStringLiteral("Windows"), pictures::picture(7));
    CryticZones = JvXPBar1->addItem(QStringLiteral("CryticZones"), QStringLiteral("Критические области"),
                                    pictures::picture(7));
    column->addWidget(JvXPBar1);

    JvXPBar2 = named(new TaskPanel(QStringLiteral("Действия"), pane), QStringLiteral("JvXPBar2"));
    JvXPBar2->setFixedHeight(143);
    const QFont actionsFont = makeFont(QStringLiteral("Arial"), 8, true);
    JvXPBar2->setFont(actionsFont);
    JvXPBar2->setHeaderFont(actionsFont);
    HealthFile1 = JvXPBar2->addItem(QStringLiteral("HealthFile1"), QStringLiteral("Лечить"), pictures::picture(25));
    MoveV = JvXPBar2->addItem(QStringLiteral("MoveV"), QStringLiteral("В хранилище"), pictures::picture(19));
    RenameV = JvXPBar2->addItem(QStringLiteral("RenameV"), QStringLiteral("Переименовать"), pictures::picture(0));
    DelV = JvXPBar2->addItem(QStringLiteral("DelV"), QStringLiteral("Удалить"), pictures::picture(18));
    InfoVir = JvXPBar2->addItem(QStringLiteral("InfoVir"), QStringLiteral("Информация"), pictures::picture(22));
    // Starts disabled like InfoVirus in the popup, as no detection has been picked yet.
    InfoVir->setEnabled(false);
    column->addWidget(JvXPBar2);

    // Adds the bar to the column at once, so the order in which divider and strip are called is
    // the order on screen.
    auto divider = [&](const QString &name, const QString &caption) {
        CaptionBar *bar = named(new CaptionBar(caption, pane), name);
        bar->setFixedHeight(19);
        bar->setFont(makeFont(QStringLiteral("Tahoma"), 8));
        column->addWidget(bar);
        return bar;
    };
    auto strip = [&](const QString &name, int height) {
        GradientPanel *panel = named(new GradientPanel(pane), name);
        // Equal colours at both ends make the strip a flat band rather than a gradient.
        panel->setColors(0x00903B09, 0x00903B09);
        panel->setFixedHeight(height);
        column->addWidget(panel);
        return panel;
    };

    JvNavPanelDivider2 = divider(QStringLiteral("JvNavPanelDivider2"), QStringLiteral("Области сканирования"));
    JvNavPanelHeader4 = strip(QStringLiteral("JvNavPanelHeader4"), 21);
    auto *leds = new QHBoxLayout(JvNavPanelHeader4);
    leds->setContentsMargins(6, 2, 6, 2);
    leds->setSpacing(8);
    const QStringList ledHints = {QStringLiteral("Диски"), QStringLiteral("Критические области"),
                                  QStringLiteral("Папка WINDOWS"), QStringLiteral("Рабочий стол"),
                                  QStringLiteral("Съемные носители")};
    // Holds the addresses of the members so that the loop can fill them. Position ties hint, name
    // and member together: i = 0 gives JvLED7 with the first hint, i = 4 gives JvLED11 with the
    // last. Hints and members must be reordered together.
    Led **areaLeds[] = {&JvLED7, &JvLED8, &JvLED9, &JvLED10, &JvLED11};
    for (int i = 0; i < 5; ++i) {
        Led *led = named(new Led(JvNavPanelHeader4), QStringLiteral("JvLED%1").arg(7 + i));
        led->setToolTip(ledHints[i]);
        led->setAccessibleName(ledHints[i]);
        led->setInterval(300);
        // The first four lamps start active; the fifth, for removable media, starts off.
        led->setActive(i < 4);
        leds->addWidget(led);
        *areaLeds[i] = led;
    }
    // Keeps the lamps together at the left instead of letting them spread over the strip.
    leds->addStretch();

    // Takes the spare height, which pins the monitor section below to the bottom of the pane when
    // the window grows.
    column->addStretch(1);

    JvNavPanelDivider1 = divider(QStringLiteral("JvNavPanelDivider1"), QStringLiteral("Антивирусный монитор"));
    JvNavPanelHeader3 = strip(QStringLiteral("JvNavPanelHeader3"), 67);

    JvSimIndicator1 = named(new BarIndicator(JvNavPanelHeader3), QStringLiteral("JvSimIndicator1"));
    // This strip has no layout, so its children sit at fixed coordinates. The indicator's height
    // of 67 equals the strip's; change both together.
    JvSimIndicator1->setGeometry(2, 0, 17, 67);
    JvSimIndicator1->setValue(25);
    JvSimIndicator1->setToolTip(QStringLiteral("Уровень защиты"));
    JvSimIndicator1->setAccessibleName(QStringLiteral("Уровень защиты"));

    JvSwitch1 = named(new ToggleSwitch(JvNavPanelHeader3), QStringLiteral("JvSwitch1"));
    JvSwitch1->setGeometry(22, 3, 50, 60);
    JvSwitch1->setToolTip(QStringLiteral("Включить антивирусную защиту"));
    JvSwitch1->setAccessibleName(QStringLiteral("Включить антивирусную защиту"));

    JvLED1 = named(new Led(JvNavPanelHeader3), QStringLiteral("JvLED1"));
    JvLED1->setGeometry(75, 25, 17, 17);
    JvLED1->setInterval(550);
    JvLED1->setToolTip(QStringLiteral("Статус антивирусной защиты"));
    JvLED1->setAccessibleName(QStringLiteral("Статус антивирусной защиты"));

    const QFont counterFont = makeFont(QStringLiteral("Arial"), 8);
    // Takes the two members by reference and fills them in, so they are unset until it has run.
    // The value field ends at 157 + 18 = 175, just inside the pane's 177 pixels, which leaves no
    // room to widen it.
    auto counter = [&](QLabel *&caption, QLabel *&value, const QString &captionName, const QString &valueName,
                       const QString &text, int y) {
        caption = label(captionName, text, JvNavPanelHeader3);
        value = label(valueName, QStringLiteral("0"), JvNavPanelHeader3);
        for (QLabel *l : {caption, value}) {
            l->setFont(counterFont);
            setColour(l, QPalette::WindowText, clr::White);
        }
        caption->setGeometry(97, y, 58, 14);
        value->setGeometry(157, y, 18, 14);
        // The buddy links the caption to its number, so that assistive tools can read the two as a
        // pair.
        caption->setBuddy(value);
    };
    counter(Label3, Label4, QStringLiteral("Label3"), QStringLiteral("Label4"), QStringLiteral("Найдено:"), 5);
    Bevel1 = named(new QFrame(JvNavPanelHeader3), QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // Sits in the gap between the first counter, which ends at 5 + 14 = 19, and the second, which
    // starts at 28.
    Bevel1->setGeometry(97, 22, 74, 3);
    counter(Label5, Label7, QStringLiteral("Label5"), QStringLiteral("Label7"), QStringLiteral("Вылечено:"), 28);
    counter(Label6, Label8, QStringLiteral("Label6"), QStringLiteral("Label8"), QStringLiteral("Удалено:"), 46);
}

// Builds, from top to bottom, the tabbed scan pages, the information group, the caption line and
// the detection list. The pages and the group place their contents by fixed coordinates, so their
// sizes are fixed as well.
void TForm1::buildRightPane(QWidget *pane)
{
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(3);

    PageControl1 = named(new PageControl(pane), QStringLiteral("PageControl1"));
    PageControl1->setFixedHeight(185);
    PageControl1->setFont(makeFont(QStringLiteral("Arial"), 10));
    // The proxy style takes ownership of the Fusion style it wraps, but setStyle takes no
    // ownership of the proxy; hence the parent set on the next line, which deletes it with the
    // page control.
    auto *tabStyle = new CompactTabs(QStyleFactory::create(QStringLiteral("Fusion")));
    tabStyle->setParent(PageControl1);
    // Set on the tab bar alone, so the pages and the rest of the program keep their own style.
    PageControl1->tabBar()->setStyle(tabStyle);
    column->addWidget(PageControl1);

    // Sets the member and adds the page, so the calls must come before controls are created on
    // that page. Their order is the order of the tabs.
    auto page = [this](TabSheet *&sheet, const QString &name, const QString &caption) {
        sheet = named(new TabSheet(caption, PageControl1), name);
        sheet->setFont(makeFont(QStringLiteral("MS Sans Serif"), 8));
        PageControl1->addPage(sheet);
    };
    // Each page gets its own lamp at the same spot, so the lamp seems to stay put when the user
    // changes tabs. Code that changes the scan status has to update the lamps on all five pages.
    auto statusLed = [](Led *&led, const QString &name, QWidget *parent) {
        led = named(new Led(parent), name);
        led->setInterval(401);
        led->setToolTip(QStringLiteral("Статус сканирования"));
        led->setAccessibleName(QStringLiteral("Статус сканирования"));
        led->setGeometry(446, 122, 17, 17);
    };
    auto pageButton = [](XPButton *&button, const QString &name, const QString &caption, QWidget *parent,
                         QRect where) {
        button = named(new XPButton(caption, parent), name);
        button->setGeometry(where);
    };

    page(TabSheet1, QStringLiteral("TabSheet1"), QStringLiteral("Папки"));
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Путь сканирования:"), TabSheet1);
    Label1->setGeometry(8, 10, 200, 16);
    // Holds the path for a folder scan; BBrowseClick writes the chosen folder into it.
    Directory1 = named(new DirectoryEdit(TabSheet1), QStringLiteral("Directory1"));
    Directory1->setGeometry(8, 28, 457, 21);
    Directory1->setToolTip(QStringLiteral("Введите здесь путь для сканирования"));
    Directory1->setAccessibleName(QStringLiteral("Путь сканирования"));
    // The label and the edit box were created separately; the buddy joins them for keyboard
    // shortcuts and assistive tools.
    Label1->setBuddy(Directory1);
    pageButton(BScan2, QStringLiteral("BScan2"), QStringLiteral("Сканировать"), TabSheet1, {8, 60, 97, 25});
    statusLed(JvLED2, QStringLiteral("JvLED2"), TabSheet1);

    page(TabSheet2, QStringLiteral("TabSheet2"), QStringLiteral("Диски"));
    SelDrive = named(new DriveChooser(TabSheet2), QStringLiteral("SelDrive"));
    SelDrive->setGeometry(8, 10, 145, 21);
    SelDrive->setAccessibleName(QStringLiteral("Диск"));
    setColour(SelDrive, QPalette::Base, clr::HighlightText);
    pageButton(BScan1, QStringLiteral("BScan1"), QStringLiteral("Сканировать"), TabSheet2, {8, 42, 97, 25});
    statusLed(JvLED3, QStringLiteral("JvLED3"), TabSheet2);

    page(TabSheet3, QStringLiteral("TabSheet3"), QStringLiteral("Рабочий стол"));
    // Starts unticked, as a new QCheckBox does.
    CheckBox1 = named(new QCheckBox(QStringLiteral("Искать во вложенных папках"), TabSheet3), QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 10, 240, 17);
    pageButton(JvXPButton1, QStringLiteral("JvXPButton1"), QStringLiteral("Начать сканирование"), TabSheet3,
               {8, 36, 137, 25});
    statusLed(JvLED4, QStringLiteral("JvLED4"), TabSheet3);

    page(TabSheet4, QStringLiteral("TabSheet4"), QStringLiteral("Недавние документы"));
    pageButton(JvXPButton2, QStringLiteral("JvXPButton2"), QStringLiteral("Начать сканирование"), TabSheet4,
               {8, 10, 137, 25});
    JvRecentMenuButton1 = named(new RecentMenuButton(QStringLiteral("Просмотр"), TabSheet4),
                                QStringLiteral("JvRecentMenuButton1"));
    JvRecentMenuButton1->setGeometry(152, 10, 97, 25);
    statusLed(JvLED5, QStringLiteral("JvLED5"), TabSheet4);

    page(TabSheet5, QStringLiteral("TabSheet5"), QStringLiteral("Автозагрузка"));
    pageButton(JvXPButton3, QStringLiteral("JvXPButton3"), QStringLiteral("Начать сканирование"), TabSheet5,
               {8, 10, 137, 25});
    statusLed(JvLED6, QStringLiteral("JvLED6"), TabSheet5);

    // Comes after the five page calls, since the page must exist and be in the control to be made
    // active. The window therefore starts on the fourth tab until something selects another.
    PageControl1->setActivePage(TabSheet4);

    // The information group.
    GroupBox1 = named(new QGroupBox(QStringLiteral("Информация"), pane), QStringLiteral("GroupBox1"));
    // The inner coordinates depend on this size: the progress bars run from 8 to 465, leaving 8
    // pixels on either side of 473, and end at 72 + 17 = 89 of the 97 in height.
    GroupBox1->setFixedSize(473, 97);
    GroupBox1->setFont(makeFont(QStringLiteral("Tahoma"), 9));
    // A child widget does not paint its Window colour unless it fills its background, so the
    // colour set next would not show without this.
    GroupBox1->setAutoFillBackground(true);
    setColour(GroupBox1, QPalette::Window, 0x00ECCCBD);
    column->addWidget(GroupBox1, 0, Qt::AlignLeft);

    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Статус:"), GroupBox1);
    Label2->setGeometry(8, 18, 48, 16);
    Status1 = label(QStringLiteral("Status1"), QString(), GroupBox1);
    Status1->setGeometry(58, 18, 300, 16);
    Label2->setBuddy(Status1);
    TimeScan = label(QStringLiteral("TimeScan"), QStringLiteral("Не запущено"), GroupBox1);
    TimeScan->setGeometry(8, 35, 350, 16);
    SF = label(QStringLiteral("SF"), QString(), GroupBox1);
    SF->setGeometry(8, 52, 350, 16);

    // Three progress bars share this one rectangle. VProgress starts visible and the other two
    // hidden, so code that switches the style must hide one as it shows another, or they cover
    // each other.
    const QRect bar(8, 72, 457, 17);
    VProgress = named(new XPProgressBar(GroupBox1), QStringLiteral("VProgress"));
    VProgress->setGeometry(bar);
    Gauge1 = named(new PercentGauge(GroupBox1), QStringLiteral("Gauge1"));
    Gauge1->setGeometry(bar);
    Gauge1->setForeColor(clr::Blue);
    Gauge1->hide();
    SpecialProgress1 = named(new GradientProgressBar(GroupBox1), QStringLiteral("SpecialProgress1"));
    SpecialProgress1->setGeometry(bar);
    SpecialProgress1->setColors(clr::Red, clr::Lime);
    SpecialProgress1->hide();
    // The list's type is spelled out because the three pointers have different classes, from which
    // a plain braced list could not deduce a common type.
    for (QWidget *w : std::initializer_list<QWidget *>{VProgress, Gauge1, SpecialProgress1})
        w->setAccessibleName(QStringLiteral("Ход сканирования"));

    // Created after Status1, so it is stacked above it. Status1 reaches x = 358 and the clock
    // starts at 326, so with its filled background the clock covers the end of a long status text.
    JvClock1 = named(new DigitalClock(GroupBox1), QStringLiteral("JvClock1"));
    JvClock1->setDateFormat(QStringLiteral("dd.MM.yyyy"));
    // Clear of the group's frame line, which it would otherwise paint over.
    JvClock1->setGeometry(326, 21, 140, 15);
    JvClock1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    JvClock1->setAutoFillBackground(true);
    setColour(JvClock1, QPalette::Window, 0x00ECCCBD);
    // Its right edge, 392 + 73 = 465, lines up with the progress bars. It starts hidden and opens
    // the same log window as the menu and the toolbar.
    LogButton = named(new XPButton(QStringLiteral("Отчет"), GroupBox1), QStringLiteral("LogButton"));
    LogButton->setGeometry(392, 38, 73, 21);
    LogButton->hide();

    // The caption over the detection list.
    auto *captionRow = new QHBoxLayout;
    captionRow->setSpacing(6);
    const QFont big = makeFont(QStringLiteral("Arial"), 12, true);
    JvLabel1 = label(QStringLiteral("JvLabel1"), QStringLiteral("Обнаруженные вирусы:"), pane);
    VirusName = label(QStringLiteral("VirusName"), QString(), pane);
    // Both labels share font and background so that the caption and the name after it read as one
    // line.
    for (QLabel *l : {JvLabel1, VirusName}) {
        l->setFont(big);
        l->setAutoFillBackground(true);
        setColour(l, QPalette::Window, 0x00ECCCBD);
    }
    captionRow->addWidget(JvLabel1);
    // The name takes the rest of the row, which gives a long one as much room as there is.
    captionRow->addWidget(VirusName, 1);
    column->addLayout(captionRow);

    Viruses1 = named(new PlayListBox(pane), QStringLiteral("Viruses1"));
    // At 19 pixels a row, seven rows need 133, so about seven detections show before the list has
    // to scroll.
    Viruses1->setFixedHeight(145);
    Viruses1->setFont(big);
    setColour(Viruses1, QPalette::Text, clr::Red);
    Viruses1->setItemHeight(19);
    Viruses1->setShowNumbers(true);
    // Matches the mark that Extens1 starts with in buildMenus. A different default here needs a
    // different mark there.
    Viruses1->setShowExtension(true);
    Viruses1->setAccessibleName(QStringLiteral("Обнаруженные вирусы"));
    Viruses1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal is emitted because of the CustomContextMenu policy above. For a scrolling widget
    // the position is relative to the viewport, so that is what it is mapped from; mapping from
    // the list itself would be off by its frame.
    connect(Viruses1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { JvPopupMenu1->popup(Viruses1->viewport()->mapToGlobal(at)); });
    JvLabel1->setBuddy(Viruses1);
    column->addWidget(Viruses1);
    column->addStretch(1);
}

// Declared ahead of its definition further down because the watch timer in buildTray already calls
// it.
static bool trayAvailable();

// Needs JvPopupMenuTray from buildMenus. It also prepares the watch timer, which stays off until
// HideApplication turns it on and is turned off again by ShowApplication.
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
    // The test stands outside runHandler, so an ordinary tick ends here without starting a
    // handler. m_hidden is checked first, which spares the tray query when the window is on
    // screen.
    m_trayWatch->setOnTimer([this] {
        if (m_hidden && !trayAvailable())
            runHandler(this, [this] { ShowApplication(); });
    });
}

// Must run just once for a window: a second call would connect the signals again, and one click
// would then run its handler twice.
void TForm1::wireCommands()
{
    // The outer lambda copies window, sender and handler, because it outlives this function. The
    // inner one refers to those copies and serves a single call.
    auto on = [this](QObject *sender, void (TForm1::*handler)(QObject *)) {
        return [this, sender, handler] { runHandler(this, [&] { (this->*handler)(sender); }); };
    };
    auto menu = [&](QAction *a, void (TForm1::*handler)(QObject *)) {
        connect(a, &QAction::triggered, this, on(a, handler));
    };
    auto button = [&](QAbstractButton *b, void (TForm1::*handler)(QObject *)) {
        connect(b, &QAbstractButton::clicked, this, on(b, handler));
    };
    // The timer stays owned by its unique_ptr; just the raw pointer is needed to attach the
    // callback. Handlers reached this way receive a null sender.
    auto timer = [&](TTimer *t, void (TForm1::*handler)(QObject *)) { t->setOnTimer(on(nullptr, handler)); };

    // Scan commands
    button(myComp1, &TForm1::StartScan1Click);
    menu(ScanDisc, &TForm1::StartScan1Click);
    menu(StartScanning1, &TForm1::StartScanning1Click);
    // The toolbar, the folder page and the tray menu all start the same command as the main menu,
    // so a change in StartScanning1Click affects the four of them.
    menu(ToolButton3, &TForm1::StartScanning1Click);
    button(BScan2, &TForm1::StartScanning1Click);
    menu(N25, &TForm1::StartScanning1Click);
    button(Wind1, &TForm1::JvXPBar1Items1Click);
    button(CryticZones, &TForm1::JvXPBar1Items2Click);
    button(BScan1, &TForm1::BScan1Click);
    button(JvXPButton1, &TForm1::JvXPButton1Click);
    button(JvXPButton2, &TForm1::JvXPButton2Click);
    button(JvXPButton3, &TForm1::JvXPButton3Click);

    // The scan clock
    menu(PauseScan, &TForm1::PauseScanClick);
    menu(ToolButton6, &TForm1::PauseScanClick);
    menu(PlayScan, &TForm1::PlayScanClick);
    menu(ToolButton5, &TForm1::PlayScanClick);
    menu(StopScan, &TForm1::StopScanClick);
    menu(ToolButton7, &TForm1::StopScanClick);
    timer(Timer1.get(), &TForm1::Timer1Timer);
    timer(TimerC.get(), &TForm1::TimerCTimer);
    timer(OTP.get(), &TForm1::OTPTimer);
    timer(ScanFolderTimer.get(), &TForm1::ScanFolderTimerTimer);

    // The resident monitor
    DefenderScan->setOnTimer(on(nullptr, &TForm1::DefenderScanTimer));
    button(JvSwitch1, &TForm1::JvSwitch1Click);
    menu(N22, &TForm1::N22Click);

    // Reports and windows
    menu(ShowLog1, &TForm1::ShowLog1Click);
    menu(ToolButton10, &TForm1::ShowLog1Click);
    button(LogButton, &TForm1::ShowLog1Click);
    menu(SaveLogScan, &TForm1::SaveLogScanClick);
    menu(Settings1, &TForm1::Settings1Click);
    menu(ToolButton9, &TForm1::Settings1Click);
    menu(About1, &TForm1::About1Click);

    // Treatment of detections
    for (auto [item, entry, popup, handler] :
         {std::tuple{DelV, N11, N3, &TForm1::JvXPBar2Items2Click}, std::tuple{RenameV, N13, N7, &TForm1::JvXPBar2Items1Click},
          std::tuple{MoveV, N12, N6, &TForm1::JvXPBar2Items0Click},
          std::tuple{HealthFile1, N16, N15, &TForm1::JvXPBar2Items4Click}}) {
        // The braced list needs the four tuples to have one type, so the first members must all be
        // the same kind of button pointer and the handlers must share a signature.
        button(item, handler);
        menu(entry, handler);
        menu(popup, handler);
    }
    button(InfoVir, &TForm1::InfoVirusClick);
    menu(InfoVirus, &TForm1::InfoVirusClick);
    // The list is neither a button nor an action, so it is connected directly, with itself as the
    // sender.
    connect(Viruses1, &PlayListBox::rowPicked, this, on(Viruses1, &TForm1::Viruses1Click));

    // The shell
    menu(Tray1, &TForm1::Tray1Click);
    menu(ToolButton11, &TForm1::Tray1Click);
    menu(N17, &TForm1::N17Click);
    menu(Extens1, &TForm1::Extens1Click);
    menu(NameDrive1, &TForm1::NameDrive1Click);
    menu(StBar1, &TForm1::StBar1Click);
    menu(Browse1, &TForm1::BBrowseClick);
    menu(ToolButton1, &TForm1::BBrowseClick);
    menu(ScanFolders, &TForm1::ScanFoldersClick);
    menu(ScanDesktop, &TForm1::ScanDesktopClick);
    menu(Exit1, &TForm1::Exit1Click);
    menu(N21, &TForm1::Exit1Click);
}

// --- Creation and destruction

void TForm1::FormCreate(QObject *)
{
    // Both names are relative, so the folders are made in the current directory, which must be set
    // before this runs. They are created before the saved state is read.
    CreateDir(QStringLiteral("Data"));
    CreateDir(QStringLiteral("Logs"));
    statefiles::readMainWindow(*this);
}

void TForm1::FormDestroy(QObject *)
{
    // The list is emptied before the state is written, so writeMainWindow sees no detections in
    // it. Swapping the two calls would change what it finds.
    Viruses1->clearItems();
    statefiles::writeMainWindow(*this);
}

// --- Shell commands

void TForm1::BBrowseClick(QObject *)
{
    // An empty result means that no folder was chosen, and the path already in the box then stays
    // as it was.
    const std::optional<QString> chosen =
        dialogs().browseFolder(this, QStringLiteral("Пожалуйста выберите директорию для сканирования"));
    if (!chosen)
        return;
    // Our file services take paths of any length: the whole folder, never a
    // shortened one that names another.
    Directory1->setText(*chosen);
}

// Just brings up the folder page; the scan itself is started from there with BScan2.
void TForm1::ScanFoldersClick(QObject *)
{
    PageControl1->setActivePage(TabSheet1);
}

// Opens the desktop page in the same way, leaving the start to JvXPButton1 on it.
void TForm1::ScanDesktopClick(QObject *)
{
    PageControl1->setActivePage(TabSheet3);
}

// Options, like AboutProg and LogF below, is a global pointer that must be set before the command
// can be used. This window is passed along with it.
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

// Goes through closeEvent, so both exit commands end the program by the same path as the window's
// own close button.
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

// Expects the menu action itself as Sender, which is what wireCommands binds; the cast relies on
// it.
void TForm1::Extens1Click(QObject *Sender)
{
    // The item has flipped its own check mark; the option follows the mark.
    Viruses1->setShowExtension(qobject_cast<QAction *>(Sender)->isChecked());
}

void TForm1::NameDrive1Click(QObject *Sender)
{
    Viruses1->setShowDrive(qobject_cast<QAction *>(Sender)->isChecked());
}

// Reads the mark from the member instead of the sender, so it works whatever object is passed in.
void TForm1::StBar1Click(QObject *)
{
    StatusBar1->setVisible(StBar1->isChecked());
}

// --- The application's visibility

static bool trayAvailable()
{
    // A probe set in the services takes the place of Qt's own answer, which lets the caller decide
    // whether a tray exists. With none set, the system is asked afresh on each call.
    const auto &probe = services().trayAvailable;
    return probe ? probe() : QSystemTrayIcon::isSystemTrayAvailable();
}

// Safe to repeat in effect: a second call while hidden changes nothing, so the remembered
// maximised state is not overwritten.
void TForm1::HideApplication()
{
    if (!trayAvailable()) {
        // Without a notification area the window would be lost for good:
        // minimise it the ordinary way instead.
        showMinimized();
        // The flag is set in both branches, so the rest of the program sees a minimised
        // application whether the window went to the tray or the taskbar.
        setApplicationMinimised(true);
        return;
    }
    if (!m_hidden) {
        // Also when minimised: the window keeps its maximised state under it.
        m_restoreMaximised = windowState().testFlag(Qt::WindowMaximized);
        hide();
        m_hidden = true;
        setApplicationMinimised(true);
        // The watch is needed just while the window is hidden, when the tray icon is the user's
        // way back to it.
        m_trayWatch->setEnabled(true);
    }
}

// Does nothing when the window is already on screen. It serves the tray menu and the watch timer,
// and covers both a hidden window and one that is merely minimised.
void TForm1::ShowApplication()
{
    if (m_hidden || isMinimized()) {
        // A hidden window uses the state saved by HideApplication; a minimised one is asked
        // directly. Example: a maximised window sent to the tray has m_restoreMaximised true and
        // comes back maximised.
        const bool maximised = m_hidden ? m_restoreMaximised : windowState().testFlag(Qt::WindowMaximized);
        // Cleared before the window is shown, because showing it can trigger changeEvent, which
        // ignores a restored window as long as m_hidden is set.
        m_hidden = false;
        m_trayWatch->setEnabled(false);
        if (maximised)
            showMaximized();
        else
            showNormal();
        // Showing a window need not bring it to the front, so it is raised and then asked to take
        // the focus.
        raise();
        activateWindow();
        setApplicationMinimised(false);
    }
}

// Catches minimising and restoring done through the window frame or the taskbar, which do not pass
// through the commands above.
void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized()) {
        setApplicationMinimised(true);
        // Hiding is queued so that it happens after Qt has finished with this state change. The
        // state is tested again then, since the user may have restored the window in between. With
        // no tray, the window simply stays minimised.
        if (trayAvailable() && !m_hidden)
            QMetaObject::invokeMethod(this, [this] { if (isMinimized()) HideApplication(); }, Qt::QueuedConnection);
    } else if (!m_hidden) {
        // Skipped while hidden, so a state change of a window in the tray does not mark the
        // application as restored.
        setApplicationMinimised(false);
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Leaving asks nothing, whatever runs.
    event->accept();
    // Quits explicitly, so the event loop ends even if another window is still open.
    QCoreApplication::quit();
}

// The first showing centres the window; m_centred then keeps later ones, such as a return from the
// tray, from moving it away from where the user put it.
void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    platform::centreOnScreen(this);
}
