// What folders with many entries cost the probes.
//
// The whole-computer scan's nineteen probes over drive roots of 100,000 files
// each, none of them a detection: once while both folders have only just
// changed (nothing kept from an earlier look-up may be used) and once more
// after they have settled. Then the resident monitor's eighteen look-ups over
// a prefix whose windows\system32 holds 3,000 files and windows 300, stored in
// lower case as an installed prefix keeps them, none of the names there: CPU
// time per round of the monitor.

#include "bench.h"

#include "platform/files.h"
#include "windows/patterns.h"
#include "app/application.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Changes a folder now, so that no listing of it read before counts.
void touch(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder) + "/.touch";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0)
        ::close(fd);
    ::unlink(path.constData());
}

double clickMs(TForm1 &form)
{
    QElapsedTimer wall;
    wall.start();
    form.myComp1->click();
    return double(wall.nsecsElapsed()) / 1e6;
}

void computerScan()
{
    bench::Environment env;
    if (!env.valid())
        return bench::fail("cannot make a temporary folder");
    const QString c = env.path(QStringLiteral("drive_c")), d = env.path(QStringLiteral("drive_d"));
    if (!bench::fillFolder(c, 100000, "file%06d.dat") || !bench::fillFolder(d, 100000, "DOC%06d.TXT"))
        return bench::fail("cannot make the big folders");

    OrvexApplication orvex;
    orvex.show();
    bench::spin(200);

    touch(c);
    touch(d);
    const double fresh = clickMs(*Form1);
    Form1->StopScan->trigger();
    bench::settleFolder(c);
    bench::settleFolder(d);
    clickMs(*Form1); // reads the settled folders once
    const double settled = clickMs(*Form1);
    Form1->StopScan->trigger();
    const int found = Form1->Viruses1->count();
    orvex.shutdown();

    if (found != 0)
        return bench::fail("the big folders gave detections");
    bench::report("computer scan, 2 x 100,000, just changed (ms)", fresh, "< 150", fresh < 150);
    bench::report("computer scan, 2 x 100,000, settled (ms)", settled, "< 150", settled < 150);
}

void monitorRounds()
{
    bench::Environment env;
    if (!env.valid())
        return bench::fail("cannot make a temporary folder");
    const QString windows = env.path(QStringLiteral("drive_c/windows"));
    if (!bench::fillFolder(windows + QStringLiteral("/system32"), 3000, "lib%04d.dll") ||
        !bench::fillFolder(windows, 300, "app%03d.exe"))
        return bench::fail("cannot make the prefix");
    for (const QString &folder : {windows + QStringLiteral("/system32"), windows, env.path(QStringLiteral("drive_c")),
                                  env.path(QStringLiteral("drive_d")), env.path(QStringLiteral("cwd"))})
        bench::settleFolder(folder);

    // The monitor's round with an empty folder text: its folder row is the
    // bare name, looked up in the current folder.
    QStringList patterns;
    for (const scanning::PatternRow &row : scanning::MonitorPatterns)
        patterns << row.text.toString();
    const auto round = [&] {
        // As a tick runs them: in one look-up scope.
        const platform::LookupScope scope;
        int found = 0;
        for (const QString &pattern : patterns) {
            platform::TSearchRec rec;
            for (int r = platform::FindFirst(pattern, 0, rec); r == 0; r = platform::FindNext(rec))
                ++found;
            platform::FindClose(rec);
        }
        return found;
    };
    if (round() != 0)
        return bench::fail("the prefix gave detections");
    constexpr int Rounds = 2000;
    const double cpu0 = bench::processCpuSeconds();
    for (int i = 0; i < Rounds; ++i)
        round();
    const double perRound = (bench::processCpuSeconds() - cpu0) / Rounds * 1e3;
    bench::report("monitor round, 18 look-ups (ms CPU)", perRound, "< 0.75", perRound < 0.75);
    std::printf("for reference: that is %.4f%% of one core at one round per 300 ms\n", perRound / 300.0 * 100.0);
}

void bigFolders()
{
    computerScan();
    monitorRounds();
}

const bench::Section section("bigfolders", bigFolders);

} // namespace
