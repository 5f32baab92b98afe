#include "shell/appevents.h"

#include "platform/colors.h"
#include "platform/deferredicon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

namespace {

// The hints' colours on the program's own palette; a change of the desktop's
// theme puts the theme's back, so they are set again after one.
void setHintPalette()
{
    QPalette pal = platform::ownPalette();
    pal.setColor(QPalette::ToolTipBase, platform::toQColor(AppEvents::HintColor));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    if (QToolTip::palette() != pal)
        QToolTip::setPalette(pal);
}

// A row of a list with a hint of its own (where a detection was found)
// shows it as long as every other hint.
bool showItemHint(QWidget *viewport, const QHelpEvent *help)
{
    auto *view = qobject_cast<QAbstractItemView *>(viewport->parentWidget());
    if (!view || view->viewport() != viewport)
        return false;
    const QModelIndex index = view->indexAt(help->pos());
    const QString hint = index.data(Qt::ToolTipRole).toString();
    if (hint.isEmpty())
        return false;
    QToolTip::showText(help->globalPos(), hint, viewport, view->visualRect(index), AppEvents::HintHidePause);
    return true;
}

} // namespace

AppEvents::AppEvents(QObject *parent) : QObject(parent)
{
    setHintPalette();
}

bool AppEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ThemeChange)
        setHintPalette();
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    auto *help = static_cast<QHelpEvent *>(event);
    const QString hint = widget->toolTip();
    if (hint.isEmpty())
        return showItemHint(widget, help) || QObject::eventFilter(watched, event);
    QToolTip::showText(help->globalPos(), hint, widget, QRect(), HintHidePause);
    return true;
}

namespace {
constexpr int GroupTitleInset = 7;
}

OrvexStyle::OrvexStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon OrvexStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    // Every menu bar and tool bar asks for its extension arrow when it is
    // made, though the arrow shows only where the bar is too narrow; making
    // it reads Qt's pictures, which loads every image format plugin at start.
    // The arrow depends on the direction alone.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        const QPointer<const QStyle> base = baseStyle();
        const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
        return platform::deferredIcon([base, icon, direction] {
            QStyleOption directed;
            directed.direction = direction;
            return (base ? base.data() : QApplication::style())->standardIcon(icon, &directed);
        });
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

int OrvexStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return AppEvents::HintPause;
    case SH_MenuBar_AltKeyNavigation:
        return 1; // Alt reaches the menus from the keyboard
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// Group boxes are laid out with their controls placed just under the title,
// as on the desktop this program was drawn for: there the frame's top edge
// runs through the middle of the title, not under it, so draw it that way or
// the first row of controls sits on the line.
QRect OrvexStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                 const QWidget *widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
    // The title stands a little in from the frame's corner.
    if (control == CC_GroupBox && (sub == SC_GroupBoxLabel || sub == SC_GroupBoxCheckBox))
        rect.translate(GroupTitleInset, 0);
    return rect;
}

void OrvexStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                    const QWidget *widget) const
{
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control != CC_GroupBox || !box || box->text.isEmpty() || !(box->subControls & SC_GroupBoxFrame)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QRect gap = subControlRect(control, option, SC_GroupBoxLabel, widget);
    if (box->subControls & SC_GroupBoxCheckBox)
        gap = gap.united(subControlRect(control, option, SC_GroupBoxCheckBox, widget));
    const QRect frame = box->rect.adjusted(0, gap.center().y() - box->rect.top(), -1, -1);

    painter->save();
    painter->setClipRegion(QRegion(box->rect).subtracted(QRegion(gap.adjusted(-2, 0, 2, 0))));
    painter->setBrush(Qt::NoBrush);
    const QColor window = box->palette.color(QPalette::Window);
    painter->setPen(window.darker(130));
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
    painter->setPen(window.lighter(115));
    painter->drawRect(frame.adjusted(1, 1, 0, 0));
    painter->restore();

    QStyleOptionGroupBox rest = *box;
    rest.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}
