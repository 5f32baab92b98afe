#include "app/application.h"

#include "platform/designedfaces.h"
#include "platform/colors.h"
#include "platform/endrequests.h"
#include "platform/files.h"
#include "platform/handlers.h"
#include "app/binding.h"
#include "monitor/monitor.h"
#include "reporting/reports.h"
#include "scanning/scanclock.h"
#include "settings/settings.h"
#include "shell/tray.h"
#include "treatment/treatments.h"
#include "shell/appevents.h"
#include "windows/aboutwindow.h"
#include "windows/globals.h"
#include "windows/logwindow.h"
#include "windows/mainwindow.h"
#include "windows/optionswindow.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

const QString ApplicationTitle = QStringLiteral("Orvex");

OrvexApplication::OrvexApplication()
{
    Q_INIT_RESOURCE(orvex);
    QApplication::setApplicationName(ApplicationTitle);
    // The main window's close ends the run, not the last visible window: the
    // window may be hidden in the notification area.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::substituteDesignedFaces();
    // One look on every desktop; the windows' own colours go on top.
    QApplication::setStyle(new OrvexStyle);
    platform::keepOwnPalette();
    static AppEvents *appEvents = nullptr; // AppEvents1, one for the process
    if (!appEvents) {
        appEvents = new AppEvents(qApp);
        qApp->installEventFilter(appEvents);
    }

    // A logout, `kill` or a closed terminal leaves the way "Выход" does, from
    // whatever state the window is in, so the log and the state get written:
    // from the first start's boxes on, which come before the main window.
    m_starting = true;
    m_endRequests = std::make_unique<platform::EndRequests>([this] { onEndRequest(); });
    createWindows();
    m_starting = false;
    m_running = true;
}

void OrvexApplication::createWindows()
{
    using platform::runHandler;
    EndOfRunBegun = false;
    // Each window's controls reach their handlers before its creation step
    // restores any of them, and the subsystems' own state that the handlers
    // forward to is made with the window, before them.
    Form1 = new TForm1;
    shell::attach(*Form1);
    monitor::attach(*Form1);
    scanning::attach(*Form1);
    treatment::attach(*Form1);
    bindHandlers(Form1);
    runHandler(Form1, [] { Form1->FormCreate(Form1); });
    Options = new TOptions;
    settings::attach(*Options, *Form1);
    bindHandlers(Options);
    runHandler(Options, [] { Options->FormCreate(Options); });
    AboutProg = new TAboutProg;
    bindHandlers(AboutProg);
    LogF = new TLogF;
    reporting::attach(*LogF);
    bindHandlers(LogF);
    // The report file goes where Logs was made at start-up, whatever folder a
    // dialog leaves current later.
    reporting::of(*LogF).setLogsBase(platform::currentFolderPath());
}

void OrvexApplication::onEndRequest()
{
    if (!m_starting) {
        if (Form1)
            Form1->Exit1Click(Form1);
        return;
    }
    // A start-up box is open: every loop running now ends, and every one
    // begun before the message loop ends at once, so the box closes, the
    // boxes still to come do not wait, and every window's creation step
    // still reads what it reads. The run then ends before it is shown.
    m_endedAtStart = true;
    QCoreApplication::exit(0);
}

OrvexApplication::~OrvexApplication()
{
    shutdown();
}

void OrvexApplication::show()
{
    Form1->show();
}

int OrvexApplication::exec()
{
    if (m_endedAtStart) {
        // "Выход" as the message loop's first event: the loop ends as after
        // any other, and the end of run's boxes wait for their OK.
        QTimer::singleShot(0, Form1, [] { Form1->Exit1Click(Form1); });
    } else {
        show();
    }
    return QApplication::exec();
}

void OrvexApplication::shutdown()
{
    if (!m_running)
        return;
    m_running = false;
    // Once the end of run has begun, a further request ends the process the
    // system's way, as a second Ctrl+C does.
    m_endRequests.reset();
    // A scan in progress stops with the program: its clock and pollers end
    // here, before any box of the end of run can let them tick.
    EndOfRunBegun = true;
    Form1->Timer1->setEnabled(false);
    Form1->TimerC->setEnabled(false);
    Form1->ScanFolderTimer->setEnabled(false);
    using platform::runHandler;
    runHandler(nullptr, [] { LogF->FormDestroy(LogF); });
    delete LogF;
    LogF = nullptr;
    delete AboutProg;
    AboutProg = nullptr;
    runHandler(nullptr, [] { Options->FormDestroy(Options); });
    delete Options;
    Options = nullptr;
    runHandler(nullptr, [] { Form1->FormDestroy(Form1); });
    delete Form1;
    Form1 = nullptr;
}
