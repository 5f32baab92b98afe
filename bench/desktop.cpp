// Orvex as a user's desktop runs it: the installed program, unchanged, on an
// X server of its own (Xvfb) with a notification area (trayer) and a session
// bus, beside plain Qt programs (bench/bare) measured in the same seconds, so
// that the figures are ratios that a loaded machine does not decide: a bare
// window doing the same visible work for the processor-time figures, and a
// program the size of Orvex's main window for start-up. Each round measures
// both programs over the same stretch, the order alternating from round to
// round; the medians of the per-round ratios decide, and are printed with
// their spread (lowest and highest) and the load average at the time.
//
// Every program gets the same environment, that of a user's session with a
// home folder under a temporary folder: the Wine prefix ~/.wine (c: and d:,
// C:\windows with 300 files, C:\windows\system32 with 3,000) and Orvex's
// state files as its own earlier runs left them. All are watched by the
// same preloaded library (bench/bare/preload.cpp), which also acts on
// Orvex's window as a user would.

#include "bench.h"
#include "xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench::xsession;

constexpr int Rounds = 9;
constexpr int RoundMs = 3000;

// The system's load average over 1, 5 and 15 minutes, as it stands now.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("load average unknown");
    const QList<QByteArray> fields = file.readAll().split(' ');
    return QStringLiteral("load average %1").arg(QString::fromLatin1(fields.mid(0, 3).join(' ')));
}

struct Spread {
    double median, low, high;
};

Spread spreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// What is printed beside a ratio: its rounds' spread and the load then.
QString roundsNote(const Spread &ratio)
{
    return QStringLiteral("per round %1..%2, %3")
        .arg(ratio.low, 0, 'f', 3)
        .arg(ratio.high, 0, 'f', 3)
        .arg(loadAverage());
}

// Rounds of both programs' processor time over the same seconds: the
// per-round ratios, and each program's share of a core (medians).
struct SideBySide {
    std::vector<double> ratios;
    Spread orvexShare{}, bareShare{};
};

std::vector<std::pair<double, double>> rounds(Child &orvex, Child &bare)
{
    std::vector<std::pair<double, double>> shares;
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
            return {};
        const double o = (round % 2 ? b1 - b0 : a1 - a0) / seconds;
        const double b = (round % 2 ? a1 - a0 : b1 - b0) / seconds;
        shares.emplace_back(o, b);
    }
    return shares;
}

