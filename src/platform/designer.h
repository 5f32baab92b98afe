#pragma once
// Building windows as they were designed: controls carry their designer
// names, fonts are given by face and points, colours as the program states
// them.

#include "platform/colors.h"

#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace platform {

template <typename W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// Where this desktop lacks the face, the application's substitutes stand in.
inline QFont makeFont(const QString &family, int points, bool bold = false)
{
    QFont font(family);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

inline void setColour(QWidget *widget, QPalette::ColorRole role, TColor colour)
{
    setPaletteColour(widget, role, colour);
}

} // namespace platform
