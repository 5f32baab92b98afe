/*
 * Gives the application one fixed light palette, puts it back when the desktop changes it, and
 * turns TColor values into QColor. The palette is built once and shared: the keeper compares the
 * application's palette with it, and system colours are looked up in it, not in the desktop's. The
 * keeper watches the application's events from the first keepOwnPalette() on, so the QApplication
 * has to exist by then.
 */
#include "platform/colors.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

// The light palette the windows were drawn for, every role of every group
// given, so that nothing of a desktop's palette can fill a gap in it.
QPalette makeOwnPalette()
{
    const QColor windowText = Qt::black;
    const QColor window(239, 239, 239);
    // The factors are percentages: 239 * 1.5 passes 255, so light comes out white, while mid is
    // about 184 (239 / 1.3) and dark about 159 (239 / 1.5).
    const QColor light = window.lighter(150);
    const QColor mid = window.darker(130);
    const QColor dark = window.darker(150);
    const QColor text = Qt::black;
    const QColor base = Qt::white;
    const QColor highlight(48, 140, 198);
    const QColor disabledText(190, 190, 190);
    const QColor shadow = dark.darker(135);
    QColor placeholder = text;
    placeholder.setAlpha(128);

    // This constructor takes dark before mid.
    QPalette pal(windowText, window, light, dark, mid, text, base);
    pal.setBrush(QPalette::Midlight, mid.lighter(110));
    pal.setBrush(QPalette::Button, window);
    pal.setBrush(QPalette::Shadow, shadow);
    pal.setBrush(QPalette::HighlightedText, Qt::white);
    pal.setBrush(QPalette::PlaceholderText, placeholder);
    pal.setBrush(QPalette::Active, QPalette::Highlight, highlight);
    pal.setBrush(QPalette::Inactive, QPalette::Highlight, highlight);
    pal.setBrush(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    pal.setBrush(QPalette::Disabled, QPalette::Text, disabledText);
    pal.setBrush(QPalette::Disabled, QPalette::WindowText, disabledText);
    pal.setBrush(QPalette::Disabled, QPalette::ButtonText, disabledText);
    pal.setBrush(QPalette::Disabled, QPalette::Base, window);
    pal.setBrush(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    pal.setBrush(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    // Setting each brush to the value it already has looks idle, but it marks the role as given in
    // the palette's resolve mask. Roles left unmarked would be filled from another palette when Qt
    // merges the two.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            if (r != QPalette::NoRole)
                pal.setBrush(g, r, pal.brush(g, r));
        }
    return pal;
}

// The classes that a desktop's theme gives palettes of their own.
constexpr const char *ThemedClasses[] = {
    "QToolButton",      "QAbstractButton", "QCheckBox", "QRadioButton", "QHeaderView", "QAbstractItemView",
    "QMessageBoxLabel", "QTabBar",         "QLabel",    "QGroupBox",    "QMenu",       "QMenuBar",
    "QTextEdit",        "QTextControl",    "QLineEdit",
};

// Puts the palette back whenever the desktop changes its theme or sets its
// own palette on the application, as some desktops do on a change of
// colour scheme.
class OwnPaletteKeeper : public QObject {
public:
    static OwnPaletteKeeper &instance()
    {
        // Never deleted, so no destructor runs at exit, when the application object may be gone
        // already.
        static auto *keeper = new OwnPaletteKeeper;
        return *keeper;
    }

    void keep()
    {
        // The filter is installed once for an application object; later calls only restore the
        // palette.
        if (m_app != qApp) {
            m_app = qApp;
            qApp->installEventFilter(this);
        }
        restore();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application sees the events of other objects too, hence the check of the
        // receiver.
        const bool paletteChange = event->type() == QEvent::ApplicationPaletteChange && watched == qApp;
        if ((paletteChange || event->type() == QEvent::ThemeChange) && !m_restoring)
            restore();
        return false;
    }

private:
    void restore()
    {
        // setPalette() sends ApplicationPaletteChange before it returns, which would lead back
        // here through eventFilter(); the flag stops that recursion.
        m_restoring = true;
        const QPalette &own = ownPalette();
        // Comparing palettes looks at the brushes only, so the resolve masks are compared
        // separately. Setting nothing when both match spares the widgets a needless change.
        if (QApplication::palette() != own || QApplication::palette().resolveMask() != own.resolveMask())
            QApplication::setPalette(own);
        // A palette set for a class wins over the general one, so each of these has to be replaced
        // by name.
        for (const char *name : ThemedClasses)
            if (QApplication::palette(name) != own)
                QApplication::setPalette(own, name);
        m_restoring = false;
    }

    QObject *m_app = nullptr;
    bool m_restoring = false;
};

} // namespace

const QPalette &ownPalette()
{
    static const QPalette own = makeOwnPalette();
    return own;
}

void keepOwnPalette()
{
    OwnPaletteKeeper::instance().keep();
}

QColor toQColor(TColor colour)
{
    if (isSystemColour(colour)) {
        const QPalette &pal = ownPalette();
        QColor c;
        // For a system colour the low byte is an index, not a red value; an index without a case
        // gets the window colour.
        switch (colour & 0xFFu) {
        case 0x00:
            c = pal.color(QPalette::Button).darker(105);
            break; // scroll bar track
        case 0x0D:
            c = pal.color(QPalette::Highlight);
            break;
        case 0x0E:
            c = pal.color(QPalette::HighlightedText);
            break;
        case 0x0F:
            c = pal.color(QPalette::Button);
            break;
        case 0x11:
            c = pal.color(QPalette::Disabled, QPalette::Text);
            break;
        default:
            c = pal.color(QPalette::Window);
            break;
        }
        // Eight bits a channel, as the screen shows it.
        return QColor::fromRgb(c.rgb());
    }
    // Red is in the lowest byte: 0x00C68C30 gives red 48, green 140, blue 198.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void setPaletteColour(QWidget *widget, QPalette::ColorRole role, TColor colour)
{
    // Works on a copy, so the other roles stay; without a group named, setColor() changes the role
    // in the active, inactive and disabled groups alike.
    QPalette pal = widget->palette();
    pal.setColor(role, toQColor(colour));
    widget->setPalette(pal);
}

} // namespace platform
