#pragma once
// The XP look of our menus. Colours are TColor values (see colors.h).

#include "platform/colors.h"

#include <QList>
#include <QPointer>
#include <QProxyStyle>

class QMenu;
class QStyleOptionMenuItem;

namespace platform {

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
