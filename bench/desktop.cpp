// Orvex as a desktop runs it: on an X server of its own (Xvfb), beside a
// bare Qt program (bench/bare) measured in the same seconds, so that the
// figures are ratios that a loaded machine does not decide. Each round
// reads both programs' processor time over the same stretch, the order in
// which they are read alternating from round to round; the medians of the
// per-round ratios are printed with their spread (lowest and highest).
//
// Orvex runs here as a child of this program ("--child MODE"), built as the
// program builds itself, on a temporary prefix: C:\windows with 300 files,
// C:\windows\system32 with 3,000.

#include "bench.h"

#include "bare/childprotocol.h"
#include "app/application.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Rounds = 9;
constexpr int RoundMs = 3000;

// A measured program: started, then asked for its processor time.
class Child {
public:
    Child(const QString &program, const QStringList &arguments, const QString &display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_startedAt = childprotocol::monotonicSeconds();
        m_process.start(program, arguments);
    }
    ~Child()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Waits for the line that starts with `word`; its other fields.
    std::optional<QList<QByteArray>> await(const QByteArray &word, int limitMs = 600000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < limitMs) {
            while (m_process.canReadLine()) {
                const QList<QByteArray> fields = m_process.readLine().trimmed().split(' ');
                if (fields.value(0) == word)
                    return fields.mid(1);
            }
            if (m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            m_process.waitForReadyRead(100);
        }
        return std::nullopt;
    }

    // Processor time so far, in seconds; negative when it did not answer.
    double cpu()
    {
        m_process.write("mark\n");
        m_process.waitForBytesWritten(1000);
        const std::optional<QList<QByteArray>> fields = await("mark", 10000);
        return !fields || fields->isEmpty() ? -1 : fields->at(0).toDouble() / 1e9;
    }

    double startedAt() const { return m_startedAt; }

private:
    QProcess m_process;
    double m_startedAt = 0;
};

// An X server of the benchmark's own, on a display number no other server
// holds; ready once its socket is there.
class Xvfb {
public:
    Xvfb()
    {
        for (int n = 100 + int(::getpid() % 500), tries = 0; tries < 50; ++n, ++tries) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_process.setStandardOutputFile(QProcess::nullDevice());
            m_process.setStandardErrorFile(QProcess::nullDevice());
            m_process.start(QStringLiteral("Xvfb"),
                            {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_process.waitForStarted(5000))
                return;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000 && m_process.state() == QProcess::Running && !QFile::exists(socket))
                m_process.waitForFinished(50);
            if (m_process.state() == QProcess::Running && QFile::exists(socket)) {
                m_display = QStringLiteral(":%1").arg(n);
                return;
            }
            m_process.waitForFinished(1000);
        }
    }
    ~Xvfb()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

QString barePath()
{
    return QStringLiteral(ORVEX_BARE_PATH);
}

QString selfPath()
{
    return QCoreApplication::applicationFilePath();
}

struct Spread {
    double median, low, high;
};

Spread spreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// Rounds of both programs' processor time over the same seconds: the
// per-round ratios, and each program's share of a core (medians).
struct SideBySide {
    std::vector<double> ratios;
    Spread orvexShare{}, bareShare{};
};

std::optional<SideBySide> sideBySide(const QString &display, const QStringList &orvexArgs, const QStringList &bareArgs)
{
    Child orvex(selfPath(), QStringList{QStringLiteral("--child")} + orvexArgs, display);
    Child bare(barePath(), bareArgs, display);
    if (!orvex.await("ready") || !bare.await("ready"))
        return std::nullopt;
    SideBySide out;
    std::vector<double> orvexShares, bareShares;
    for (int round = 0; round < Rounds; ++round) {
        // The first one read in a round is read first at its end as well.
        Child &first = round % 2 ? bare : orvex;
        Child &second = round % 2 ? orvex : bare;
        QElapsedTimer wall;
        wall.start();
        const double a0 = first.cpu(), b0 = second.cpu();
        bench::spin(RoundMs);
        const double a1 = first.cpu(), b1 = second.cpu();
        const double seconds = double(wall.elapsed()) / 1e3;
        if (a0 < 0 || b0 < 0 || a1 < 0 || b1 < 0)
            return std::nullopt;
        const double o = (round % 2 ? b1 - b0 : a1 - a0) / seconds;
        const double b = (round % 2 ? a1 - a0 : b1 - b0) / seconds;
        orvexShares.push_back(o);
        bareShares.push_back(b);
        out.ratios.push_back(b > 0 ? o / b : 1e9);
    }
    out.orvexShare = spreadOf(orvexShares);
    out.bareShare = spreadOf(bareShares);
    return out;
}

