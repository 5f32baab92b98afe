// A plain Qt Widgets program the size of Orvex's main window, to measure
// Orvex's start-up beside: a bare window starts faster than any program that
// builds as much, so it says little about what Orvex itself adds. Built
// from Qt's own widgets alone: a main window whose menu bar (five menus,
// three submenus) and list's pop-up menu hold 30 actions and whose toolbar
// holds 8 more, every action with a picture drawn at start; two side panels with
// gradients, the left one with two task bars, a strip of lamps blinking
// every 300 ms and a monitor area, the right one with five stacked pages
// and an information group with a clock set every second; a tree and a
// list; a status bar; and three dialogs of 30 labels each, built and sized
// at start and left hidden; and an icon in the notification area with a
// menu, shown at start. Its text is set in the faces Orvex's windows are
// designed with, on as many widgets of each kind, through the same table of
// substitutes for the faces a Linux desktop lacks, so that it looks up as
// many faces as Orvex does. The benchmark watches it through the library it
// preloads into every program it measures (preload.cpp).

#include "lamp.h"

#include "platform/designedfaces.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <vector>

namespace {

// A designed face, in points as the forms give them.
QFont face(const char *family, int points, bool bold = false)
{
    QFont font(QString::fromLatin1(family), points);
    font.setBold(bold);
    return font;
}

// A small drawing of its own for each action, as Orvex draws its pictures.
QIcon picture(int n)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromHsv(n * 37 % 360, 200, 120), 1.5));
    p.setBrush(QColor::fromHsv(n * 37 % 360, 160, 230));
    if (n % 3 == 0)
        p.drawEllipse(QRectF(2, 2, 12, 12));
    else if (n % 3 == 1)
        p.drawRoundedRect(QRectF(2, 3, 12, 10), 2, 2);
    else
        p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 14), QPointF(1.5, 14)}));
    p.end();
    return QIcon(pixmap);
}

QAction *action(QObject *parent, int n)
{
    auto *a = new QAction(picture(n), QStringLiteral("Команда номер %1").arg(n), parent);
    a->setStatusTip(QStringLiteral("Подсказка к команде %1").arg(n));
    return a;
}

// Adds `count` new actions to a menu; `n` numbers the actions made so far.
void fill(QMenu *menu, int count, int &n)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0 && i % 3 == 0)
            menu->addSeparator();
        menu->addAction(action(menu, n++));
    }
}

void buildMenus(QMainWindow &window, QListWidget *list, int &n)
{
    // Five menus with three submenus among them, 21 actions in all, as the
    // main window's; its pop-up menus hold 9 more.
    struct Menu {
        const char *title;
        int own;
        std::vector<int> submenus;
    };
    const std::array<Menu, 5> menus{
        {{"Файл", 3, {}}, {"Вид", 1, {2}}, {"Сканирование", 5, {3, 4}}, {"Сервис", 2, {}}, {"Справка", 1, {}}}};
    for (const Menu &m : menus) {
        QMenu *menu = window.menuBar()->addMenu(QString::fromUtf8(m.title));
        for (const int count : m.submenus)
            fill(menu->addMenu(QStringLiteral("Подменю %1").arg(n)), count, n);
        fill(menu, m.own, n);
    }
    auto *popup = new QMenu(list);
    fill(popup, 9, n);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, popup,
                     [popup](const QPoint &) { popup->popup(QCursor::pos()); });
}

void buildToolBar(QMainWindow &window, int &n)
{
    QToolBar *bar = window.addToolBar(QStringLiteral("Панель"));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int i = 0; i < 8; ++i) {
        if (i == 1 || i == 2 || i == 5 || i == 7)
            bar->addSeparator();
        bar->addAction(action(bar, n++));
    }
}

class Gradient : public QWidget {
public:
    Gradient(QColor from, QColor to) : m_from(from), m_to(to) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, m_from);
        g.setColorAt(1, m_to);
        p.fillRect(rect(), g);
    }

private:
    QColor m_from, m_to;
};

QLabel *caption(const QString &text, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setFont(font);
    return label;
}

QWidget *taskBar(const QString &title, int items, int &n)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < items; ++i) {
        auto *item = new QToolButton;
        item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        item->setAutoRaise(true);
        item->setIcon(picture(n++));
        item->setText(QStringLiteral("Задача %1").arg(i + 1));
        layout->addWidget(item);
    }
    return box;
}

