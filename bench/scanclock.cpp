// How closely the scan clock keeps its nominal pace on a real event loop.
//
// Times a whole-computer scan and a folder scan, each started from idle,
// against their nominal 5360 ms and 8360 ms. What an idle program costs is
// the "idle" section's.

#include "bench.h"

#include "platform/files.h"
#include "windows/logwindow.h"
#include "app/application.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Wall time from the command to its completion step (the finish line in
// the scan log), or -1 when it did not complete in time.
qint64 timeScan(const std::function<void()> &command)
{
    const int before = LogF->SLOG->entryCount();
    QElapsedTimer wall;
    wall.start();
    command();
    // The command writes its start line; the completion writes three more.
    const bool completed =
        bench::spinUntil([&] { return LogF->SLOG->entryCount() >= before + 4 && !Form1->Timer1->enabled(); }, 30000);
    return completed ? wall.elapsed() : -1;
}

void scanClock()
{
    bench::Environment env;
    if (!env.valid())
        return bench::fail("cannot make a temporary folder");
    QDir().mkpath(env.path(QStringLiteral("drive_c/Data")));

    OrvexApplication orvex;
    orvex.show();
    bench::spin(500); // let start-up settle

    const qint64 computer = timeScan([] { Form1->myComp1->click(); });
    bench::spin(300);

    Form1->Directory1->setText(platform::windowsPathOf(env.path(QStringLiteral("drive_c/Data"))));
    bench::spin(100); // the refresh step enables the folder page's button
    const qint64 folder = timeScan([] { Form1->BScan2->click(); });
    bench::spin(300);

    if (computer < 0 || folder < 0)
        bench::fail("a scan did not complete");
    // The refresh step alone, idle, without the event loop around it.
    constexpr int Runs = 100000;
    const double refresh0 = bench::processCpuSeconds();
    for (int i = 0; i < Runs; ++i)
        Form1->OTPTimer(nullptr);
    const double refreshMicros = (bench::processCpuSeconds() - refresh0) / Runs * 1e6;

    const double computerRatio = double(computer) / 5360.0;
    const double folderRatio = double(folder) / 8360.0;
    std::printf("whole-computer scan: %lld ms, folder scan: %lld ms\n", static_cast<long long>(computer),
                static_cast<long long>(folder));
    bench::report("whole-computer scan / 5360 ms", computerRatio, "0.98..1.03",
                  computerRatio >= 0.98 && computerRatio <= 1.03);
    bench::report("folder scan / 8360 ms", folderRatio, "0.98..1.03", folderRatio >= 0.98 && folderRatio <= 1.03);
    std::printf("for reference: one idle refresh step costs %.2f us of CPU\n", refreshMicros);
    orvex.shutdown();
}

const bench::Section section("scanclock", scanClock);

} // namespace
