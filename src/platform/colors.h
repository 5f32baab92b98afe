#pragma once
// Colour values as the program states them: 0x00BBGGRR for RGB colours, or a
// named system colour 0xFF0000nn that is resolved from the program's own
// palette when drawn.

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

// The light palette every window is drawn with, whatever the desktop's
// theme: the program's own colours (light blue panels, black and white
// texts) are set against it, and under a dark desktop palette they would
// stand on dark controls or carry near-white texts.
const QPalette &ownPalette();

// Makes ownPalette the application's, and keeps it so when the desktop
// changes its theme or puts a palette of its own on the application.
void keepOwnPalette();

// The colour to draw with, system colours taken from ownPalette.
QColor toQColor(TColor colour);

// Gives one role of a widget's palette a colour.
void setPaletteColour(QWidget *widget, QPalette::ColorRole role, TColor colour);

} // namespace platform
