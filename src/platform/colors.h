#pragma once
// Colour values as the program states them: 0x00BBGGRR for RGB colours, or a
// named system colour 0xFF0000nn that is resolved from the desktop palette
// when drawn.

#include <QColor>
#include <QPalette>
#include <cstdint>

class QWidget;

namespace platform {

using TColor = std::uint32_t;

namespace clr {
constexpr TColor ScrollBar = 0xFF000000;
constexpr TColor Highlight = 0xFF00000D;
constexpr TColor HighlightText = 0xFF00000E;
constexpr TColor BtnFace = 0xFF00000F;
constexpr TColor GrayText = 0xFF000011;
constexpr TColor Black = 0x00000000;
constexpr TColor White = 0x00FFFFFF;
constexpr TColor Red = 0x000000FF;
constexpr TColor Lime = 0x0000FF00;
constexpr TColor Green = 0x00008000;
constexpr TColor Blue = 0x00FF0000;
constexpr TColor Fuchsia = 0x00FF00FF;
} // namespace clr

constexpr bool isSystemColour(TColor colour)
{
    return (colour & 0xFF000000u) == 0xFF000000u;
}

// The colour to draw with, system colours taken from the application palette
// as it is now. Widgets that draw with it repaint whenever that palette
// changes, so a system colour on screen is always the desktop's current one.
QColor toQColor(TColor colour);

// Gives one role of a widget's palette a colour. A system colour is looked
// up again each time the desktop palette changes.
void setPaletteColour(QWidget *widget, QPalette::ColorRole role, TColor colour);

} // namespace platform
