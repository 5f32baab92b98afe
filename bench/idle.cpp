// What an idle Orvex costs: no scan, the monitor off, no input. Over ten
// seconds of real time, shown and then hidden in the tray, the process's
// context switches count its wake-ups, and its CPU time its share of a core.

#include "bench.h"

#include "platform/timers.h"
#include "platform/services.h"
#include "app/application.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

struct Idle {
    double wakeUpsPerSecond;
    double cpuShare;
    double queueWakeUpsPerSecond;
    double systemShare; // of cpuShare, the part spent in the kernel
};

double systemCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

Idle measureIdle(int ms)
{
    QElapsedTimer wall;
    wall.start();
    const long switches0 = bench::contextSwitches();
    const double cpu0 = bench::processCpuSeconds();
    const double system0 = systemCpuSeconds();
    const qint64 queue0 = platform::timers().wakeUps();
    bench::spin(ms);
    const double seconds = double(wall.elapsed()) / 1e3;
    // The timer that ends the measurement wakes the process once; that
    // wake-up is the benchmark's, not the program's.
    const long switches = bench::contextSwitches() - switches0 - 1;
    return {double(switches) / seconds, (bench::processCpuSeconds() - cpu0) / seconds,
            double(platform::timers().wakeUps() - queue0) / seconds, (systemCpuSeconds() - system0) / seconds};
}

void idle()
{
    bench::Environment env;
    if (!env.valid())
        return bench::fail("cannot make a temporary folder");
    // Hidden means hidden in the notification area, as on a desktop.
    platform::services().trayAvailable = [] { return true; };

    OrvexApplication orvex;
    orvex.show();
    bench::spin(1000); // let start-up settle
    const Idle shown = measureIdle(10000);

    Form1->Tray1->trigger();
    bench::spin(1000);
    const Idle hidden = measureIdle(10000);

    std::printf("for reference: the timer queue woke %.2f times a second shown, %.2f hidden\n",
                shown.queueWakeUpsPerSecond, hidden.queueWakeUpsPerSecond);
    std::printf("for reference: of the CPU while shown, %.4f of a core was spent in the kernel\n", shown.systemShare);
    bench::report("idle, shown: wake-ups per second", shown.wakeUpsPerSecond, "<= 5", shown.wakeUpsPerSecond <= 5);
    bench::report("idle, shown: CPU, share of one core", shown.cpuShare, "for reference", true);
    bench::report("idle, hidden: wake-ups per second", hidden.wakeUpsPerSecond, "<= 1", hidden.wakeUpsPerSecond <= 1);
    bench::report("idle, hidden: CPU, share of one core", hidden.cpuShare, "for reference", true);
    Form1->N17->trigger(); // shown again, so that later sections start as the program does
    orvex.shutdown();
}

const bench::Section section("idle", idle);

} // namespace
