/*
 * Runs named benchmark sections and turns their results into the exit status. Each Section object
 * enters its function in a shared map, which main walks, running the chosen ones. Results go
 * through report and fail, which print a line and raise one shared flag that main reads last.
 * Environment gives measured code a temporary folder tree and its own platform services for as
 * long as it lives; the other helpers fill folders, turn the event loop for a while and read the
 * process's counters.
 */
#include "bench.h"

#include "platform/timers.h"
#include "platform/clock.h"
#include "platform/services.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <ctime>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace {
// Once set it stays set, so a single miss in one section makes the whole run return 1.
bool g_missed = false;

// The map lives inside the function so that it is built on first use: a Section constructed during
// static initialisation finds it ready, whichever source file it is in.
std::map<std::string, std::function<void()>> &sections()
{
    static std::map<std::string, std::function<void()>> all;
    return all;
}
} // namespace

void SilentDialogs::showError(QWidget *, const QString &text)
{
    ++errors;
    std::fprintf(stderr, "error box: %s\n", qPrintable(text));
}

struct Environment::Installed {
    platform::TimerQueue queue{platform::TimerQueue::Mode::Real};
    platform::SystemClock clock;
};

Environment::Environment()
{
    // m_installed stays null here, which tells the destructor that there is nothing to undo.
    if (!m_temp.isValid())
        return;
    QDir root(m_temp.path());
    // "app/Data" as an earlier run from the program folder leaves it, so that
    // the end of run can write its state files there.
    for (const char *folder : {"dosdevices", "drive_c", "drive_d", "app/Data", "cwd"})
        root.mkpath(QString::fromLatin1(folder));
    QFile::link(root.filePath(QStringLiteral("drive_c")), root.filePath(QStringLiteral("dosdevices/c:")));
    QFile::link(root.filePath(QStringLiteral("drive_d")), root.filePath(QStringLiteral("dosdevices/d:")));
    m_previousCwd = QDir::currentPath();
    QDir::setCurrent(root.filePath(QStringLiteral("cwd")));

    m_installed = std::make_unique<Installed>();
    platform::Services &s = platform::services();
    s.timers = &m_installed->queue;
    s.dialogs = &dialogs;
    s.clock = &m_installed->clock;
    s.locale = QLocale(QLocale::Russian, QLocale::Russia);
    s.driveMap = root.filePath(QStringLiteral("dosdevices"));
    s.programFolder = root.filePath(QStringLiteral("app"));
    s.trayAvailable = [] { return false; };
}

Environment::~Environment()
{
    if (!m_installed)
        return;
    QDir::setCurrent(m_previousCwd);
    platform::Services &s = platform::services();
    // Cleared before reset() destroys the queue and clock they point to. They become null, not
    // their earlier values, so two Environments must not overlap.
    s.timers = nullptr;
    s.dialogs = nullptr;
    s.clock = nullptr;
    m_installed.reset();
}

QString Environment::path(const QString &relative) const
{
    return QDir(m_temp.path()).filePath(relative);
}

// The format must take one int and give names under 64 bytes: "f%03d" with a count of 3 makes f000
// to f002. Files already there keep their contents, and the first failure stops the loop, leaving
// the earlier files in place.
bool fillFolder(const QString &folder, int count, const char *format)
{
    QDir().mkpath(folder);
    const QByteArray base = QFile::encodeName(folder) + '/';
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, format, i);
        const int fd = ::open((base + name).constData(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// Sets the folder's access and modification times an hour back, so that it doesn't look freshly
// changed. Call it after filling, since adding files renews the modification time.
void settleFolder(const QString &folder)
{
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0);
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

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
    // Asked once more, so a condition met just as the limit ran out still counts; done must
    // therefore bear being called again after it has returned true.
    return done();
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long contextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    // The second field counts resident pages: 2500 pages of 4096 bytes give 10240000.
    return fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The aim is only printed; the caller compares and passes the verdict in met.
void report(const char *what, double value, const char *aim, bool met, const QString &note)
{
    std::printf("%-54s %12.4f   aim %-14s %-6s %s\n", what, value, aim, met ? "ok" : "MISSED", qPrintable(note));
    std::fflush(stdout);
    if (!met)
        g_missed = true;
}

void fail(const char *why)
{
    std::printf("%-54s %12s   %s\n", why, "-", "MISSED");
    std::fflush(stdout);
    g_missed = true;
}

bool anyMissed()
{
    return g_missed;
}

Section::Section(const char *name, std::function<void()> run)
{
    sections()[name] = std::move(run);
}

} // namespace bench

// orvex_bench [SECTION...]: runs the named sections, or all of them.
int main(int argc, char **argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin; a value already
    // set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::vector<std::string> wanted(argv + 1, argv + argc);
    // Sections run in the map's name order, whatever order the arguments have.
    for (const auto &[name, run] : bench::sections()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
            continue;
        std::printf("== %s\n", name.c_str());
        std::fflush(stdout);
        run();
    }
    if (bench::anyMissed()) {
        std::printf("at least one figure missed its aim (marked MISSED above)\n");
        return 1;
    }
    return 0;
}
