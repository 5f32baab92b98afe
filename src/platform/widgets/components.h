#pragma once
// Our own widgets that look and act like the ready-made components the
// windows are designed with. Colours are TColor values (see colors.h); every
// widget repaints when one of its colours changes. Command widgets are
// keyboard-reachable and expose their caption and a press action to screen
// readers, as standard Qt buttons do.

#include "platform/files/handles.h"
#include "platform/colors.h"
#include "platform/detectionlist.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractSlider;
class QMenu;
class QStyleOptionMenuItem;

namespace platform {

class TTimer;

// Whether the application is minimised (hidden in the notification area or
// iconified). Blinking LEDs hold still meanwhile.
bool applicationMinimised();
void setApplicationMinimised(bool minimised);

// Before the application is made: how the window's pixels reach an X
// server. The program repaints a few small lamps and labels several times
// a second, and a shared-memory copy of so little costs a round trip to the
// server before each paint; sent over the connection it costs none. Only
// the first paint of the whole window is larger. A choice the user made in
// the environment stands.
void chooseRepaintTransport();

// Makes the screen reader's view of our widgets, and of the toolkit's
// labels, separator lines and toolbar buttons, ours. Each of our widgets
// does it as it is made; a window does it before any of its controls is
// read.
void installAccessibility();

// A widget whose animation stops while the application is minimised, so
// that a program hidden in the notification area does not wake for it.
class MinimisedFollower {
public:
    MinimisedFollower();
    virtual ~MinimisedFollower();
    MinimisedFollower(const MinimisedFollower &) = delete;
    MinimisedFollower &operator=(const MinimisedFollower &) = delete;

protected:
    friend void setApplicationMinimised(bool minimised);
    virtual void applicationMinimisedChanged(bool minimised) = 0;
};

// Runs the handler on every change a track bar reports, as the desktop's
// track bar does: each step of the user's move by mouse, wheel or keys, also
// one that leaves it where it was (a key pressed at its end), and every
// change of its position by program.
void onTrackBarChange(QAbstractSlider *bar, QObject *context, std::function<void()> handler);

// A panel painted with a vertical gradient from colorFrom to colorTo (equal
// colours give a flat panel).
class GradientPanel : public QWidget {
    Q_OBJECT
public:
    explicit GradientPanel(QWidget *parent = nullptr);
    TColor colorFrom() const { return m_from; }
    TColor colorTo() const { return m_to; }
    void setColors(TColor from, TColor to);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TColor m_from = clr::BtnFace;
    TColor m_to = clr::BtnFace;
};

// A caption bar: a gradient strip with a text at its left.
class CaptionBar : public QWidget {
    Q_OBJECT
public:
    explicit CaptionBar(const QString &caption, QWidget *parent = nullptr);
    // As a form makes it: the caption comes after.
    explicit CaptionBar(QWidget *parent = nullptr) : CaptionBar(QString(), parent) {}
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    void setColors(TColor from, TColor to);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_caption;
    TColor m_from = 0x00FFDBBC;
    TColor m_to = 0x00F2C0A4;
};

// The colours of a task panel.
struct TaskPanelColors {
    TColor bodyBorder = 0x00F7DFD6;
    TColor body = 0x00F7DFD6;
    TColor checkedFrame = clr::Highlight;
    TColor headerGradientEnd = 0x00F7D7C6;
    TColor headerGradientStart = clr::White;
    TColor separator = 0x00F7D7C6;
    TColor itemFont = 0x00E75100;
    TColor hotTrack = 0x00FF7C35;
    bool operator==(const TaskPanelColors &) const = default;
};

// One clickable item of a task panel.
class TaskPanelItem : public QAbstractButton {
    Q_OBJECT
public:
    TaskPanelItem(const QString &caption, const QIcon &icon, QWidget *parent);
    // As a form makes it: caption and picture come after, and its panel
    // takes it in with addItem.
    explicit TaskPanelItem(QWidget *parent = nullptr) : TaskPanelItem(QString(), QIcon(), parent) {}
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    bool m_hover = false;
};

// A task panel: a header with a caption over a body with items.
class TaskPanel : public QWidget {
    Q_OBJECT
public:
    TaskPanel(const QString &caption, QWidget *parent = nullptr);
    // As a form makes it: the caption comes after.
    explicit TaskPanel(QWidget *parent = nullptr) : TaskPanel(QString(), parent) {}
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // Adds an item; its objectName is the given name.
    TaskPanelItem *addItem(const QString &name, const QString &caption, const QIcon &icon);
    // Takes in an item made on the panel, as the next one.
    TaskPanelItem *addItem(TaskPanelItem *item);
    QList<TaskPanelItem *> items() const { return m_items; }
    TaskPanelItem *item(int index) const { return m_items.value(index); }
    TaskPanelColors colors() const { return m_colors; }
    void setColors(const TaskPanelColors &colors);
    QFont headerFont() const { return m_headerFont; }
    void setHeaderFont(const QFont &font);
    // The header caption's colour while the mouse is not over the header.
    TColor headerColor() const { return m_headerColor; }
    void setHeaderColor(TColor c);
    QSize sizeHint() const override;

