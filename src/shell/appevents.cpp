#include "shell/appevents.h"

#include "platform/colors.h"

#include <QHelpEvent>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

AppEvents::AppEvents(QObject *parent) : QObject(parent)
{
    QPalette pal = QToolTip::palette();
    pal.setColor(QPalette::ToolTipBase, platform::toQColor(HintColor));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(pal);
}

bool AppEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    const QString hint = widget->toolTip();
    if (hint.isEmpty())
        return QObject::eventFilter(watched, event); // items with hints of their own
    auto *help = static_cast<QHelpEvent *>(event);
    QToolTip::showText(help->globalPos(), hint, widget, QRect(), HintHidePause);
    return true;
}

OrvexStyle::OrvexStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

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
