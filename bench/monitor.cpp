// The resident monitor over a real-sized prefix: C:\Windows with 300 files
// and C:\Windows\System32 with 3,000, stored in lower case as a Wine prefix
// keeps them, none of them a detected name. The processor time per second
// of wall time over 20 s of real time, with the monitor on at level 0 and
// with it off. Then a soak in virtual time: 100,000 ticks with a few
// detections present, and the resident memory after it against the memory
// after the first 1,000 ticks.

#include "bench.h"

#include "platform/handlers.h"
#include "platform/services.h"
#include "platform/timers.h"
#include "app/application.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool makeFiles(const QString &folder, const QString &stem, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("/%1%2.dll").arg(stem).arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// Counts the monitor's ticks, run as the program runs them.
void countTicks(qint64 &ticks)
{
    Form1->DefenderScan->setOnTimer([&ticks] {
        ++ticks;
        platform::runHandler(Form1, [] { Form1->DefenderScanTimer(nullptr); });
    });
}

// CPU seconds per wall second over the given real time.
double cpuShare(int ms)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = bench::processCpuSeconds();
    bench::spin(ms);
    return (bench::processCpuSeconds() - cpu0) / (double(wall.elapsed()) / 1e3);
}

void realTime()
{
    bench::Environment env;
    if (!env.valid())
        return bench::fail("cannot make a temporary folder");
    if (!makeFiles(env.path(QStringLiteral("drive_c/windows")), QStringLiteral("lib"), 300) ||
        !makeFiles(env.path(QStringLiteral("drive_c/windows/system32")), QStringLiteral("sys"), 3000))
        return bench::fail("cannot make the prefix");

    OrvexApplication orvex;
    orvex.show();
    qint64 ticks = 0;
    countTicks(ticks);
    bench::spin(1000); // let start-up settle

    const double off = cpuShare(20000);
    Form1->N22->trigger(); // on, at level 0: a round every 300 ms
    const double on = cpuShare(20000);
    const qint64 onTicks = ticks;
    Form1->N22->trigger();

    // One round alone, outside the event loop: nearly all of it is the
    // probes' look-ups in the big folders.
    constexpr int Rounds = 50;
    const double round0 = bench::processCpuSeconds();
    for (int i = 0; i < Rounds; ++i)
        Form1->DefenderScanTimer(nullptr);
    const double roundMs = (bench::processCpuSeconds() - round0) / Rounds * 1e3;

    std::printf("monitor ticks in 20 s at level 0: %lld (about 66 expected), detections listed: %d\n",
                static_cast<long long>(onTicks), Form1->Viruses1->count());
    std::printf("for reference: one monitor round costs %.2f ms of CPU\n", roundMs);
    if (onTicks < 60)
        bench::fail("the monitor did not tick at its pace");
    bench::report("monitor off: CPU, share of one core", off, "for reference", true);
    bench::report("monitor on, level 0: CPU, share of one core", on, "for reference", true);
    orvex.shutdown();
}

void soak()
{
    bench::Environment env;
    if (!env.valid())
        return bench::fail("cannot make a temporary folder");
    for (const char *name :
         {"drive_c/Copy.exe", "drive_d/Auto.exe", "drive_c/windows/xcopy.exe", "drive_c/windows/system32/temp1.exe"}) {
        QDir().mkpath(QFileInfo(env.path(QString::fromLatin1(name))).absolutePath());
        QFile file(env.path(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly))
            return bench::fail("cannot make the detections");
    }
    // Eight hours and more of monitor rounds take virtual time only.
    platform::TimerQueue queue(platform::TimerQueue::Mode::Virtual);
    platform::TimerQueue *real = platform::services().timers;
    platform::services().timers = &queue;
    qint64 rss1000 = 0, rssEnd = 0, ticks = 0;
    int listed = 0;
    {
        OrvexApplication orvex;
        orvex.show();
        countTicks(ticks);
        Form1->N22->trigger();
        const auto runTo = [&](qint64 count) {
            while (ticks < count) {
                queue.advance(300);
                // What the event loop would do between rounds.
                if (ticks % 100 == 0)
                    QCoreApplication::processEvents();
            }
            QCoreApplication::processEvents();
        };
        QElapsedTimer wall;
        wall.start();
        runTo(1000);
        rss1000 = bench::residentBytes();
        runTo(100000);
        rssEnd = bench::residentBytes();
        listed = Form1->Viruses1->count();
        std::printf("soak: %lld ticks in %.1f s, %d detections listed at the end\n", static_cast<long long>(ticks),
                    double(wall.elapsed()) / 1e3, listed);
        orvex.shutdown();
    }
    platform::services().timers = real;

    const double mib = 1024.0 * 1024.0;
    if (listed != 4)
        bench::fail("the soak's rounds did not list the four detections");
    bench::report("soak: resident MiB after 1,000 ticks", double(rss1000) / mib, "for reference", rss1000 > 0);
    bench::report("soak: resident MiB after 100,000 ticks", double(rssEnd) / mib, "within 1 of it",
                  rss1000 > 0 && rssEnd - rss1000 <= qint64(mib));
}

void monitor()
{
    realTime();
    soak();
}

const bench::Section section("monitor", monitor);

} // namespace
