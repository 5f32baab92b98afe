#include "windows/optionswindow.h"

#include "platform/designer.h"
#include "platform/services.h"
#include "platform/timers.h"
#include "windows/logwindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTreeWidget>

using platform::TColor;
namespace clr = platform::clr;

namespace {

constexpr QSize OuterSize(514, 340);
constexpr int ClientWidth = OuterSize.width() - platform::DesignedFrame.width();
constexpr int ClientHeight = OuterSize.height() - platform::DesignedFrame.height();

constexpr TColor TreeLineColour = 0x00C8D0D4;

using platform::named;

// The tree draws its dotted lines and boxed expand buttons itself: the
// desktop style we run under draws arrows and no lines at all.
class NavigationTree : public QTreeWidget {
public:
    explicit NavigationTree(QWidget *parent) : QTreeWidget(parent)
    {
        m_highlight = palette().color(QPalette::Active, QPalette::Highlight);
        m_highlightedText = palette().color(QPalette::Active, QPalette::HighlightedText);
        showSelection(false);
    }

protected:
    // The selection shows only while the tree has the focus.
    void focusInEvent(QFocusEvent *event) override
    {
        QTreeWidget::focusInEvent(event);
        showSelection(true);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QTreeWidget::focusOutEvent(event);
        showSelection(false);
    }

    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override
    {
        const int indent = indentation();
        if (indent <= 0)
            return;
        painter->save();
        painter->setPen(QPen(platform::toQColor(TreeLineColour), 1, Qt::DotLine));

        const auto hasNextSibling = [](const QModelIndex &i) { return i.sibling(i.row() + 1, 0).isValid(); };
        // The row's own column sits just before the item.
        const int ownLeft = rect.right() + 1 - indent;
        const int midX = ownLeft + indent / 2;
        const int midY = rect.top() + rect.height() / 2;
        const bool linkedAbove = index.row() > 0 || index.parent().isValid();
        painter->drawLine(midX, linkedAbove ? rect.top() : midY, midX, hasNextSibling(index) ? rect.bottom() : midY);
        painter->drawLine(midX, midY, ownLeft + indent - 2, midY);

        // Ancestors that have later siblings carry a line through this row.
        int left = ownLeft - indent;
        for (QModelIndex a = index.parent(); a.isValid() && left >= rect.left(); a = a.parent(), left -= indent)
            if (hasNextSibling(a))
                painter->drawLine(left + indent / 2, rect.top(), left + indent / 2, rect.bottom());

        if (model()->hasChildren(index)) {
            const QRect box(midX - 4, midY - 4, 8, 8);
            painter->setPen(QPen(palette().color(QPalette::Mid), 1));
            painter->fillRect(box, palette().color(QPalette::Base));
            painter->drawRect(box);
            painter->setPen(QPen(palette().color(QPalette::Text), 1));
            painter->drawLine(midX - 2, midY, midX + 2, midY);
            if (!isExpanded(index))
                painter->drawLine(midX, midY - 2, midX, midY + 2);
        }
        painter->restore();
    }

private:
    void showSelection(bool shown)
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Highlight, shown ? m_highlight : pal.color(QPalette::Active, QPalette::Base));
        pal.setColor(QPalette::HighlightedText,
                     shown ? m_highlightedText : pal.color(QPalette::Active, QPalette::Text));
        setPalette(pal);
    }

    QColor m_highlight;
    QColor m_highlightedText;
};

QCheckBox *checkBox(const QString &name, const QString &caption, const QRect &place, bool ticked, QWidget *parent)
{
    auto *box = named(new QCheckBox(caption, parent), name);
    box->setGeometry(place);
    box->setChecked(ticked);
    return box;
}

QRadioButton *radioButton(const QString &name, const QString &caption, const QRect &place, bool selected,
                          QWidget *parent)
{
    auto *button = named(new QRadioButton(caption, parent), name);
    button->setGeometry(place);
    button->setChecked(selected);
    return button;
}

QGroupBox *groupBox(const QString &name, const QString &caption, const QRect &place, QWidget *parent)
{
    auto *box = named(new QGroupBox(caption, parent), name);
    box->setGeometry(place);
    // Left unnamed, a group inside another is announced by the outer title.
    box->setAccessibleName(caption);
    return box;
}

