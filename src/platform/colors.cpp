#include "platform/colors.h"

#include <QApplication>
#include <QPalette>

namespace platform {

QColor toQColor(TColor colour)
{
    if ((colour & 0xFF000000u) == 0xFF000000u) {
        const QPalette pal = QApplication::palette();
        switch (colour & 0xFFu) {
        case 0x00: return pal.color(QPalette::Button).darker(105); // scroll bar track
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x0F: return pal.color(QPalette::Button);
        case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

} // namespace platform
