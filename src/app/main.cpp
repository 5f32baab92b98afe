// AntiVOrvex: the program.

#include "platform/commandline.h"
#include "platform/endrequests.h"
#include "platform/installation.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/services.h"
#include "platform/timers.h"
#include "platform/widgets/application.h"
#include "app/application.h"

#ifndef ORVEX_APP_ID
#define ORVEX_APP_ID "org.orvex.orvex"
#endif

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    platform::CommandLine commandLine(argc, argv);
    platform::chooseRepaintTransport();
    QApplication qapp(commandLine.argc(), commandLine.argv());
    // Qt has taken its own options; what is left is ours to answer.
    if (const std::optional<int> status = commandLine.answer())
        return *status;
    // Lets the desktop match the window to the menu entry that started it.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVEX_APP_ID));
    // The program speaks Russian whatever the desktop's language, so Qt's own
    // texts (an edit's context menu, the file dialogs' buttons) should too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    platform::TimerQueue queue(platform::TimerQueue::Mode::Real);
    platform::DesktopDialogs dialogs;
    platform::SystemClock clock;
    platform::Services &services = platform::services();
    services.timers = &queue;
    services.dialogs = &dialogs;
    services.clock = &clock;
    services.locale = QLocale::system();
    services.driveMap = platform::defaultDriveMap();
    try {
        platform::settleFolders();
    } catch (const platform::Error &e) {
        // Without its own folder an installed program would scatter its
        // files over the home folder: better not to start. Asked to end
        // meanwhile, it does not wait for the box's OK.
        const platform::EndRequests endRequests([] { QCoreApplication::exit(1); });
        dialogs.showError(nullptr, e.message());
        return 1;
    }
    // Its current folder is where its Data, Logs and Viruses folders live:
    // a dialog must not move it, nor open in that hidden folder.
    if (platform::runsInstalled())
        dialogs.keepCurrentFolder(QDir::homePath());

    OrvexApplication app;
    return app.exec();
}
