// AntiVOrvex: the program.

#include "platform/services.h"
#include "platform/timers.h"
#include "shell/application.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    // These locals are lent to the services by address. They are declared before app and so
    // destroyed after it, which keeps the pointers valid for as long as app lives.
    platform::TimerQueue queue(platform::TimerQueue::Mode::Real);
    platform::DesktopDialogs dialogs;
    platform::SystemClock clock;
    platform::Services &services = platform::services();
    services.timers = &queue;
    services.dialogs = &dialogs;
    services.clock = &clock;
    services.locale = QLocale::system();
    services.driveMap = platform::defaultDriveMap();

    OrvexApplication app;
    return app.exec();
}