// A label that sizes itself to its text.
QLabel *label(const QString &name, const QString &caption, const QPoint &at, QWidget *parent)
{
    auto *l = named(new QLabel(caption, parent), name);
    l->move(at);
    l->adjustSize();
    return l;
}

QLabel *wrappedLabel(const QString &name, const QString &caption, const QRect &place, TColor colour,
                     QWidget *parent)
{
    auto *l = named(new QLabel(caption, parent), name);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(place);
    platform::setColour(l, QPalette::WindowText, colour);
    return l;
}

QFrame *bevel(const QString &name, const QRect &place, QWidget *parent)
{
    auto *rule = named(new QFrame(parent), name);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(place);
    return rule;
}

} // namespace

TOptions::TOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Настройки"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(platform::makeFont(QStringLiteral("MS Sans Serif"), 8));
    platform::setColour(this, QPalette::Window, clr::BtnFace);

    // Created in tab order: tree, pages, buttons.
    auto *tree = named(new NavigationTree(this), QStringLiteral("JvTreeView1"));
    JvTreeView1 = tree;
    JvTreeView1->setGeometry(0, 0, 185, 272);
    JvTreeView1->setColumnCount(1);
    JvTreeView1->setHeaderHidden(true);
    JvTreeView1->setIndentation(19);
    JvTreeView1->setRootIsDecorated(true);
    JvTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    JvTreeView1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    const auto node = [](const QString &text, QTreeWidgetItem *item) {
        item->setText(0, text);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        return item;
    };
    node(QStringLiteral("Главные"), new QTreeWidgetItem(JvTreeView1));
    node(QStringLiteral("Сканирование"), new QTreeWidgetItem(JvTreeView1));
    node(QStringLiteral("Защита"), new QTreeWidgetItem(JvTreeView1));
    QTreeWidgetItem *look = node(QStringLiteral("Интерфейс"), new QTreeWidgetItem(JvTreeView1));
    node(QStringLiteral("Оформление"), new QTreeWidgetItem(look));
    node(QStringLiteral("Другое"), new QTreeWidgetItem(look));

    JvPageControl1 = named(new platform::PageControl(this), QStringLiteral("JvPageControl1"));
    JvPageControl1->setGeometry(191, 0, 315, 272);
    buildPages();

    auto *panel = named(new QFrame(this), QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(0, 272, ClientWidth, 34);
    Panel1 = panel;
    JvXPButton1 = named(new platform::XPButton(QStringLiteral("OK"), Panel1), QStringLiteral("JvXPButton1"));
    JvXPButton1->setGeometry(152, 8, 73, 21);
    JvXPButton2 = named(new platform::XPButton(QStringLiteral("Отмена"), Panel1), QStringLiteral("JvXPButton2"));
    JvXPButton2->setGeometry(272, 8, 73, 21);
    // Neither is the window's default button, not even while it has the focus.
    for (platform::XPButton *b : {JvXPButton1, JvXPButton2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    wireOptions();
}

TOptions::~TOptions()
{
    // Tearing the tree down clears its selection; nothing is to be shown then.
    QObject::disconnect(JvTreeView1, nullptr, this, nullptr);
}

void TOptions::buildPages()
{
    const auto page = [this](const QString &name, const QString &caption) {
        auto *sheet = named(new platform::TabSheet(caption, JvPageControl1), name);
        JvPageControl1->addPage(sheet);
        return sheet;
    };
    TabSheet1 = page(QStringLiteral("TabSheet1"), QStringLiteral("Главные"));
    TabSheet2 = page(QStringLiteral("TabSheet2"), QStringLiteral("Сканирование"));
    TabSheet4 = page(QStringLiteral("TabSheet4"), QStringLiteral("Оформление"));
    TabSheet5 = page(QStringLiteral("TabSheet5"), QStringLiteral("Другое"));
    TabSheet6 = page(QStringLiteral("TabSheet6"), QStringLiteral("Защита"));
    JvPageControl1->setTabsVisible(false);

    buildMainPage();
    buildScanPage();
    buildLookPage();
    buildOtherPage();
    buildProtectionPage();
    JvPageControl1->setActivePage(TabSheet2);
}

void TOptions::buildMainPage()
{
    GroupBox5 = groupBox(QStringLiteral("GroupBox5"), QStringLiteral("Предпочтения"), {8, 8, 289, 73}, TabSheet1);
    CheckBox7 = checkBox(QStringLiteral("CheckBox7"), QStringLiteral("Отмена во время сканирования"),
                         {8, 16, 193, 17}, true, GroupBox5);
    CheckBox9 = checkBox(QStringLiteral("CheckBox9"), QStringLiteral("Вести отчет сканирования"), {8, 32, 161, 17},
                         true, GroupBox5);
    CheckBox14 = checkBox(QStringLiteral("CheckBox14"), QStringLiteral("Уведомление о вирусе"), {8, 48, 161, 17},
                          true, GroupBox5);

    GroupBox6 = groupBox(QStringLiteral("GroupBox6"), QStringLiteral("Прогресс"), {8, 88, 289, 73}, TabSheet1);
    RadioButton5 = radioButton(QStringLiteral("RadioButton5"), QStringLiteral("Стандарт"), {8, 16, 89, 17}, true,
                               GroupBox6);
    RadioButton6 = radioButton(QStringLiteral("RadioButton6"), QStringLiteral("С процентом"), {8, 32, 89, 17}, false,
                               GroupBox6);
    RadioButton7 = radioButton(QStringLiteral("RadioButton7"), QStringLiteral("С градиентом"), {8, 48, 89, 17},
                               false, GroupBox6);
}

void TOptions::buildScanPage()
{
    GroupBox4 = groupBox(QStringLiteral("GroupBox4"), QStringLiteral("Области обычного сканирования"),
                         {8, 8, 289, 105}, TabSheet2);
    CheckBox3 = checkBox(QStringLiteral("CheckBox3"), QStringLiteral("Диски"), {8, 16, 97, 17}, true, GroupBox4);
    CheckBox4 = checkBox(QStringLiteral("CheckBox4"), QStringLiteral("Критические области"), {24, 32, 153, 17}, true,
                         GroupBox4);
    CheckBox5 = checkBox(QStringLiteral("CheckBox5"), QStringLiteral("Папка WINDOWS"), {24, 48, 129, 17}, true,
                         GroupBox4);
    CheckBox10 = checkBox(QStringLiteral("CheckBox10"), QStringLiteral("Рабочий стол"), {24, 64, 97, 17}, true,
                          GroupBox4);
    CheckBox6 = checkBox(QStringLiteral("CheckBox6"), QStringLiteral("Съемные носители"), {8, 80, 145, 17}, false,
                         GroupBox4);
    // "Съемные носители" is drawn last but reached fourth.
    setTabOrder(CheckBox5, CheckBox6);
    setTabOrder(CheckBox6, CheckBox10);

    GroupBox8 = groupBox(QStringLiteral("GroupBox8"), QStringLiteral("Настройка сканирования"), {8, 120, 289, 73},
                         TabSheet2);
    CheckBox12 = checkBox(QStringLiteral("CheckBox12"), QStringLiteral("Глубокое сканирование"), {8, 16, 169, 17},
                          false, GroupBox8);
    CheckBox13 = checkBox(QStringLiteral("CheckBox13"), QStringLiteral("Сканировать архивы"), {8, 32, 129, 17}, false,
                          GroupBox8);
}

void TOptions::buildLookPage()
{
    // A frame without items of its own: the boxes are the page's, drawn on it.
    RadioGroup1 = groupBox(QStringLiteral("RadioGroup1"), QStringLiteral("Отображение"), {10, 8, 287, 97}, TabSheet4);
    cbTFBar = checkBox(QStringLiteral("cbTFBar"), QStringLiteral("Панель быстрого доступа"), {24, 24, 161, 17}, true,
                       TabSheet4);
    CheckBox1 = checkBox(QStringLiteral("CheckBox1"), QStringLiteral("Строка состояния"), {24, 40, 121, 17}, true,
                         TabSheet4);
    CheckBox2 = checkBox(QStringLiteral("CheckBox2"), QStringLiteral("Информация сканирования"), {24, 56, 169, 17},
                         true, TabSheet4);
    CheckBox8 = checkBox(QStringLiteral("CheckBox8"), QStringLiteral("Часы"), {24, 72, 57, 17}, true, TabSheet4);
}

void TOptions::buildOtherPage()
{
    GroupBox2 = groupBox(QStringLiteral("GroupBox2"), QStringLiteral("Интерфейс программы"), {8, 8, 289, 137},
                         TabSheet5);
    GroupBox3 = groupBox(QStringLiteral("GroupBox3"), QStringLiteral("Цветовые схемы"), {16, 16, 257, 105}, GroupBox2);
    RadioButton1 = radioButton(QStringLiteral("RadioButton1"), QStringLiteral("Стандарт"), {16, 24, 97, 17}, true,
                               GroupBox3);
    RadioButton2 = radioButton(QStringLiteral("RadioButton2"), QStringLiteral("Красная"), {16, 40, 97, 17}, false,
                               GroupBox3);
    RadioButton3 = radioButton(QStringLiteral("RadioButton3"), QStringLiteral("Зеленая"), {16, 56, 81, 17}, false,
                               GroupBox3);
    RadioButton4 = radioButton(QStringLiteral("RadioButton4"), QStringLiteral("Серая"), {16, 72, 97, 17}, false,
                               GroupBox3);
}

void TOptions::buildProtectionPage()
{
    GroupBox1 = groupBox(QStringLiteral("GroupBox1"), QStringLiteral("Уровень защиты"), {8, 0, 289, 113}, TabSheet6);
    JvTrackBar1 = named(new QSlider(Qt::Vertical, GroupBox1), QStringLiteral("JvTrackBar1"));
    JvTrackBar1->setGeometry(14, 16, 33, 89);
    JvTrackBar1->setRange(0, 2);
    JvTrackBar1->setPageStep(1);
    JvTrackBar1->setTickInterval(1);
    JvTrackBar1->setTickPosition(QSlider::TicksRight);
    // Level 0 ("Высокий") at the top; Down moves towards "Выкл.".
    JvTrackBar1->setInvertedAppearance(true);
    JvTrackBar1->setInvertedControls(true);
    JvTrackBar1->setValue(0);

    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Высокий"), {48, 22}, GroupBox1);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Низкий"), {48, 54}, GroupBox1);
    Label8 = label(QStringLiteral("Label8"), QStringLiteral("Выкл."), {48, 88}, GroupBox1);
    Label3 = wrappedLabel(QStringLiteral("Label3"), QStringLiteral("Медленное сканирование, высокая безопасность"),
                          {120, 18, 138, 26}, clr::Green, GroupBox1);
    Label4 = wrappedLabel(QStringLiteral("Label4"), QStringLiteral("Быстрое сканирование, низкая безопасность"),
                          {120, 50, 125, 26}, clr::Blue, GroupBox1);
    Label5 = wrappedLabel(QStringLiteral("Label5"), QStringLiteral("Отключение безопасности"), {120, 88, 136, 13},
                          clr::Blue, GroupBox1);
    Bevel1 = bevel(QStringLiteral("Bevel1"), {104, 47, 169, 3}, GroupBox1);
    Bevel2 = bevel(QStringLiteral("Bevel2"), {104, 82, 169, 3}, GroupBox1);

    GroupBox7 = groupBox(QStringLiteral("GroupBox7"), QStringLiteral("Антивирусная защита"), {8, 120, 289, 113},
                         TabSheet6);
    CheckBox11 = checkBox(QStringLiteral("CheckBox11"), QStringLiteral("Включить антивирусную защиту"),
                          {16, 16, 185, 17}, false, GroupBox7);
    JvSimLight1 = named(new platform::Lamp(GroupBox7), QStringLiteral("JvSimLight1"));
    JvSimLight1->setGeometry(216, 40, 65, 65);
    JvSimLight1->setColors(clr::Lime, clr::Red);
    JvSimLight1->setLit(false);
}

void TOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        platform::centreOnScreen(this);
}

// The close box closes the window as "OK" does.
void TOptions::closeEvent(QCloseEvent *event)
{
    event->accept();
    done(QDialog::Accepted);
}

// Neither Enter nor Escape presses a button, and Escape does not close.
void TOptions::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
