#pragma once
// The 33 pictures of the main window's image list, by index.

#include <QIcon>

namespace pictures {
constexpr int Count = 33;
// The picture at index, our own drawing on every desktop: the program keeps
// one look everywhere.
QIcon picture(int index);
// The application and tray icon.
QIcon applicationIcon();
} // namespace pictures