    static constexpr int HeaderHeight = 25;
    static constexpr int ItemHeight = 22;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void leaveEvent(QEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TaskPanelItem;
    void layoutItems();
    void setHeaderHot(bool hot);
    QRect headerRect() const;
    TColor m_headerColor = 0x00E75100;
    QString m_caption;
    QList<TaskPanelItem *> m_items;
    TaskPanelColors m_colors;
    QFont m_headerFont;
    bool m_headerHot = false;
};

// A round LED: lime when lit, red when unlit. An active LED toggles every
// interval while the application is not minimised; an inactive one holds.
class Led : public QWidget, private MinimisedFollower {
    Q_OBJECT
public:
    explicit Led(QWidget *parent = nullptr);
    ~Led() override;
    bool active() const { return m_active; }
    void setActive(bool on);
    bool lit() const { return m_lit; }
    void setLit(bool on);
    int interval() const;
    void setInterval(int ms);
    QSize sizeHint() const override { return {17, 17}; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *) override;

private:
    void blink();
    void applicationMinimisedChanged(bool minimised) override;
    bool m_active = false;
    bool m_lit = false;
    int m_interval = 1000;
    // Made on first activation, on the queue installed at that moment.
    std::unique_ptr<TTimer> m_timer;
};

// A two-position toggle switch. A click moves it and emits clicked(); the
// Insert key moves it without emitting clicked().
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {50, 60}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool event(QEvent *) override;
};

// A bar-graph indicator of a value 0..100.
class BarIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BarIndicator(QWidget *parent = nullptr);
    int value() const { return m_value; }
    void setValue(int v); // clamped to 0..100

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *) override;

private:
    int m_value = 0;
};

// A round lamp, lit or unlit.
class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget *parent = nullptr);
    bool lit() const { return m_lit; }
    void setLit(bool on);
    void setColors(TColor litColor, TColor unlitColor);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_lit = false;
    TColor m_litColor = clr::Lime;
    TColor m_unlitColor = clr::Red;
};

// Base of the three progress controls: a position clamped to min..max.
class ProgressControl : public QWidget {
    Q_OBJECT
public:
    explicit ProgressControl(QWidget *parent = nullptr);
    int position() const { return m_position; }
    void setPosition(int p); // clamped
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

protected:
    double fraction() const;

private:
    int m_position = 0;
    int m_min = 0;
    int m_max = 100;
};

// The XP-style progress bar: a row of blocks.
class XPProgressBar : public ProgressControl {
    Q_OBJECT
public:
    using ProgressControl::ProgressControl;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The percentage gauge: a bar in its fore colour with the percentage as text.
class PercentGauge : public ProgressControl {
    Q_OBJECT
public:
    using ProgressControl::ProgressControl;
    void setForeColor(TColor c);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TColor m_fore = clr::Blue;
};

// The gradient progress bar: filled with a gradient from start to end colour.
class GradientProgressBar : public ProgressControl {
    Q_OBJECT
public:
    using ProgressControl::ProgressControl;
    void setColors(TColor start, TColor end);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TColor m_start = clr::Red;
    TColor m_end = clr::Lime;
};

// The play-list list box: shows a detection list (its own until it is given
// one), each row the bare name with the display options applied (drive part,
// extension, number), its hint and accessible description the Windows-style
// place where it was found. At most one row is selected.
class PlayListBox : public QListWidget {
    Q_OBJECT
public:
    explicit PlayListBox(QWidget *parent = nullptr);
    // Shows list from now on; the list outlives the box.
    void display(DetectionList *list);
    DetectionList &list() const { return *m_list; }

    const QStringList &items() const { return m_list->names(); }
    int count() const { return m_list->count(); }
    // Appends a name to the list shown; foundAt is the exact host path it
    // was found at, never shown.
    void addItem(const QString &name, const HostPath &foundAt = HostPath()) { m_list->append(name, foundAt); }
    HostPath foundAt(int index) const { return m_list->foundAt(index); }
    void clearItems() { m_list->clear(); }
    void deleteItem(int index) { m_list->remove(index); }
    // The row text shown for the item at index.
    QString displayText(int index) const;
    static QString displayText(const QString &name, int index, bool numbers, bool extension, bool drive);

    bool showNumbers() const { return m_showNumbers; }
    bool showExtension() const { return m_showExtension; }
    bool showDrive() const { return m_showDrive; }
    void setShowNumbers(bool on);
    void setShowExtension(bool on);
    void setShowDrive(bool on);

