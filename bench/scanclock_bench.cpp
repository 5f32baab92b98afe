// How closely the scan clock keeps its nominal pace on a real event loop, and
// what the always-running refresh step costs an idle program.
//
// Runs the whole program on the offscreen platform with real timers and the
// system clock, on a temporary drive map, with message boxes swallowed. It
// times a whole-computer scan and a folder scan, each started from idle,
// against their nominal 5360 ms and 8360 ms, then the process CPU time per
// second of wall time over five idle seconds with the main window shown.

#include "platform/files.h"
#include "platform/services.h"
#include "platform/timers.h"
#include "reporting/logwindow.h"
#include "shell/application.h"
#include "shell/globals.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// No boxes: a bench has no one to click "OK".
class SilentDialogs : public platform::Dialogs {
public:
    int messages = 0;
    int errors = 0;
    void showMessage(QWidget *, const QString &) override { ++messages; }
    void showError(QWidget *, const QString &text) override
    {
        ++errors;
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    }
    std::optional<QString> browseFolder(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<QString> saveFile(QWidget *, const platform::SaveFileRequest &) override { return std::nullopt; }
    void showModal(QDialog *) override {}
};

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the condition holds (checked every millisecond)
// or the time limit passes; returns whether it held.
bool spinUntil(const std::function<bool()> &done, int limitMs)
{
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(1);
    limit.start(limitMs);
    loop.exec();
    return done();
}

// Wall time from the command to its completion step (the finish line in
// the scan log), or -1 when it did not complete in time.
qint64 timeScan(const std::function<void()> &command)
{
    const int before = LogF->SLOG->entryCount();
    QElapsedTimer wall;
    wall.start();
    command();
    // The command writes its start line; the completion writes three more.
    const bool completed = spinUntil(
        [&] { return LogF->SLOG->entryCount() >= before + 4 && !Form1->Timer1->enabled(); }, 30000);
    return completed ? wall.elapsed() : -1;
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void report(const char *what, double value, const char *aim, bool met)
{
    std::printf("%-34s %9.4f   aim %-14s %s\n", what, value, aim, met ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);

    QTemporaryDir temp;
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    QDir root(temp.path());
    for (const char *folder : {"dosdevices", "drive_c/Data", "drive_d", "app", "cwd"})
        root.mkpath(QString::fromLatin1(folder));
    QFile::link(root.filePath(QStringLiteral("drive_c")), root.filePath(QStringLiteral("dosdevices/c:")));
    QFile::link(root.filePath(QStringLiteral("drive_d")), root.filePath(QStringLiteral("dosdevices/d:")));
    const QString previousCwd = QDir::currentPath();
    QDir::setCurrent(root.filePath(QStringLiteral("cwd")));

    platform::TimerQueue queue(platform::TimerQueue::Mode::Real);
    platform::SystemClock clock;
    SilentDialogs dialogs;
    platform::Services &s = platform::services();
    s.timers = &queue;
    s.dialogs = &dialogs;
    s.clock = &clock;
    s.locale = QLocale(QLocale::Russian, QLocale::Russia);
    s.driveMap = root.filePath(QStringLiteral("dosdevices"));
    s.programFolder = root.filePath(QStringLiteral("app"));
    s.trayAvailable = [] { return false; };

    int status = 0;
    {
        OrvexApplication orvex;
        orvex.show();
        spin(500); // let start-up settle

        const qint64 computer = timeScan([] { Form1->myComp1->click(); });
        spin(300);

        Form1->Directory1->setText(platform::windowsPathOf(root.filePath(QStringLiteral("drive_c/Data"))));
        spin(100); // the refresh step enables the folder page's button
        const qint64 folder = timeScan([] { Form1->BScan2->click(); });
        spin(300);

        QElapsedTimer idleWall;
        idleWall.start();
        const double cpu0 = processCpuSeconds();
        spin(5000);
        const double cpu = processCpuSeconds() - cpu0;
        const double wall = double(idleWall.elapsed()) / 1e3;

        if (computer < 0 || folder < 0) {
            std::fprintf(stderr, "a scan did not complete (computer %lld ms, folder %lld ms)\n",
                         static_cast<long long>(computer), static_cast<long long>(folder));
            status = 1;
        }
        // The refresh step alone, idle, without the event loop around it.
        constexpr int Runs = 100000;
        const double refresh0 = processCpuSeconds();
        for (int i = 0; i < Runs; ++i)
            Form1->OTPTimer(nullptr);
        const double refreshMicros = (processCpuSeconds() - refresh0) / Runs * 1e6;

        const double computerRatio = double(computer) / 5360.0;
        const double folderRatio = double(folder) / 8360.0;
        const double idle = cpu / wall;
        std::printf("whole-computer scan: %lld ms, folder scan: %lld ms, idle: %.3f s CPU in %.3f s\n",
                    static_cast<long long>(computer), static_cast<long long>(folder), cpu, wall);
        report("whole-computer scan / 5360 ms", computerRatio, "0.98..1.03",
               computerRatio >= 0.98 && computerRatio <= 1.03);
        report("folder scan / 8360 ms", folderRatio, "0.98..1.03", folderRatio >= 0.98 && folderRatio <= 1.03);
        report("idle CPU, share of one core", idle, "< 0.01", idle < 0.01);
        std::printf("for reference: one idle refresh step costs %.2f us of CPU\n", refreshMicros);
        orvex.shutdown();
    }

    {
        // For reference: what waking a hundred times a second costs this
        // machine at all, with nothing done on each wake.
        QTimer bare;
        bare.setTimerType(Qt::PreciseTimer);
        QObject::connect(&bare, &QTimer::timeout, [] {});
        bare.start(10);
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        spin(3000);
        const double floor = (processCpuSeconds() - cpu0) / (double(wall.elapsed()) / 1e3);
        std::printf("for reference: an empty 10 ms timer alone costs %.4f of one core here\n", floor);
    }

    QDir::setCurrent(previousCwd);
    s.timers = nullptr;
    s.dialogs = nullptr;
    s.clock = nullptr;
    return status;
}