// Orvex with the named action triggered once its window is up, beside the
// bare program with the given arguments.
std::optional<SideBySide> sideBySide(const Session &session, const QString &trigger, const QStringList &bareArgs,
                                     int windows)
{
    const QProcessEnvironment env = session.environment(trigger);
    Child orvex(session.program(), {}, env, session.home());
    Child bare(QStringLiteral(ORVEX_BARE_PATH), bareArgs, env, session.home());
    const bool acted =
        trigger.isEmpty() || orvex.await("acted").value_or(QList<QByteArray>{}).value(0) == trigger.toUtf8();
    if (!acted || !settled(orvex, windows, "1") || !settled(bare, windows, "none"))
        return std::nullopt;
    const std::vector<std::pair<double, double>> shares = rounds(orvex, bare);
    if (shares.empty())
        return std::nullopt;
    SideBySide out;
    std::vector<double> orvexShares, bareShares;
    for (const auto &[o, b] : shares) {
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
    std::printf("for reference: %s: Orvex %.5f of a core (%.5f..%.5f), bare %.5f (%.5f..%.5f)\n", what,
                measured->orvexShare.median, measured->orvexShare.low, measured->orvexShare.high,
                measured->bareShare.median, measured->bareShare.low, measured->bareShare.high);
    bench::report(what, r.median, aimText, r.median <= aim, roundsNote(r));
}

// One start of a program alone: exec to the first expose of its main
// window, in seconds, and the peak memory then, in KiB.
std::optional<std::pair<double, double>> startOnce(const Session &session, const QString &program)
{
    Child child(program, {}, session.environment({}), session.home());
    const QList<QByteArray> mapped = child.await("mapped").value_or(QList<QByteArray>());
    if (mapped.size() < 2 || !child.boxes().isEmpty())
        return std::nullopt;
    return std::make_pair(mapped.at(0).toDouble() - child.startedAt(), mapped.at(1).toDouble());
}

// Per-round ratios of Orvex's start-up time and peak memory to a peer's.
struct StartRatios {
    std::vector<double> seconds, kib;
};

void reportStartUp(const char *peer, const StartRatios &ratios, bool decides)
{
    const Spread t = spreadOf(ratios.seconds), m = spreadOf(ratios.kib);
    const QByteArray time = "start-up / " + QByteArray(peer), memory = "peak memory / " + QByteArray(peer);
    const char *aim = decides ? "<= 1.05" : "for reference";
    bench::report(time.constData(), t.median, aim, !decides || t.median <= 1.05, roundsNote(t));
    bench::report(memory.constData(), m.median, aim, !decides || m.median <= 1.05, roundsNote(m));
}

// Start-up, each program started alone: nine rounds of Orvex, the
// like-sized program and the bare window, Orvex first in one round and last
// in the next, so that each of its pairs alternates.
void startUp(const Session &session)
{
    const QString programs[3] = {session.program(), QStringLiteral(ORVEX_LIKESIZED_PATH),
                                 QStringLiteral(ORVEX_BARE_PATH)};
    // Per program (Orvex, like-sized, bare): seconds and KiB of each start.
    std::vector<double> seconds[3], kib[3];
    for (int round = 0; round < Rounds; ++round)
        for (int i = 0; i < 3; ++i) {
            const int which = round % 2 ? 2 - i : i;
            const auto measured = startOnce(session, programs[which]);
            if (!measured)
                return bench::fail("start-up: a program did not map its window");
            seconds[which].push_back(measured->first);
            kib[which].push_back(measured->second);
        }
    StartRatios peers[2];
    for (int peer = 0; peer < 2; ++peer)
        for (int round = 0; round < Rounds; ++round) {
            peers[peer].seconds.push_back(seconds[0][round] / seconds[peer + 1][round]);
            peers[peer].kib.push_back(kib[0][round] / kib[peer + 1][round]);
        }
    std::printf("for reference: start-up Orvex %.3f s, like-sized %.3f s, bare %.3f s; peak memory Orvex %.0f KiB, "
                "like-sized %.0f KiB, bare %.0f KiB (medians)\n",
                spreadOf(seconds[0]).median, spreadOf(seconds[1]).median, spreadOf(seconds[2]).median,
                spreadOf(kib[0]).median, spreadOf(kib[1]).median, spreadOf(kib[2]).median);
    reportStartUp("like-sized Qt program", peers[0], true);
    reportStartUp("bare window", peers[1], false);
}

void desktop()
{
    Session session;
    if (!session.valid())
        return bench::fail("cannot start Xvfb, trayer and dbus-daemon, or make the prefix");
    std::printf("Xvfb on display %s, %d rounds of %d ms each\n", qPrintable(session.display()), Rounds, RoundMs);
    std::fflush(stdout);
    if (!prepare(session))
        return bench::fail("desktop: the prefix's state files did not settle");

    reportRatio("idle shown / bare window", sideBySide(session, {}, {}, 1), 1.1, "<= 1.1");
    reportRatio("hidden in tray / bare hidden window",
                sideBySide(session, QStringLiteral("Tray1"), {QStringLiteral("--hidden")}, 0), 1.0, "<= 1");
    reportRatio("monitor on, level 0 / bare window with the same lamps",
                sideBySide(session, QStringLiteral("N22"), {QStringLiteral("--status-lamp")}, 1), 1.1, "<= 1.1");
    startUp(session);
}

const bench::Section section("desktop", desktop);

} // namespace