    // The selected row, -1 for none; cheap enough for a poller.
    int selectedIndex() const { return m_selected; }
    bool isItemSelected(int index) const { return index >= 0 && index == m_selected; }
    void setSelectedIndex(int index);

    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int height); // 0 = the font's

signals:
    // The user changed the selected row, with the mouse or the keyboard
    // (never raised for a change the program makes).
    void rowPicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addRow(int index);
    void refreshRows(int from = 0);
    void updateSelected();
    void rowAppended(int index);
    void rowsCleared();
    void rowRemoved(int index);
    DetectionList m_ownList;
    DetectionList *m_list = &m_ownList;
    int m_selected = -1;
    int m_selectedAtPress = -2; // -2: no press under way
    int m_itemHeight = 0;
    bool m_showNumbers = false;
    bool m_showExtension = false;
    bool m_showDrive = true;
};

// The drive chooser: lists the drive map's letters as "C:".
class DriveChooser : public QComboBox {
    Q_OBJECT
public:
    explicit DriveChooser(QWidget *parent = nullptr);
    // The chosen drive's letter, upper case (a null QChar when there is none).
    QChar drive() const;
    void setDrive(QChar letter);
    void refresh();
};

// The recent-documents menu button: drops down the user's most recent
// documents from the desktop's record.
class RecentMenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit RecentMenuButton(const QString &caption, QWidget *parent = nullptr);
    // As a form makes it: the caption (the button's text) comes after.
    explicit RecentMenuButton(QWidget *parent = nullptr) : RecentMenuButton(QString(), parent) {}
    // The desktop's record of recently used files.
    static QString defaultRecordPath();
    // The most recent documents of a record, newest first, at most max.
    static QStringList recentDocuments(const QString &recordPath, int max = 15);
    void setRecordPath(const QString &path) { m_recordPath = path; }

private:
    void fillMenu();
    QString m_recordPath;
};

// A clock showing the date (in its date format) and the time.
class DigitalClock : public QLabel, private MinimisedFollower {
    Q_OBJECT
public:
    explicit DigitalClock(QWidget *parent = nullptr);
    ~DigitalClock() override;
    void setDateFormat(const QString &format);

private:
    void showTime();
    void applicationMinimisedChanged(bool minimised) override;
    QString m_dateFormat = QStringLiteral("dd.MM.yyyy");
    std::unique_ptr<TTimer> m_timer;
};

// The XP-style push button.
class XPButton : public QPushButton {
    Q_OBJECT
public:
    explicit XPButton(const QString &caption, QWidget *parent = nullptr);
    // As a form makes it: the caption comes after.
    explicit XPButton(QWidget *parent = nullptr) : XPButton(QString(), parent) {}
};

// The path edit with its own browse button, which opens the folder dialog
// and puts the chosen folder into the edit.
class DirectoryEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DirectoryEdit(QWidget *parent = nullptr);
    QAction *browseAction() const { return m_browse; }
    void browse();

private:
    QAction *m_browse;
};

// A page of a page control, with its caption.
class TabSheet : public QWidget {
    Q_OBJECT
public:
    TabSheet(const QString &caption, QWidget *parent = nullptr);
    // As a form makes it: the caption comes after.
    explicit TabSheet(QWidget *parent = nullptr) : TabSheet(QString(), parent) {}
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

private:
    QString m_caption;
};

// A page control; its tabs can be hidden.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);
    void addPage(TabSheet *page);
    TabSheet *page(int index) const;
    int pageCount() const { return count(); }
    TabSheet *activePage() const;
    void setActivePage(TabSheet *page);
    bool tabsVisible() const { return m_tabsVisible; }
    void setTabsVisible(bool visible);

protected:
    void tabInserted(int index) override;

private:
    bool m_tabsVisible = true;
};

// The colours of the XP-style menu item painter.
struct MenuPainterColors {
    TColor imageMargin = 0x00FFA54A;
    TColor selectionFrame = 0x006A240A;
    TColor selectionFill = 0x00FFBA75;
    TColor separator = clr::Blue;
    TColor shadow = 0x00FFBA75;
    TColor checkedImageBackground = clr::Blue;
};

// Draws the items of the menus it is attached to in the XP look: pictures on
// a coloured margin, a framed selection, coloured separators.
//
// Menus do not own their painter: give it a parent (the window that owns the
// menus). Either may go first: a menu deleted first simply drops out, and a
// painter deleted first hands its menus back to the application's style.
class MenuItemPainter : public QProxyStyle {
    Q_OBJECT
public:
    explicit MenuItemPainter(const MenuPainterColors &colors = {});
    ~MenuItemPainter() override;
    // Width of the coloured strip behind the pictures.
    static constexpr int ImageColumnWidth = 24;
    MenuPainterColors colors() const { return m_colors; }
    void setColors(const MenuPainterColors &colors);
    void setImageMargin(TColor c);
    void setSelectionFill(TColor c);
    // Attaches the painter to a menu and all its submenus.
    void attach(QMenu *menu);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void repaintMenus();
    void paintBackground(QPainter *painter, const QRect &rect) const;
    void paintItem(const QStyleOptionMenuItem *item, QPainter *painter) const;
    MenuPainterColors m_colors;
    QList<QPointer<QMenu>> m_menus;
};

} // namespace platform
