#include "platform/services.h"

#include "platform/files.h"
#include "platform/timers.h"

#include <QDir>

namespace platform {

Services &services()
{
    static Services s;
    return s;
}

TimerQueue &timers()
{
    Q_ASSERT(services().timers);
    return *services().timers;
}

Dialogs &dialogs()
{
    Q_ASSERT(services().dialogs);
    return *services().dialogs;
}

void noteEvent()
{
    if (TimerQueue *queue = services().timers)
        queue->noteEvent();
}

void noteChange()
{
    if (TimerQueue *queue = services().timers)
        queue->noteChange();
}

QString defaultDriveMap()
{
    // Taken once at start, and made absolute then: a dialog that moves the
    // current folder later must not take the drives with it.
    QString prefix = hostText(qgetenv("WINEPREFIX"));
    if (prefix.isEmpty())
        prefix = hostText(qgetenv("HOME")) + QStringLiteral("/.wine");
    if (!prefix.startsWith(QLatin1Char('/')))
        prefix = currentFolder() + prefix;
    return QDir::cleanPath(prefix + QStringLiteral("/dosdevices"));
}

} // namespace platform
