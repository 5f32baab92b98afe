#pragma once
// Start-up and end of run: the title, the four windows created in order and
// destroyed in reverse order, each step's error shown while the rest go on.
// The platform services must be installed before the application is made.

#include <QString>
#include <memory>

namespace platform {
class EndRequests;
}

class OrvexApplication {
public:
    OrvexApplication();
    ~OrvexApplication();
    OrvexApplication(const OrvexApplication &) = delete;
    OrvexApplication &operator=(const OrvexApplication &) = delete;

    // Shows the main window (the tray icon is already there).
    void show();
    // Runs the message loop until the main window closes. Asked to end while
    // it started, it ends at once, as "Выход" does, without showing it.
    int exec();
    // The end of run; runs once, also from the destructor.
    void shutdown();
    bool running() const { return m_running; }

private:
    void createWindows();
    void onEndRequest();

    bool m_running = false;
    bool m_starting = false;
    bool m_endedAtStart = false; // an end request came while they were made
    // SIGTERM, SIGHUP and SIGINT end the run as "Выход" does.
    std::unique_ptr<platform::EndRequests> m_endRequests;
};

extern const QString ApplicationTitle; // "Orvex"
