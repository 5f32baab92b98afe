// Orvex as a user's desktop runs it: the installed program, unchanged, on an
// X server of its own (Xvfb) with a notification area (trayer) and a session
// bus, beside a bare Qt program (bench/bare) measured in the same seconds, so
// that the figures are ratios that a loaded machine does not decide. Each
// round reads both programs' processor time over the same stretch, the order
// in which they are read alternating from round to round; the medians of the
// per-round ratios are printed with their spread (lowest and highest).
//
// Both programs get the same environment, that of a user's session with a
// home folder under a temporary folder: the Wine prefix ~/.wine (c: and d:,
// C:\windows with 300 files, C:\windows\system32 with 3,000) and Orvex's
// state files as its own earlier runs left them. Both are watched by the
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
#include <unistd.h>
#include <vector>

namespace {

using namespace bench::xsession;

constexpr int Rounds = 9;
constexpr int RoundMs = 3000;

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
    std::printf("for reference: %s: Orvex %.5f of a core (%.5f..%.5f), bare %.5f (%.5f..%.5f); "
                "ratio per round %.3f..%.3f\n",
                what, measured->orvexShare.median, measured->orvexShare.low, measured->orvexShare.high,
                measured->bareShare.median, measured->bareShare.low, measured->bareShare.high, r.low, r.high);
    bench::report(what, r.median, aimText, r.median <= aim);
}

// Start-up: exec to the mapped main window, and the peak memory then, of
// each program started alone, alternately, five times each.
void startUp(const Session &session)
{
    // Per program (Orvex, bare): seconds and KiB of each start.
    std::vector<double> seconds[2], kib[2];
    for (int round = 0; round < 10; ++round) {
        const int which = round % 2;
        Child child(which == 0 ? session.program() : QStringLiteral(ORVEX_BARE_PATH), {}, session.environment({}),
                    session.home());
        const QList<QByteArray> mapped = child.await("mapped").value_or(QList<QByteArray>());
        if (mapped.size() < 2 || !child.boxes().isEmpty())
            return bench::fail("start-up: a program did not map its window");
        seconds[which].push_back(mapped.at(0).toDouble() - child.startedAt());
        kib[which].push_back(mapped.at(1).toDouble());
    }
    std::vector<double> times, memory;
    for (std::size_t i = 0; i < seconds[0].size(); ++i) {
        times.push_back(seconds[0][i] / seconds[1][i]);
        memory.push_back(kib[0][i] / kib[1][i]);
    }
    const Spread t = spreadOf(times), m = spreadOf(memory);
    std::printf("for reference: start-up Orvex %.3f s, bare %.3f s, peak memory Orvex %.0f KiB, bare %.0f KiB "
                "(medians); ratio per round %.3f..%.3f, peak memory ratio %.3f..%.3f\n",
                spreadOf(seconds[0]).median, spreadOf(seconds[1]).median, spreadOf(kib[0]).median,
                spreadOf(kib[1]).median, t.low, t.high, m.low, m.high);
    bench::report("desktop: start-up time / bare window", t.median, "<= 1.3", t.median <= 1.3);
    bench::report("desktop: start-up peak memory / bare window", m.median, "<= 1.2", m.median <= 1.2);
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

    reportRatio("desktop: idle shown / bare window", sideBySide(session, {}, {}, 1), 1.1, "<= 1.1");
    reportRatio("desktop: hidden in tray / bare hidden window",
                sideBySide(session, QStringLiteral("Tray1"), {QStringLiteral("--hidden")}, 0), 1.0, "<= 1");
    reportRatio("desktop: monitor on, level 0 / bare window", sideBySide(session, QStringLiteral("N22"), {}, 1), 1.3,
                "<= 1.3");
    startUp(session);
}

const bench::Section section("desktop", desktop);

} // namespace
