#include "platform/widgets/controls.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/timers.h"

#include <QAbstractSlider>
#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTabBar>

namespace platform {

// ---------------------------------------------------------------- DigitalClock

DigitalClock::DigitalClock(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    showTime();
    if (services().timers) {
        m_timer = std::make_unique<TTimer>(services().timers, 1000, !applicationMinimised());
        // A new second may show a little late rather than wake the program
        // once more, when something else (a blinking LED) wakes it soon.
        m_timer->setQuiet(true, 350);
        m_timer->setOnTimer([this] { showTime(); });
    }
}

void DigitalClock::applicationMinimisedChanged(bool minimised)
{
    // No one sees the clock meanwhile; it is right again the moment the
    // window is back.
    if (!minimised)
        showTime();
    if (m_timer)
        m_timer->setEnabled(!minimised);
}

DigitalClock::~DigitalClock() = default;

void DigitalClock::setDateFormat(const QString &format)
{
    if (format == m_dateFormat)
        return;
    m_dateFormat = format;
    showTime();
}

void DigitalClock::showTime()
{
    const Clock *clock = services().clock;
    const QDateTime now = clock ? clock->now() : QDateTime::currentDateTime();
    const QString text =
        now.date().toString(m_dateFormat) + QLatin1Char(' ') + now.time().toString(QStringLiteral("H:mm:ss"));
    if (text != QLabel::text())
        setText(text);
}

// ---------------------------------------------------------------- track bars

void onTrackBarChange(QAbstractSlider *bar, QObject *context, std::function<void()> handler)
{
    QObject::connect(bar, &QAbstractSlider::valueChanged, context, [handler] { handler(); });
    // A step that moves the bar reports through valueChanged right after
    // this; one that cannot move it reports here alone.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, context, [bar, handler = std::move(handler)](int action) {
        if (action != QAbstractSlider::SliderNoAction && bar->sliderPosition() == bar->value())
            handler();
    });
}

// ---------------------------------------------------------------- XPButton

XPButton::XPButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    // Enter in a window never presses one of these by itself.
    setAutoDefault(false);
    setDefault(false);
}

// ---------------------------------------------------------------- DirectoryEdit

namespace {

QIcon folderIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outline(0x9A, 0x74, 0x10);
    // The tab, then the body of the folder.
    QPainterPath tab;
    tab.addRoundedRect(QRectF(1.5, 2.5, 6, 3), 1, 1);
    p.setPen(QPen(outline, 1));
    p.setBrush(QColor(0xE8, 0xB8, 0x30));
    p.drawPath(tab);
    QLinearGradient g(0, 4, 0, 14);
    g.setColorAt(0, QColor(0xFF, 0xE0, 0x70));
    g.setColorAt(1, QColor(0xF0, 0xB0, 0x20));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1, 1);
    p.setPen(QPen(QColor(0xFF, 0xF4, 0xC0), 1));
    p.drawLine(QPointF(2.5, 6), QPointF(13.5, 6));
    p.end();
    return QIcon(pm);
}

} // namespace

DirectoryEdit::DirectoryEdit(QWidget *parent) : QLineEdit(parent)
{
    m_browse = addAction(folderIcon(), QLineEdit::TrailingPosition);
    m_browse->setText(QStringLiteral("Обзор"));
    m_browse->setToolTip(QStringLiteral("Обзор"));
    connect(m_browse, &QAction::triggered, this, [this] { browse(); });
    // The refresh step follows the folder text.
    connect(this, &QLineEdit::textChanged, this, [] { noteEvent(); });
}

void DirectoryEdit::browse()
{
    const std::optional<QString> folder =
        dialogs().browseFolder(window(), QStringLiteral("Пожалуйста выберите директорию для сканирования"));
    if (folder)
        setText(*folder);
}

// ---------------------------------------------------------------- TabSheet, PageControl

TabSheet::TabSheet(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    setAccessibleName(caption);
}

void TabSheet::setCaption(const QString &caption)
{
    m_caption = caption;
    setAccessibleName(caption);
}

PageControl::PageControl(QWidget *parent) : QTabWidget(parent) {}

void PageControl::addPage(TabSheet *page)
{
    addTab(page, page->caption());
}

TabSheet *PageControl::page(int index) const
{
    return qobject_cast<TabSheet *>(widget(index));
}

TabSheet *PageControl::activePage() const
{
    return qobject_cast<TabSheet *>(currentWidget());
}

void PageControl::setActivePage(TabSheet *page)
{
    if (page && indexOf(page) >= 0)
        setCurrentWidget(page);
}

void PageControl::setTabsVisible(bool visible)
{
    m_tabsVisible = visible;
    tabBar()->setVisible(visible);
    // The tab widget hands its focus to the tab bar; with the bar hidden the
    // focus would stop there, and Tab would never reach the page's controls.
    setFocusProxy(visible ? tabBar() : nullptr);
    setFocusPolicy(visible ? Qt::TabFocus : Qt::NoFocus);
}

void PageControl::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    // Adding a page must not bring hidden tabs back.
    if (!m_tabsVisible)
        tabBar()->setVisible(false);
}

} // namespace platform
