#pragma once
// Colour values as the program states them: 0x00BBGGRR for RGB colours, or a
// named system colour 0xFF0000nn that is resolved from the desktop palette
// when drawn.

#include <QColor>
#include <cstdint>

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

// The colour to draw with, system colours taken from the application palette.
QColor toQColor(TColor colour);

} // namespace platform
