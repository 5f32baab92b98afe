// Drive roots of a million names each: C:\ and D:\ with 1,000,000 files
// apiece, none a detection, under a prefix whose windows\system32 holds
// 3,000 files and windows 300. The first look-up reads each root once; after
// it no handler may keep the window waiting more than 100 ms, a settled
// scan takes at most 20 ms, and a monitor round costs at most twice what it
// costs on a usual prefix (the same without the million names).

#include "bench.h"

#include "bare/peakmemory.h"

#include "platform/files.h"
#include "platform/handlers.h"
#include "windows/patterns.h"
#include "app/application.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Names = 1000000;

double ms(const std::function<void()> &run)
{
    QElapsedTimer wall;
    wall.start();
    run();
    return double(wall.nsecsElapsed()) / 1e6;
}

// CPU milliseconds of one monitor tick, over many, as the timer runs it.
double tickCpuMs(int ticks)
{
    const double cpu0 = bench::processCpuSeconds();
    for (int i = 0; i < ticks; ++i)
        platform::runHandler(Form1, [] { Form1->DefenderScanTimer(nullptr); });
    return (bench::processCpuSeconds() - cpu0) / ticks * 1e3;
}

void millions()
{
    bench::Environment env;
    if (!env.valid())
        return bench::fail("cannot make a temporary folder");
    const QString c = env.path(QStringLiteral("drive_c")), d = env.path(QStringLiteral("drive_d"));
    const QString windows = c + QStringLiteral("/windows");
    if (!bench::fillFolder(windows + QStringLiteral("/system32"), 3000, "lib%04d.dll") ||
        !bench::fillFolder(windows, 300, "app%03d.exe"))
        return bench::fail("cannot make the prefix");
    for (const QString &folder :
         {windows + QStringLiteral("/system32"), windows, c, d, env.path(QStringLiteral("cwd"))})
        bench::settleFolder(folder);

    OrvexApplication orvex;
    orvex.show();
    bench::spin(200);
    const double usualTick = tickCpuMs(300);

    QElapsedTimer making;
    making.start();
    if (!bench::fillFolder(c, Names, "file%07d.dat") || !bench::fillFolder(d, Names, "DOC%07d.TXT"))
        return bench::fail("cannot make the big folders");
    bench::settleFolder(c);
    bench::settleFolder(d);
    std::printf("for reference: %d names made in each root in %.1f s\n", Names, double(making.elapsed()) / 1e3);

    const long long peakBefore = peakKiB();
    const double first = ms([] { Form1->myComp1->click(); });
    Form1->StopScan->trigger();
    double longest = 0;
    std::vector<double> computer, folder;
    for (int i = 0; i < 5; ++i) {
        computer.push_back(ms([] { Form1->myComp1->click(); }));
        Form1->StopScan->trigger();
    }
    Form1->Directory1->setText(QStringLiteral("C:\\"));
    for (int i = 0; i < 5; ++i) {
        folder.push_back(ms([] { Form1->StartScanning1->trigger(); }));
        Form1->StopScan->trigger();
    }
    Form1->Directory1->clear();
    for (int i = 0; i < 100; ++i)
        longest = std::max(longest, ms([] { platform::runHandler(Form1, [] { Form1->DefenderScanTimer(nullptr); }); }));
    const double bigTick = tickCpuMs(300);
    const int found = Form1->Viruses1->count();
    const long long peakAfter = peakKiB();
    orvex.shutdown();

    std::sort(computer.begin(), computer.end());
    std::sort(folder.begin(), folder.end());
    longest = std::max({longest, computer.back(), folder.back()});
    if (found != 0)
        return bench::fail("the big folders gave detections");
    std::printf("for reference: computer scans %.2f..%.2f ms, folder scans %.2f..%.2f ms; peak memory %lld KiB "
                "before the first look-up, %lld KiB after\n",
                computer.front(), computer.back(), folder.front(), folder.back(), peakBefore, peakAfter);
    bench::report("2 x 1,000,000: first computer scan (ms)", first, "for reference", true);
    bench::report("2 x 1,000,000: longest wait after it (ms)", longest, "<= 100", longest <= 100);
    bench::report("2 x 1,000,000: settled computer scan (ms)", computer[computer.size() / 2], "<= 20",
                  computer[computer.size() / 2] <= 20);
    bench::report("2 x 1,000,000: settled folder scan (ms)", folder[folder.size() / 2], "<= 20",
                  folder[folder.size() / 2] <= 20);
    bench::report("2 x 1,000,000: monitor tick CPU / usual prefix", bigTick / usualTick, "<= 2",
                  bigTick / usualTick <= 2);
    std::printf("for reference: a monitor tick costs %.3f ms of CPU on the usual prefix, %.3f ms here\n", usualTick,
                bigTick);
}

const bench::Section section("millions", millions);

} // namespace