// The lamps blink on one timer, as the main window's strip does.
QWidget *lampStrip(std::vector<Lamp *> &lamps)
{
    auto *strip = new Gradient(QColor(0x09, 0x3b, 0x90), QColor(0x09, 0x3b, 0x90));
    strip->setFixedHeight(21);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(4, 2, 4, 2);
    for (int i = 0; i < 5; ++i) {
        lamps.push_back(new Lamp(14));
        layout->addWidget(lamps.back());
    }
    return strip;
}

QWidget *monitorArea()
{
    auto *area = new QWidget;
    auto *layout = new QGridLayout(area);
    auto *level = new QProgressBar;
    level->setOrientation(Qt::Vertical);
    level->setValue(25);
    layout->addWidget(level, 0, 0, 4, 1);
    layout->addWidget(new QCheckBox(QStringLiteral("Защита")), 0, 1, 4, 1);
    layout->addWidget(new Lamp(14), 0, 2);
    const std::array<const char *, 3> names{"Найдено:", "Вылечено:", "Удалено:"};
    for (int i = 0; i < 3; ++i) {
        auto *name = new QLabel(QString::fromUtf8(names[std::size_t(i)]));
        auto *count = new QLabel(QStringLiteral("0"));
        name->setFont(face("Arial", 8));
        count->setFont(face("Arial", 8));
        layout->addWidget(name, i + 1, 2);
        layout->addWidget(count, i + 1, 3);
    }
    return area;
}

QWidget *leftPanel(std::vector<Lamp *> &lamps, int &n)
{
    auto *panel = new Gradient(QColor(0xc6, 0xd3, 0xf7), QColor(0x73, 0x92, 0xd6));
    panel->setFixedWidth(190);
    auto *layout = new QVBoxLayout(panel);
    QFont bold = panel->font();
    bold.setBold(true);
    layout->addWidget(caption(QStringLiteral("Навигация"), bold));
    layout->addWidget(taskBar(QStringLiteral("Сканировать"), 3, n));
    QWidget *actions = taskBar(QStringLiteral("Действия"), 5, n);
    actions->setFont(face("Arial", 8, true));
    layout->addWidget(actions);
    layout->addWidget(caption(QStringLiteral("Области"), face("Tahoma", 8)));
    layout->addWidget(lampStrip(lamps));
    layout->addWidget(caption(QStringLiteral("Монитор"), face("Tahoma", 8)));
    layout->addWidget(monitorArea());
    layout->addStretch();
    return panel;
}

QWidget *page(QTabWidget *pages, const QString &title, QWidget *content)
{
    auto *sheet = new QWidget;
    sheet->setFont(face("MS Sans Serif", 8));
    auto *layout = new QHBoxLayout(sheet);
    layout->addWidget(content, 1);
    layout->addWidget(new QPushButton(QStringLiteral("Сканировать")));
    layout->addWidget(new Lamp(14));
    pages->addTab(sheet, title);
    return sheet;
}

QTreeWidget *tree()
{
    auto *tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    for (int i = 0; i < 5; ++i) {
        auto *item = new QTreeWidgetItem(tree, {QStringLiteral("Раздел %1").arg(i + 1)});
        for (int j = 0; j < 3; ++j)
            new QTreeWidgetItem(item, {QStringLiteral("Пункт %1").arg(j + 1)});
    }
    tree->expandAll();
    return tree;
}

QTabWidget *pages()
{
    auto *pages = new QTabWidget;
    pages->setFont(face("Arial", 10));
    page(pages, QStringLiteral("Папки"), new QLineEdit(QStringLiteral("C:\\")));
    auto *drives = new QComboBox;
    drives->addItems({QStringLiteral("C:"), QStringLiteral("D:")});
    page(pages, QStringLiteral("Диски"), drives);
    page(pages, QStringLiteral("Рабочий стол"), new QCheckBox(QStringLiteral("Весь рабочий стол")));
    auto *recent = new QToolButton;
    recent->setText(QStringLiteral("Документы"));
    recent->setPopupMode(QToolButton::InstantPopup);
    recent->setMenu(new QMenu(recent));
    page(pages, QStringLiteral("Документы"), recent);
    page(pages, QStringLiteral("Автозагрузка"), tree());
    return pages;
}

