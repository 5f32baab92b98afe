#pragma once
// How a designed window takes its place on the screen.

#include <QSize>

class QWidget;

namespace platform {

// The frame that the desktop the windows were designed on puts round a
// window: its outer size less its client area.
inline constexpr QSize DesignedFrame{8, 34};

// Centres a top-level window on its screen by its outer size. Until a window
// has been shown the desktop may not have told us its frame; the designed
// frame stands in for it then.
void centreOnScreen(QWidget *window);

} // namespace platform
