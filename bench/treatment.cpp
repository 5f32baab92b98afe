// How fast a cure filters: FilterCopyFile on 256 MiB of random bytes beside
// the system's tr with the same kept set and beside a plain cat, each
// writing into a file on the same file system, the fastest of five
// rounds each; and a cure that replaces the copy an earlier one made beside
// a cure into a new file.
// The cure does not flush its copy to disk (its source is never changed, so
// nothing is lost by a crash), so neither do the two tools. Each writes a
// fresh file in every round: replacing one makes some file systems write
// the new one back at once, which would measure the disk, not the copy.

#include "bench.h"

#include "platform/bytefilter.h"
#include "treatment/treatment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr qint64 Size = qint64(256) << 20;

// A run and what readies it, outside the timed part: the previous round's
// output removed (or left, for a run that replaces it), and the disk brought
// up to date, so that no run pays for another's write-back.
struct Run {
    std::function<void()> prepare;
    std::function<bool()> run;
};

// Seconds of the fastest of five rounds for each run, the runs taking
// turns in each round so that a busy moment of the machine falls on all of
// them alike; empty when one failed.
std::vector<double> fastestOfFiveRounds(const std::vector<Run> &runs)
{
    std::vector<double> best(runs.size(), -1);
    for (int round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].prepare)
                runs[i].prepare();
            ::sync();
            QElapsedTimer t;
            t.start();
            if (!runs[i].run())
                return {};
            const double s = double(t.nsecsElapsed()) / 1e9;
            best[i] = best[i] < 0 ? s : std::min(best[i], s);
        }
    }
    return best;
}

bool tool(const QString &program, const QStringList &arguments, const QString &in, const QString &out)
{
    QProcess p;
    p.setStandardInputFile(in);
    p.setStandardOutputFile(out, QIODevice::Truncate);
    p.start(program, arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool writeRandomFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 done = 0; done < Size; done += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (f.write(block) != block.size())
            return false;
    }
    return true;
}

// For reference: the filter alone, in memory, on one block over and over.
void filterAlone(const QString &source)
{
    const double mb = double(Size) / 1e6;
    QFile f(source);
    f.open(QIODevice::ReadOnly);
    const QByteArray block = f.read(qint64(treatment::CopyBlock));
    std::vector<std::uint8_t> out(treatment::CopyBlock);
    const platform::KeepTable table(CureKeptSet());
    for (auto [name, filter] :
         {std::pair{"vector", &platform::filterBlock}, std::pair{"portable", &platform::filterBlockPortable}}) {
        QElapsedTimer t;
        t.start();
        std::size_t sink = 0;
        for (qint64 done = 0; done < Size; done += block.size())
            sink += filter(reinterpret_cast<const std::uint8_t *>(block.constData()), std::size_t(block.size()),
                           out.data(), table);
        std::printf("for reference: the %s filter alone runs at %.0f MB/s (%zu kept)\n", name,
                    mb / (double(t.nsecsElapsed()) / 1e9), sink);
    }
}

void cureSpeed()
{
    bench::Environment env;
    if (!env.valid())
        return bench::fail("cannot make a temporary folder");
    const QString source = env.path(QStringLiteral("random.bin"));
    if (!writeRandomFile(source))
        return bench::fail("cannot write the random file");
    const QString cured = env.path(QStringLiteral("cured.bin"));
    const QString filtered = env.path(QStringLiteral("tr.bin"));
    const QString copied = env.path(QStringLiteral("cat.bin"));

    const QString replaced = env.path(QStringLiteral("replaced.bin"));
    const auto cure = [&source](const QString &to) {
        try {
            FilterCopyFile(source, to, CureKeptSet());
            return true;
        } catch (...) {
            return false;
        }
    };
    const std::vector<double> times = fastestOfFiveRounds({
        {[&] { QFile::remove(cured); }, [&] { return cure(cured); }},
        {[&] { QFile::remove(filtered); },
         [&] {
             return tool(QStringLiteral("tr"),
                         {QStringLiteral("-d"), QStringLiteral("\\000-\\011\\013\\014\\016-\\037")}, source, filtered);
         }},
        {[&] { QFile::remove(copied); }, [&] { return tool(QStringLiteral("cat"), {}, source, copied); }},
        // A cure after the first: the previous copy is there, and the new
        // one takes its name.
        {[&] {
             if (!QFile::exists(replaced))
                 cure(replaced);
         },
         [&] { return cure(replaced); }},
    });
    if (times.empty())
        return bench::fail("a copy failed");
    const double ours = times[0], tr = times[1], cat = times[2], replacing = times[3];

    QFile a(cured), b(filtered);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return bench::fail("the cured copy differs from what tr keeps");
    while (!a.atEnd())
        if (a.read(1 << 20) != b.read(1 << 20))
            return bench::fail("the cured copy differs from what tr keeps");

    const double mb = double(Size) / 1e6;
    filterAlone(source);
    std::printf("FilterCopyFile %.0f MB/s, tr %.0f MB/s, cat %.0f MB/s (256 MiB of random bytes)\n", mb / ours, mb / tr,
                mb / cat);
    bench::report("FilterCopyFile throughput / tr", tr / ours, ">= 3", tr / ours >= 3.0);
    bench::report("FilterCopyFile throughput / cat", cat / ours, ">= 0.5", cat / ours >= 0.5);
    bench::report("a cure replacing NEW.novir / a fresh one", replacing / ours, "<= 1.1", replacing / ours <= 1.1);
}

const bench::Section section("treatment", cureSpeed);

} // namespace