QGroupBox *information(QLabel *&clock)
{
    auto *group = new QGroupBox(QStringLiteral("Информация"));
    group->setFont(face("Tahoma", 9));
    auto *layout = new QGridLayout(group);
    layout->addWidget(new QLabel(QStringLiteral("Статус:")), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Не запущено")), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Время:")), 1, 0);
    layout->addWidget(new QLabel, 1, 1);
    for (int i = 0; i < 3; ++i)
        layout->addWidget(new QProgressBar, 2 + i, 0, 1, 2);
    clock = new QLabel;
    QFont font = clock->font();
    font.setPointSize(14);
    clock->setFont(font);
    layout->addWidget(clock, 5, 0);
    layout->addWidget(new QPushButton(QStringLiteral("Отчет")), 5, 1);
    layout->addWidget(caption(QStringLiteral("Обнаруженные вирусы:"), face("Arial", 12, true)), 6, 0);
    layout->addWidget(caption(QStringLiteral("нет"), face("Arial", 12, true)), 6, 1);
    return group;
}

QWidget *rightPanel(QListWidget *list, QLabel *&clock)
{
    auto *panel = new Gradient(QColor(0xe0, 0xe8, 0xff), QColor(0xb0, 0xc4, 0xf0));
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(pages());
    layout->addWidget(information(clock));
    list->setFont(face("Arial", 12, true));
    layout->addWidget(list, 1);
    return panel;
}

// The faces of the about box's first ten labels, as its form gives them.
QFont aboutFace(int label)
{
    if (label < 2)
        return face(label == 0 ? "DS Goose" : "DS Eraser2", 14, true);
    return face("CourtierC", label == 5 ? 10 : 9, true);
}

// The three dialogs are set as Orvex's settings box (one face for the whole
// box), about box (ten labels of their own faces) and log (one face, given
// in pixels).
QDialog *dialog(int n)
{
    auto *d = new QDialog;
    d->setWindowTitle(QStringLiteral("Окно %1").arg(n));
    if (n == 1)
        d->setFont(face("MS Sans Serif", 8));
    if (n == 3) {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(11);
        d->setFont(font);
    }
    auto *layout = new QGridLayout(d);
    for (int i = 0; i < 30; ++i) {
        auto *label = new QLabel(QStringLiteral("Надпись %1 окна %2").arg(i + 1).arg(n));
        if (n == 2 && i < 10)
            label->setFont(aboutFace(i));
        layout->addWidget(label, i / 3, i % 3);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons, 10, 0, 1, 3);
    d->adjustSize();
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::substituteDesignedFaces();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("like-sized"));
    window.setWindowIcon(picture(0));
    window.setFont(face("MS Sans Serif", 8));
    int n = 0;
    auto *list = new QListWidget;
    buildMenus(window, list, n);
    buildToolBar(window, n);
    std::vector<Lamp *> lamps;
    QLabel *clock = nullptr;
    auto *central = new QWidget;
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(leftPanel(lamps, n));
    layout->addWidget(rightPanel(list, clock), 1);
    window.setCentralWidget(central);
    window.statusBar()->showMessage(QStringLiteral("Готово"));
    window.resize(663, 530);
    std::vector<QDialog *> dialogs;
    for (int i = 1; i <= 3; ++i)
        dialogs.push_back(dialog(i));

    QTimer blink;
    QObject::connect(&blink, &QTimer::timeout, &window, [&lamps] {
        for (std::size_t i = 0; i + 1 < lamps.size(); ++i)
            lamps[i]->toggle();
    });
    blink.start(300);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, clock,
                     [clock] { clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
    tick.start(1000);
    clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));

    // The icon in the notification area, with a menu of the window's own
    // commands, as Orvex shows its own before its window.
    QMenu trayMenu;
    for (QAction *command : window.menuBar()->actions().first()->menu()->actions())
        trayMenu.addAction(command);
    QSystemTrayIcon tray(window.windowIcon(), &window);
    tray.setToolTip(QStringLiteral("like-sized"));
    tray.setContextMenu(&trayMenu);
    tray.show();

    window.show();
    const int status = app.exec();
    qDeleteAll(dialogs);
    return status;
}
