/*
 * Draws the gradient panel, the caption bar and the task panel with its clickable items. The first
 * two paint a vertical gradient over their whole area, while the task panel paints a header and a
 * body and stacks its items below the header. Items read their colours from the parent panel when
 * they paint, so a colour change has to repaint them as well. The panel watches its items through
 * an event filter and lays the rows out again when one is shown or hidden. Panel and items share
 * the header's hot state, since the mouse can pass directly from one to the other.
 */
#include "platform/widgets/panels.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

namespace platform {

namespace {

void fillVertical(QPainter &p, const QRectF &r, TColor from, TColor to)
{
    // Equal colours need no gradient, so the area is filled flat.
    if (from == to) {
        p.fillRect(r, toQColor(from));
        return;
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, toQColor(from));
    g.setColorAt(1, toQColor(to));
    p.fillRect(r, g);
}

} // namespace

// ---------------------------------------------------------------- GradientPanel

GradientPanel::GradientPanel(QWidget *parent) : QWidget(parent)
{
    // Qt does not clear the background with this attribute, so paintEvent() must cover every
    // pixel; the fill over rect() does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::setColors(TColor from, TColor to)
{
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    update();
}

void GradientPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    fillVertical(p, rect(), m_from, m_to);
}

// ---------------------------------------------------------------- CaptionBar

CaptionBar::CaptionBar(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    // Holds only as long as paintEvent() fills the whole bar before it draws the caption.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setAccessibleName(caption);
    // Must come after setFont(), because the height is taken from the font just set: a font 13
    // pixels high gives a minimum of 17.
    setMinimumHeight(fontMetrics().height() + 4);
}

void CaptionBar::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    // The accessible name is a separate copy of the caption, so it is renewed with it.
    setAccessibleName(caption);
    update();
}

void CaptionBar::setColors(TColor from, TColor to)
{
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    update();
}

void CaptionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    fillVertical(p, rect(), m_from, m_to);
    p.setPen(toQColor(clr::Black));
    p.drawText(rect().adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
}

// ---------------------------------------------------------------- TaskPanelItem

TaskPanelItem::TaskPanelItem(const QString &caption, const QIcon &icon, QWidget *parent) : QAbstractButton(parent)
{
    setText(caption);
    setIcon(icon);
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize TaskPanelItem::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // Left margin, icon, gap, text and right margin: a text 70 wide gives 103. paintEvent() then
    // has 103 - 21 - 9 = 73 pixels for it, so it is not cut. The icon's room is counted even when
    // there is no icon.
    return {6 + 16 + 7 + textWidth + 4, TaskPanel::ItemHeight};
}

