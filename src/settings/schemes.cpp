// The four colour schemes of the main window. A scheme is only the colours
// its handler assigns: nothing records which one is in force, so the look is
// whatever the last handler that ran left behind. The standard scheme is the
// set of colours the main window is built with, so choosing it undoes any
// other.

#include "settings/settings.h"

#include "windows/optionswindow.h"

using platform::TaskPanelColors;
using platform::TColor;
namespace clr = platform::clr;

namespace {

struct Scheme {
    TColor imageMargin;   // main menu: the strip behind the pictures
    TColor selectionFill; // main menu: inside the selection frame
    TColor leftFrom, leftTo;
    TColor rightFrom, rightTo;
    TaskPanelColors bars; // the same for both task bars
};

// Fourteen values each; both bars take the same eight.
constexpr Scheme Standard{0x00FFA54A,
                          0x00FFBA75,
                          0x00DA9C7E,
                          0x00DE5C0E,
                          0x00ECCCBD,
                          0x00ECCCBD,
                          {.bodyBorder = 0x00F7DFD6,
                           .body = 0x00F7DFD6,
                           .checkedFrame = clr::Highlight,
                           .headerGradientEnd = 0x00F7D7C6,
                           .headerGradientStart = clr::White,
                           .separator = 0x00F7D7C6,
                           .itemFont = 0x00E75100,
                           .hotTrack = 0x00FF7C35}};

constexpr Scheme Red{clr::Red,
                     clr::Fuchsia,
                     clr::Red,
                     clr::Fuchsia,
                     clr::Red,
                     clr::Red,
                     {.bodyBorder = clr::Red,
                      .body = clr::Red,
                      .checkedFrame = clr::Fuchsia,
                      .headerGradientEnd = clr::Red,
                      .headerGradientStart = clr::White,
                      .separator = clr::Red,
                      .itemFont = clr::Black,
                      .hotTrack = clr::Black}};

constexpr TColor Grass = 0x0000CA00;
constexpr Scheme Green{clr::Green,
                       clr::Lime,
                       Grass,
                       clr::Lime,
                       Grass,
                       Grass,
                       {.bodyBorder = Grass,
                        .body = Grass,
                        .checkedFrame = clr::Lime,
                        .headerGradientEnd = Grass,
                        .headerGradientStart = clr::White,
                        .separator = Grass,
                        .itemFont = clr::Black,
                        .hotTrack = clr::Black}};

// Desktop colours, resolved at each repaint: the grey scheme follows the
// user's colour settings.
constexpr Scheme Grey{clr::ScrollBar,
                      clr::GrayText,
                      clr::ScrollBar,
                      clr::GrayText,
                      clr::ScrollBar,
                      clr::ScrollBar,
                      {.bodyBorder = clr::ScrollBar,
                       .body = clr::ScrollBar,
                       .checkedFrame = clr::GrayText,
                       .headerGradientEnd = clr::ScrollBar,
                       .headerGradientStart = clr::White,
                       .separator = clr::ScrollBar,
                       .itemFont = clr::Black,
                       .hotTrack = clr::Black}};

// Only the main menu's painter: the list popup, the tray menu, the monitor
// panel, the area strip and the light blue controls on the right pane keep
// their own colours in every scheme.
// By the order of the choices.
const Scheme &schemeOf(settings::Settings::Scheme scheme)
{
    const Scheme *const schemes[] = {&Standard, &Red, &Green, &Grey};
    return *schemes[scheme];
}

} // namespace

void settings::Settings::choose(Scheme scheme)
{
    const ::Scheme &s = schemeOf(scheme);
    m_view->paintMainMenu(s.imageMargin, s.selectionFill);
    m_view->paintHeaders(s.leftFrom, s.leftTo, s.rightFrom, s.rightTo);
    m_view->paintTaskBars(s.bars);
}

void TOptions::RadioButton1Click(QObject *)
{
    settings::of(*this).choose(settings::Settings::Standard);
}

void TOptions::RadioButton2Click(QObject *)
{
    settings::of(*this).choose(settings::Settings::Red);
}

void TOptions::RadioButton3Click(QObject *)
{
    settings::of(*this).choose(settings::Settings::Green);
}

void TOptions::RadioButton4Click(QObject *)
{
    settings::of(*this).choose(settings::Settings::Grey);
}
