#include "platform/colors.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace platform {

QColor toQColor(TColor colour)
{
    if (isSystemColour(colour)) {
        const QPalette pal = QApplication::palette();
        QColor c;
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
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

namespace {

// Watches the application for desktop palette changes. Widgets inherit the
// palette, but ours draw from TColor values and a role set to a system
// colour was fixed when it was set: both are brought up to date here.
class DesktopPalette : public QObject {
public:
    static DesktopPalette &instance()
    {
        static auto *watcher = new DesktopPalette;
        return *watcher;
    }

    void keep(QWidget *widget, QPalette::ColorRole role, TColor colour)
    {
        ensureWatching();
        QHash<int, TColor> &roles = m_kept[widget];
        if (isSystemColour(colour))
            roles.insert(role, colour);
        else
            roles.remove(role);
        if (roles.isEmpty())
            m_kept.remove(widget);
        else
            QObject::connect(widget, &QObject::destroyed, this, &DesktopPalette::forget, Qt::UniqueConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            refresh();
        return false;
    }

private:
    void ensureWatching()
    {
        if (m_app == qApp || !qApp)
            return;
        m_app = qApp;
        qApp->installEventFilter(this);
    }

    void forget(QObject *widget) { m_kept.remove(static_cast<QWidget *>(widget)); }

    void refresh()
    {
        for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it) {
            QWidget *widget = it.key();
            QPalette pal = widget->palette();
            for (auto role = it.value().cbegin(); role != it.value().cend(); ++role)
                pal.setColor(QPalette::ColorRole(role.key()), toQColor(role.value()));
            widget->setPalette(pal);
        }
        // Every widget that draws a system colour itself, menus included.
        const QWidgetList all = QApplication::allWidgets();
        for (QWidget *w : all)
            w->update();
    }

    QPointer<QCoreApplication> m_app;
    QHash<QWidget *, QHash<int, TColor>> m_kept;
};

} // namespace

void setPaletteColour(QWidget *widget, QPalette::ColorRole role, TColor colour)
{
    QPalette pal = widget->palette();
    pal.setColor(role, toQColor(colour));
    widget->setPalette(pal);
    DesktopPalette::instance().keep(widget, role, colour);
}

} // namespace platform