void TaskPanelItem::enterEvent(QEnterEvent *e)
{
    // Going straight from the header onto an item gives the panel no move.
    if (auto *panel = qobject_cast<TaskPanel *>(parentWidget()))
        panel->setHeaderHot(false);
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void TaskPanelItem::leaveEvent(QEvent *e)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void TaskPanelItem::keyPressEvent(QKeyEvent *e)
{
    // The base class clicks on the space bar; this adds Return and Enter. Auto-repeat is left out
    // so that holding the key down clicks once.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void TaskPanelItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const auto *panel = qobject_cast<const TaskPanel *>(parentWidget());
    // An item whose parent is not a TaskPanel falls back to the default colours.
    const TaskPanelColors colors = panel ? panel->colors() : TaskPanelColors{};

    const QRect iconRect(6, (height() - 16) / 2, 16, 16);
    if (!icon().isNull())
        icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);

    QFont f = font();
    if (m_hover && isEnabled())
        f.setUnderline(true);
    p.setFont(f);
    p.setPen(toQColor(isEnabled() ? colors.itemFont : clr::GrayText));
    const QRect textRect(iconRect.right() + 7, 0, width() - iconRect.right() - 9, height());
    // Measured with the font that may be underlined, and cut with an ellipsis when the item is
    // narrower than its text.
    const QString shown = QFontMetrics(f).elidedText(text(), Qt::ElideRight, textRect.width());
    // The area the text really takes, kept so that the focus frame below can fit closely around
    // it.
    const QRect drawn = p.boundingRect(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);

    if (isCheckable() && isChecked()) {
        p.setPen(toQColor(colors.checkedFrame));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Two pixels wider and one higher than the text on each side, but cut to the item so that
        // no edge falls outside it.
        focus.rect = drawn.adjusted(-2, -1, 2, 1).intersected(rect());
        focus.backgroundColor = toQColor(colors.body);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

// ---------------------------------------------------------------- TaskPanel

TaskPanel::TaskPanel(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    // Copied from the panel's font once, here; later the header font changes only through
    // setHeaderFont().
    m_headerFont = font();
    m_headerFont.setBold(true);
    // Without tracking, move events come only while a button is held, and the header would not
    // light up under a passing mouse.
    setMouseTracking(true);
    setAccessibleName(caption);
}

void TaskPanel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    setAccessibleName(caption);
    update(headerRect());
}

TaskPanelItem *TaskPanel::addItem(const QString &name, const QString &caption, const QIcon &icon)
{
    auto *item = new TaskPanelItem(caption, icon, this);
    item->setObjectName(name);
    return addItem(item);
}

// Takes an item that is already a child of this panel, which owns it as its parent. The filter and
// the list entry must be in place before show(): a new child counts as hidden until then, so it
// gets its row when the filter sees ShowToParent.
TaskPanelItem *TaskPanel::addItem(TaskPanelItem *item)
{
    Q_ASSERT(item->parentWidget() == this);
    item->installEventFilter(this);
    m_items << item;
    layoutItems();
    item->show();
    updateGeometry();
    return item;
}

void TaskPanel::setColors(const TaskPanelColors &colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    update();
    // The items are widgets of their own and take their colours from the panel while painting, so
    // each is told to repaint.
    for (TaskPanelItem *item : std::as_const(m_items))
        item->update();
}

void TaskPanel::setHeaderFont(const QFont &font)
{
    m_headerFont = font;
    update(headerRect());
}

void TaskPanel::setHeaderColor(TColor c)
{
    if (c == m_headerColor)
        return;
    m_headerColor = c;
    update(headerRect());
}

// At least 160 wide, otherwise the widest item that is not hidden plus the 4 pixel margin on both
// sides that layoutItems() leaves. An item hint of 103 gives 160, one of 170 gives 178.
QSize TaskPanel::sizeHint() const
{
    int rows = 0;
    int width = 160;
    for (const TaskPanelItem *item : m_items) {
        if (item->isHidden())
            continue;
        ++rows;
        width = std::max(width, item->sizeHint().width() + 8);
    }
    return {width, HeaderHeight + 4 + rows * ItemHeight + 8};
}

QRect TaskPanel::headerRect() const
{
    return {0, 0, width(), HeaderHeight};
}

void TaskPanel::setHeaderHot(bool hot)
{
    // Called for every mouse move, so an unchanged state must not cause a repaint.
    if (hot == m_headerHot)
        return;
    m_headerHot = hot;
    update(headerRect());
}

void TaskPanel::layoutItems()
{
    int y = HeaderHeight + 4;
    for (TaskPanelItem *item : std::as_const(m_items)) {
        // isHidden() tells whether the item itself is hidden. isVisible() would also be false for
        // every item while the panel is not on screen, and no row would be placed.
        if (item->isHidden())
            continue;
        // The width is held at 0 or more for a panel narrower than its two margins.
        item->setGeometry(4, y, std::max(0, width() - 8), ItemHeight);
        y += ItemHeight;
    }
}

bool TaskPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The pointer is only compared with the list, not used, so the cast does no harm when the
    // watched object is something else.
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) &&
        m_items.contains(static_cast<TaskPanelItem *>(watched))) {
        layoutItems();
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void TaskPanel::resizeEvent(QResizeEvent *)
{
    layoutItems();
}

void TaskPanel::mouseMoveEvent(QMouseEvent *e)
{
    setHeaderHot(headerRect().contains(e->position().toPoint()));
    QWidget::mouseMoveEvent(e);
}

void TaskPanel::leaveEvent(QEvent *e)
{
    setHeaderHot(false);
    QWidget::leaveEvent(e);
}

void TaskPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bottom edge comes out at exactly HeaderHeight, where the body begins, so no gap shows
    // between them.
    const QRectF header(0.5, 0.5, width() - 1.0, HeaderHeight - 0.5);

    // Header: rounded at the top, the gradient running left to right.
    QPainterPath path;
    const qreal r = 5;
    path.moveTo(header.left(), header.bottom());
    path.lineTo(header.left(), header.top() + r);
    // The corner point serves as the control point of the curve, which rounds the corner over 5
    // pixels.
    path.quadTo(header.topLeft(), QPointF(header.left() + r, header.top()));
    path.lineTo(header.right() - r, header.top());
    path.quadTo(header.topRight(), QPointF(header.right(), header.top() + r));
    path.lineTo(header.right(), header.bottom());
    path.closeSubpath();
    QLinearGradient g(header.topLeft(), header.topRight());
    g.setColorAt(0, toQColor(m_colors.headerGradientStart));
    g.setColorAt(1, toQColor(m_colors.headerGradientEnd));
    p.fillPath(path, g);

    // The hot colour applies to the caption and the chevrons alike.
    const QColor captionColor = toQColor(m_headerHot ? m_colors.hotTrack : m_headerColor);

    // The collapse button at the right: a round knob with a double chevron.
    const qreal d = 17;
    const QRectF knob(header.right() - d - 5, (HeaderHeight - d) / 2.0, d, d);
    p.setPen(QPen(toQColor(m_colors.headerGradientEnd).darker(125), 1));
    p.setBrush(toQColor(clr::White));
    p.drawEllipse(knob);
    p.setPen(QPen(captionColor, 1.5));
    p.setBrush(Qt::NoBrush);
    const QPointF c = knob.center();
    // Draws two strokes with the tip upwards, 4 pixels apart, around the middle of the knob.
    for (qreal dy : {-2.5, 1.5}) {
        QPolygonF chevron{{c.x() - 3.5, c.y() + dy + 2.5}, {c.x(), c.y() + dy - 1}, {c.x() + 3.5, c.y() + dy + 2.5}};
        p.drawPolyline(chevron);
    }

    // Smoothing would blur the one-pixel lines of the body, so it ends with the round shapes.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(m_headerFont);
    p.setPen(captionColor);
    // The text ends at least 4 pixels before the knob: in a panel 160 wide the knob starts at
    // 137.5 and the text area runs from 10 to 133.
    p.drawText(QRect(10, 0, int(knob.left()) - 14, HeaderHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               m_caption);

    // Body with its outline when that is a colour of its own.
    const QRect body(0, HeaderHeight, width(), height() - HeaderHeight);
    p.fillRect(body, toQColor(m_colors.body));
    if (m_colors.bodyBorder != m_colors.body) {
        p.setPen(toQColor(m_colors.bodyBorder));
        p.setBrush(Qt::NoBrush);
        p.drawRect(body.adjusted(0, 0, -1, -1));
    }
    // Drawn last, because the body's fill and outline would cover the line on that row.
    p.setPen(toQColor(m_colors.separator));
    p.drawLine(0, HeaderHeight, width() - 1, HeaderHeight);
}

} // namespace platform
