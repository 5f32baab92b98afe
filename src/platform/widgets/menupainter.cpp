/*
 * Paints menus through a proxy over the Fusion style, with a coloured picture strip, a framed
 * selection and its own check marks and arrows. Attaching sets this style and an event filter on a
 * menu and its submenus, and the filter picks up submenus that come later. Qt then asks for
 * metrics and item sizes before it calls the drawing methods, so both sides must use the same
 * column widths. The colour setters store their values and schedule a repaint of the menus still
 * in the list.
 */
#include "platform/widgets/menupainter.h"

#include <QActionEvent>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace platform {

namespace {

constexpr int TextGap = 8;      // strip to text
constexpr int ArrowColumn = 20; // room for the submenu arrow at the right
constexpr int ItemHeight = 22;
constexpr int SeparatorHeight = 5;

// Picks white or black for a mark on the given colour from its weighted brightness, 0 to 255. Pure
// blue gives 114 * 255 / 1000 = 29 and so white; pure yellow gives 225 and so black.
QColor contrastOn(const QColor &background)
{
    const int luma = (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    return luma < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

MenuItemPainter::MenuItemPainter(const MenuPainterColors &colors)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_colors(colors)
{
}

MenuItemPainter::~MenuItemPainter()
{
    // Hand the menus that are still there back to the application's style,
    // so that none of them paints with a style that is gone.
    for (const QPointer<QMenu> &menu : std::as_const(m_menus)) {
        // The QPointer turned null when its menu was deleted, so there is nothing to restore.
        if (!menu)
            continue;
        menu->removeEventFilter(this);
        // A menu that has since been given another MenuItemPainter keeps it. For the rest a null
        // style makes the widget fall back to the application's style, which needs an application
        // object that still exists.
        if (QCoreApplication::instance() && (menu->style() == this || !qobject_cast<MenuItemPainter *>(menu->style())))
            menu->setStyle(nullptr);
    }
}

void MenuItemPainter::setColors(const MenuPainterColors &colors)
{
    m_colors = colors;
    repaintMenus();
}

void MenuItemPainter::setImageMargin(TColor c)
{
    if (c == m_colors.imageMargin)
        return;
    m_colors.imageMargin = c;
    repaintMenus();
}

void MenuItemPainter::setSelectionFill(TColor c)
{
    if (c == m_colors.selectionFill)
        return;
    m_colors.selectionFill = c;
    repaintMenus();
}

// Can be called again for the same menu: the list entry and the filter are added once, but the
// actions are walked each time, so new submenus are found. The recursion is needed because a style
// set on a widget does not pass to its children.
void MenuItemPainter::attach(QMenu *menu)
{
    if (!menu)
        return;
    // Drops the entries of menus deleted since the last call, so the list does not grow with dead
    // pointers.
    m_menus.removeAll(QPointer<QMenu>());
    if (!m_menus.contains(menu)) {
        m_menus << QPointer<QMenu>(menu);
        menu->installEventFilter(this);
    }
    if (menu->style() != this)
        menu->setStyle(this);
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions)
        if (QMenu *sub = action->menu())
            attach(sub);
}

bool MenuItemPainter::eventFilter(QObject *watched, QEvent *event)
{
    // Submenus added after attaching are drawn the same way.
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged) {
        // The cast holds because both event types are delivered as QActionEvent. The check against
        // the list keeps each later change of an action from walking a known submenu again.
        if (QMenu *sub = static_cast<QActionEvent *>(event)->action()->menu())
            if (!m_menus.contains(sub))
                attach(sub);
    }
    // The event is only observed here; the menu must still receive it to update its own layout.
    return QProxyStyle::eventFilter(watched, event);
}

void MenuItemPainter::repaintMenus()
{
    for (const QPointer<QMenu> &menu : std::as_const(m_menus))
        if (menu)
            menu->update();
}

int MenuItemPainter::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // The cast gives null for a null widget as well as for other widget types, and both then get
    // the base style's metrics.
    if (qobject_cast<const QMenu *>(widget)) {
        switch (metric) {
        case PM_MenuPanelWidth:
            return 1;
        case PM_MenuHMargin:
            return 0;
        case PM_MenuVMargin:
            return 1;
        // Matches the 16 pixel picture square that paintItem() draws into.
        case PM_SmallIconSize:
            return 16;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize MenuItemPainter::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                        const QWidget *widget) const
{
    if (type == CT_MenuItem) {
        // Adds the strip, the gaps and the arrow column to the size of the text. A text of 60 by
        // 16 gives 24 + 8 + 60 + 20 = 112 wide and 22 high; with a tab in it the width is 128. A
        // text 20 high raises the row to 26.
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator)
                return {ImageColumnWidth + 2 * TextGap, SeparatorHeight};
            // The menu adds the shortcut column on its own.
            const int gap = item->text.contains(QLatin1Char('\t')) ? 2 * TextGap : 0;
            return {ImageColumnWidth + TextGap + size.width() + gap + ArrowColumn,
                    std::max(ItemHeight, size.height() + 6)};
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

// The strip is painted over the white, so the order matters. Panel, empty area and items all come
// through here, which makes the strip run unbroken down the menu.
void MenuItemPainter::paintBackground(QPainter *painter, const QRect &rect) const
{
    painter->fillRect(rect, toQColor(clr::White));
    painter->fillRect(QRect(rect.left(), rect.top(), ImageColumnWidth, rect.height()), toQColor(m_colors.imageMargin));
}

void MenuItemPainter::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                    const QWidget *widget) const
{
    if (qobject_cast<const QMenu *>(widget)) {
        if (element == PE_PanelMenu) {
            // The background stays inside the panel width, which leaves the outer pixel to the
            // frame drawn for PE_FrameMenu.
            const int frame = pixelMetric(PM_MenuPanelWidth, option, widget);
            paintBackground(painter, option->rect.adjusted(frame, frame, -frame, -frame));
            return;
        }
        if (element == PE_FrameMenu) {
            painter->save();
            painter->setPen(QColor(0x80, 0x80, 0x80));
            painter->setBrush(Qt::NoBrush);
            // A one-pixel pen draws one pixel beyond the rectangle's width and height, so both are
            // reduced by one to stay inside the menu.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void MenuItemPainter::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (qobject_cast<const QMenu *>(widget)) {
        if (element == CE_MenuEmptyArea) {
            const int frame = pixelMetric(PM_MenuPanelWidth, option, widget);
            paintBackground(painter, option->rect.adjusted(frame, frame, -frame, -frame));
            return;
        }
        if (element == CE_MenuItem) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                // paintItem() changes pen, brush, font and render hints and leaves them changed,
                // so the state has to be saved around it.
                painter->save();
                paintItem(item, painter);
                painter->restore();
                return;
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Paints one item in layers: background, selection, check square, picture, texts, arrow. Later
// layers cover earlier ones, so the order must stay.
void MenuItemPainter::paintItem(const QStyleOptionMenuItem *item, QPainter *p) const
{
    const QRect r = item->rect;
    const bool enabled = item->state & State_Enabled;
    // A disabled item gets no selection frame even when the menu reports it as the current one.
    const bool selected = enabled && (item->state & State_Selected);
    paintBackground(p, r);

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        p->setPen(toQColor(m_colors.separator));
        // The line starts to the right of the strip, which stays unbroken beside a separator.
        const int y = r.top() + r.height() / 2;
        p->drawLine(r.left() + ImageColumnWidth + TextGap, y, r.right(), y);
        return;
    }

    if (selected) {
        p->setPen(toQColor(m_colors.selectionFrame));
        p->setBrush(toQColor(m_colors.selectionFill));
        // Leaves one pixel free at each side: in an item 100 wide the frame covers pixels 1 to 98
        // of 0 to 99.
        p->drawRect(r.adjusted(1, 0, -2, -1));
    }

    // The picture column: a checked item's picture (or mark) sits on a square.
    const QRect picture(r.left() + (ImageColumnWidth - 16) / 2, r.top() + (r.height() - 16) / 2, 16, 16);
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    if (checked) {
        // The square is 20 by 20 around the 16 pixel picture. In an item 22 high it covers rows 1
        // to 20, so one row stays free above and below.
        const QRect square = picture.adjusted(-2, -2, 2, 2);
        const QColor back = toQColor(m_colors.checkedImageBackground);
        p->setPen(toQColor(m_colors.selectionFrame));
        p->setBrush(back);
        p->drawRect(square.adjusted(0, 0, -1, -1));
        // The mark stands in for a missing picture; an item with an icon gets the icon on the
        // square instead, further down.
        if (item->icon.isNull()) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(enabled ? contrastOn(back) : toQColor(clr::GrayText), 2));
            p->setBrush(Qt::NoBrush);
            // QRectF gives the true middle, left + 8; the centre of the integer QRect would round
            // to left + 7.
            const QPointF c = QRectF(picture).center();
            // An item of an exclusive group gets a filled dot, any other checkable item a tick.
            if (item->checkType == QStyleOptionMenuItem::Exclusive) {
                p->setBrush(p->pen().color());
                p->drawEllipse(c, 3, 3);
            } else {
                const QPolygonF mark{{c.x() - 4, c.y()}, {c.x() - 1, c.y() + 3}, {c.x() + 4, c.y() - 3}};
                p->drawPolyline(mark);
            }
            p->setRenderHint(QPainter::Antialiasing, false);
        }
    }
    if (!item->icon.isNull())
        item->icon.paint(p, picture, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled,
                         checked ? QIcon::On : QIcon::Off);

    // Caption and shortcut.
    QString text = item->text;
    QString shortcut;
    // Splits at the first tab: "Open\tCtrl+O" becomes the caption "Open" and the shortcut
    // "Ctrl+O". Without a tab the shortcut stays empty and is not drawn.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        shortcut = text.mid(tab + 1);
        text.truncate(tab);
    }
    // Caption and shortcut share this rectangle, one aligned left and one right. The widths taken
    // off are those that sizeFromContents() added, so a change there must be made here too.
    const QRect textRect(r.left() + ImageColumnWidth + TextGap, r.top(),
                         r.width() - ImageColumnWidth - TextGap - ArrowColumn, r.height());
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    // Either flag keeps the ampersand of a mnemonic from showing as a character; the style hint
    // decides whether the letter is underlined.
    flags |= proxy()->styleHint(SH_UnderlineShortcut, item, nullptr) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    p->setFont(item->font);
    const QColor textColour = enabled ? item->palette.color(QPalette::Active, QPalette::Text) : toQColor(clr::GrayText);
    p->setPen(textColour);
    p->drawText(textRect, flags | Qt::AlignLeft, text);
    if (!shortcut.isEmpty())
        p->drawText(textRect, flags | Qt::AlignRight, shortcut);

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(textColour);
        // The arrow is centred in its column: in an item 128 wide, right() is 127, so x is 117 and
        // the triangle runs from 115 to 119.
        const qreal x = r.right() - ArrowColumn / 2.0;
        const qreal y = r.top() + r.height() / 2.0;
        p->drawPolygon(QPolygonF{{x - 2, y - 4}, {x + 2, y}, {x - 2, y + 4}});
    }
}

} // namespace platform
