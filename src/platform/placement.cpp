/*
 * Centres a window by its outer size within the part of the screen that panels and docks leave
 * free.
 */
#include "platform/placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace platform {

void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QSize outer = window->frameGeometry().size();
    // With no frame reported, a 400x300 window counts as 408x334.
    if (outer == window->size())
        outer += DesignedFrame;
    const QRect area = screen->availableGeometry();
    window->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

} // namespace platform
