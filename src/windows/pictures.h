#pragma once
// The 33 pictures of the main window's image list, by index.

#include <QIcon>

namespace pictures {
constexpr int Count = 33;
// The picture at index: the desktop theme's icon of that meaning where the
// theme has one, else our own drawing.
QIcon picture(int index);
// Our own drawing, whatever the theme has.
QIcon fallback(int index);
// The application and tray icon.
QIcon applicationIcon();
} // namespace pictures
