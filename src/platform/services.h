#pragma once
// The service locator: the seams between the program and its desktop (time,
// timers, dialogs, the locale and the drive map) in one place. The program
// installs the real ones; the tests install a virtual clock, scripted
// dialogs and a temporary drive map. Each seam is declared in a header of
// its own (timers.h, dialogs.h, clock.h), included only where it is used.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

class Clock;
class Dialogs;
class TimerQueue;

struct Services {
    TimerQueue *timers = nullptr;
    Dialogs *dialogs = nullptr;
    Clock *clock = nullptr;
    QLocale locale;
    // Folder whose entries "c:", "d:", ... name the drives.
    QString driveMap;
    // Overrides the executable's folder (tests); empty = the real one.
    QString programFolder;
    // Whether a notification area host is running; tests may pretend.
    std::function<bool()> trayAvailable;
};

Services &services();
TimerQueue &timers();
Dialogs &dialogs();

// Something that the pollers look at may have changed: wakes them (see
// TimerQueue). Does nothing while no timer queue is installed.
void noteEvent();
// From a quiet timer's tick that changed what pollers watch.
void noteChange();

// The platform's default drive map: dosdevices in the Wine prefix, as an
// absolute path (a relative WINEPREFIX counts from the folder current now).
QString defaultDriveMap();

} // namespace platform
