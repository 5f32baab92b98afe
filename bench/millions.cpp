// Drive roots of a million names each: C:\ and D:\ with 1,000,000 files
// apiece, none a detection, under a prefix whose windows\system32 holds
// 3,000 files and windows 300. The first look-up reads each root once; after
// it no handler may keep the window waiting more than 100 ms, a settled
// scan takes at most 20 ms, and a monitor round costs at most twice what it
// costs on a usual prefix (the same without the million names). Then the
// roots keep changing: a scan after one name came or went takes at most
// 20 ms, and with the monitor on and one name changing every 2 s for 30 s
// no handler keeps the window waiting more than 100 ms and the program
// uses at most 0.02 of a core.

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
#include <QFile>
#include <QLineEdit>
#include <QTimer>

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

// Makes or removes one name in a root, taking turns between C:\ and D:\.
class NameChanges {
public:
    NameChanges(const QString &c, const QString &d) : m_roots{QFile::encodeName(c), QFile::encodeName(d)} {}
    bool next()
    {
        const int step = m_step++;
        const QByteArray path = m_roots[(step / 2) % 2] + "/changed" + QByteArray::number(step / 4) + ".dat";
        if (step % 2 == 1)
            return ::unlink(path.constData()) == 0;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

private:
    QByteArray m_roots[2];
    int m_step = 0;
};

// The longest of the scans made each after one name changed.
double longestAfterChange(NameChanges &changes, const std::function<void()> &scan, bool &changed)
{
    double longest = 0;
    for (int i = 0; i < 8; ++i) {
        changed = changes.next() && changed;
        longest = std::max(longest, ms(scan));
        Form1->StopScan->trigger();
    }
    return longest;
}

struct Changing {
    double longestWait = 0; // ms, of any tick or change
    double cpuShare = 0;
    int ticks = 0;
    int changes = 0;
    bool changed = true;
};

// The monitor on for 30 s of real time while a name changes every 2 s.
Changing monitorWhileChanging(NameChanges &changes)
{
    Changing run;
    Form1->DefenderScan->setOnTimer([&run] {
        ++run.ticks;
        run.longestWait = std::max(run.longestWait,
                                   ms([] { platform::runHandler(Form1, [] { Form1->DefenderScanTimer(nullptr); }); }));
    });
    QTimer changer;
    QObject::connect(&changer, &QTimer::timeout, [&] {
        ++run.changes;
        run.longestWait = std::max(run.longestWait, ms([&] { run.changed = changes.next() && run.changed; }));
    });
    Form1->N22->trigger(); // on, at level 0: a round every 300 ms
    bench::spin(1000);
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = bench::processCpuSeconds();
    changer.start(2000);
    bench::spin(30000);
    run.cpuShare = (bench::processCpuSeconds() - cpu0) / (double(wall.elapsed()) / 1e3);
    changer.stop();
    Form1->N22->trigger();
    return run;
}

struct AfterChanges {
    double computer = 0; // ms
    double folder = 0;   // ms
    Changing monitor;
    bool changed = true;
};

AfterChanges measureAfterChanges(const QString &c, const QString &d)
{
    NameChanges changes(c, d);
    AfterChanges after;
    after.computer = longestAfterChange(
        changes, [] { Form1->myComp1->click(); }, after.changed);
    Form1->Directory1->setText(QStringLiteral("C:\\"));
    after.folder = longestAfterChange(
        changes, [] { Form1->StartScanning1->trigger(); }, after.changed);
    Form1->Directory1->clear();
    after.monitor = monitorWhileChanging(changes);
    return after;
}

void reportAfterChanges(const AfterChanges &after)
{
    const Changing &changing = after.monitor;
    if (!after.changed || !changing.changed)
        return bench::fail("cannot change a name in the big folders");
    std::printf("for reference: %d monitor ticks (about 100 expected) and %d changes in the 30 s\n", changing.ticks,
                changing.changes);
    if (changing.ticks < 90 || changing.changes < 13)
        bench::fail("the monitor or the changes did not keep their pace");
    bench::report("after one name changed: computer scan (ms)", after.computer, "<= 20", after.computer <= 20);
    bench::report("after one name changed: folder scan (ms)", after.folder, "<= 20", after.folder <= 20);
    bench::report("monitor with one name changing: longest wait (ms)", changing.longestWait, "<= 100",
                  changing.longestWait <= 100);
    bench::report("monitor with one name changing: CPU, share of one core", changing.cpuShare, "<= 0.02",
                  changing.cpuShare <= 0.02);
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

    const AfterChanges after = measureAfterChanges(c, d);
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
    reportAfterChanges(after);
}

const bench::Section section("millions", millions);

} // namespace