void reportRatio(const char *what, const std::optional<SideBySide> &measured, double aim, const char *aimText)
{
    if (!measured)
        return bench::fail(what);
    const Spread r = spreadOf(measured->ratios);
    std::printf("for reference: %s: Orvex %.5f of a core (%.5f..%.5f), bare %.5f (%.5f..%.5f); "
                "ratio per round %.3f..%.3f\n",
                what, measured->orvexShare.median, measured->orvexShare.low, measured->orvexShare.high,
                measured->bareShare.median, measured->bareShare.low, measured->bareShare.high, r.low, r.high);
    bench::report(what, r.median, aimText, r.median <= aim);
}

// Start-up: exec to the mapped main window, and the peak memory then, of
// each program started alone, alternately, five times each.
void startUp(const QString &display)
{
    std::vector<double> times, memory;
    for (int round = 0; round < 10; ++round) {
        const bool ours = round % 2 == 0;
        Child child(ours ? selfPath() : barePath(),
                    ours ? QStringList{QStringLiteral("--child"), QStringLiteral("start")} : QStringList{}, display);
        const QList<QByteArray> mapped = child.await("mapped", 30000).value_or(QList<QByteArray>());
        if (mapped.size() < 2)
            return bench::fail("start-up: a program did not map its window");
        const double seconds = mapped.at(0).toDouble() - child.startedAt();
        const double kib = mapped.at(1).toDouble();
        if (ours) {
            times.push_back(seconds);
            memory.push_back(kib);
        } else {
            times.back() /= seconds;
            memory.back() /= kib;
        }
    }
    const Spread t = spreadOf(times), m = spreadOf(memory);
    std::printf("for reference: start-up ratio per round %.3f..%.3f, peak memory ratio %.3f..%.3f\n", t.low, t.high,
                m.low, m.high);
    bench::report("desktop: start-up time / bare window", t.median, "<= 1.3", t.median <= 1.3);
    bench::report("desktop: start-up peak memory / bare window", m.median, "<= 1.2", m.median <= 1.2);
}

void desktop()
{
    const Xvfb xvfb;
    if (xvfb.display().isEmpty())
        return bench::fail("cannot start Xvfb");
    std::printf("Xvfb on display %s, %d rounds of %d ms each\n", qPrintable(xvfb.display()), Rounds, RoundMs);
    std::fflush(stdout);

    reportRatio("desktop: idle shown / bare window", sideBySide(xvfb.display(), {QStringLiteral("shown")}, {}), 1.1,
                "<= 1.1");
    reportRatio("desktop: hidden in tray / bare hidden window",
                sideBySide(xvfb.display(), {QStringLiteral("hidden")}, {QStringLiteral("--hidden")}), 1.0, "<= 1");
    reportRatio("desktop: monitor on, level 0 / bare window",
                sideBySide(xvfb.display(), {QStringLiteral("monitor")}, {}), 1.3, "<= 1.3");
    startUp(xvfb.display());
}

const bench::Section section("desktop", desktop);

} // namespace

namespace bench {

// The child side: Orvex as main() builds it, on a temporary prefix, in the
// state that the mode names: "shown", "hidden" (in the tray), "monitor" (on,
// at level 0), "start" (nothing more than shown).
int runChild(const std::string &mode)
{
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    Environment env;
    if (!env.valid())
        return 1;
    if (mode == "monitor" &&
        (!bench::fillFolder(env.path(QStringLiteral("drive_c/windows")), 300, "lib%04d.dll") ||
         !bench::fillFolder(env.path(QStringLiteral("drive_c/windows/system32")), 3000, "sys%04d.dll")))
        return 1;
    platform::services().trayAvailable = [] { return true; };
    OrvexApplication orvex;
    orvex.show();
    std::unique_ptr<childprotocol::Child> child;
    if (mode == "hidden") {
        Form1->Tray1->trigger();
        child = std::make_unique<childprotocol::Child>(nullptr, 1000);
    } else {
        if (mode == "monitor")
            Form1->N22->trigger();
        child = std::make_unique<childprotocol::Child>(Form1, mode == "start" ? 0 : 1000);
    }
    const int code = orvex.exec();
    return code;
}

} // namespace bench
