// Whether the window answers while a treatment works: the installed program
// on the benchmark's Xvfb (as in the desktop section) cures a file of 4 GiB
// and deletes a folder of 100,000 files that a computer scan found, while
// the benchmark asks its main window every 20 ms whether it is alive, as a
// desktop does before it offers to kill a program that is not responding
// (a _NET_WM_PING message, which the program answers to the root window).
// Every sample must be answered within 100 ms. Beside it: the cure's
// throughput beside FilterCopyFile called on the caller's thread, as the
// cure ran before its work went aside (the same file, the same file system,
// the fastest of seven each), and the delete beside rm -r of a tree made
// alike.

#include "bench.h"
#include "xsession.h"

#include "platform/aside.h"
#include "platform/files.h"
#include "treatment/treatment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

#ifdef ORVEX_BENCH_XCB
#include <xcb/xcb.h>
#endif
#ifdef ORVEX_BENCH_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#endif

namespace {

using namespace bench::xsession;

constexpr qint64 CureSize = qint64(4) << 30;
constexpr int CureRounds = 7;
constexpr int TreeFiles = 100000;
constexpr int SampleMs = 20;
constexpr int AnswerAimMs = 100;
constexpr int WorkLimitMs = 600000;

double nowSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

#ifdef ORVEX_BENCH_XCB

// Pings a window as a desktop does and keeps the time each ping took to be
// answered.
class Pinger {
public:
    Pinger(const QString &display, xcb_window_t window) : m_window(window)
    {
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        // The answers go to the root window, for whoever listens there.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        m_valid = m_protocols && m_ping;
    }
    ~Pinger() { xcb_disconnect(m_c); }
    Pinger(const Pinger &) = delete;
    Pinger &operator=(const Pinger &) = delete;

    bool valid() const { return m_valid; }

    void ping()
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = m_protocols;
        event.data.data32[0] = m_ping;
        event.data.data32[1] = ++m_serial;
        event.data.data32[2] = m_window;
        m_sent[m_serial] = nowSeconds();
        xcb_send_event(m_c, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_c);
    }

    void collect()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
                const auto it = m_sent.find(m->data.data32[1]);
                if (m->data.data32[0] == m_ping && m->data.data32[2] == m_window && it != m_sent.end()) {
                    m_worstMs = std::max(m_worstMs, (nowSeconds() - it->second) * 1e3);
                    ++m_answered;
                    m_sent.erase(it);
                }
            }
            std::free(e);
        }
    }

    // The longest wait for an answer, those still unanswered counted until
    // now; and how many were answered.
    double worstMs() const
    {
        double worst = m_worstMs;
        for (const auto &[serial, at] : m_sent)
            worst = std::max(worst, (nowSeconds() - at) * 1e3);
        return worst;
    }
    int answered() const { return m_answered; }
    void reset()
    {
        m_sent.clear();
        m_worstMs = 0;
        m_answered = 0;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : 0;
        std::free(reply);
        return a;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_window;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = 0, m_ping = 0;
    uint32_t m_serial = 0;
    std::map<uint32_t, double> m_sent;
    double m_worstMs = 0;
    int m_answered = 0;
    bool m_valid = false;
};

#ifdef ORVEX_BENCH_DBUS

// Asks the program what a screen reader asks first (the role of its
// application object) over the accessibility bus, and keeps the time each
// question took to be answered.
class ScreenReader {
public:
    static constexpr const char *Root = "/org/a11y/atspi/accessible/root";
    static constexpr const char *Accessible = "org.a11y.atspi.Accessible";

    explicit ScreenReader(const QString &sessionBus)
    {
        QDBusConnection session = QDBusConnection::connectToBus(sessionBus, QStringLiteral("bench-session"));
        const QDBusReply<QString> address =
            session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                         QDBus::Block, 5000);
        if (address.isValid())
            m_bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("bench-a11y"));
    }
    ~ScreenReader()
    {
        m_pending.clear();
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-a11y"));
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-session"));
    }
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    // The program among the bus's clients: the one whose root is an
    // application. It comes a moment after its window.
    bool find(int limitMs)
    {
        QElapsedTimer t;
        t.start();
        while (m_bus.isConnected() && t.elapsed() < limitMs) {
            const QStringList names = m_bus.interface()->registeredServiceNames().value();
            for (const QString &name : names) {
                if (!name.startsWith(QLatin1Char(':')) || name == m_bus.baseService())
                    continue;
                const QDBusReply<QString> role = m_bus.call(question(name), QDBus::Block, 1000);
                if (role.isValid() && role.value() == QLatin1String("application")) {
                    m_name = name;
                    return true;
                }
            }
            bench::spin(200);
        }
        return false;
    }

    void ask() { m_pending.emplace_back(nowSeconds(), m_bus.asyncCall(question(m_name), WorkLimitMs)); }

    void collect()
    {
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (!it->second.isFinished()) {
                ++it;
                continue;
            }
            if (it->second.isError())
                ++m_failed;
            else
                ++m_answered;
            m_worstMs = std::max(m_worstMs, (nowSeconds() - it->first) * 1e3);
            it = m_pending.erase(it);
        }
    }
    double worstMs() const
    {
        double worst = m_worstMs;
        for (const auto &[at, call] : m_pending)
            worst = std::max(worst, (nowSeconds() - at) * 1e3);
        return worst;
    }
    int answered() const { return m_answered; }
    int failed() const { return m_failed; }
    void reset()
    {
        m_pending.clear();
        m_worstMs = 0;
        m_answered = m_failed = 0;
    }

private:
    static QDBusMessage question(const QString &name)
    {
        return QDBusMessage::createMethodCall(name, QLatin1String(Root), QLatin1String(Accessible),
                                              QStringLiteral("GetRoleName"));
    }

    QDBusConnection m_bus{QString()};
    QString m_name;
    std::vector<std::pair<double, QDBusPendingCall>> m_pending;
    double m_worstMs = 0;
    int m_answered = 0, m_failed = 0;
};

#else

// Built without QtDBus: no questions asked.
class ScreenReader {
public:
    explicit ScreenReader(const QString &) {}
    bool find(int) { return false; }
    void ask() {}
    void collect() {}
    double worstMs() const { return 0; }
    int answered() const { return 0; }
    int failed() const { return 0; }
    void reset() {}
};

#endif

// What one treatment of the program took, and how its window answered
// meanwhile.
struct During {
    bool ok = false;
    double seconds = 0; // from its start to its end, or to its first box
    double worstMs = 0;
    int samples = 0;
    // The screen reader's questions, when there is a reader.
    double readerWorstMs = 0;
    int readerAnswered = 0, readerFailed = 0;
};

// Triggers the action and pings the window every SampleMs until it is done;
// a box that comes up ends the work it measures and is answered.
During pingedWhile(Child &orvex, Pinger &pinger, ScreenReader *reader, const QByteArray &action)
{
    During out;
    pinger.reset();
    if (reader)
        reader->reset();
    orvex.send("act " + action);
    double boxAt = 0;
    double nextPing = nowSeconds();
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < WorkLimitMs) {
        if (nowSeconds() >= nextPing) {
            pinger.ping();
            if (reader)
                reader->ask();
            ++out.samples;
            nextPing += SampleMs / 1e3;
        }
        pinger.collect();
        if (reader)
            reader->collect();
        QCoreApplication::processEvents();
        if (const auto shown = orvex.await("shown", 0)) {
            if (boxAt == 0)
                boxAt = shown->value(0).toDouble();
            orvex.send("answer");
        }
        if (const auto done = orvex.await("done", 0)) {
            const double start = done->value(1).toDouble(), end = done->value(2).toDouble();
            out.seconds = (boxAt > 0 ? boxAt : end) - start;
            out.ok = done->value(0) == action;
            break;
        }
        ::usleep(1000);
    }
    // The last pings' answers.
    for (int i = 0;
         i < 50 && (pinger.answered() < out.samples || (reader && reader->answered() + reader->failed() < out.samples));
         ++i) {
        ::usleep(1000);
        QCoreApplication::processEvents();
        pinger.collect();
        if (reader)
            reader->collect();
    }
    out.worstMs = pinger.worstMs();
    if (reader) {
        out.readerWorstMs = reader->worstMs();
        out.readerAnswered = reader->answered();
        out.readerFailed = reader->failed();
    }
    return out;
}

// A computer scan, and its first detection picked as a click would.
bool scanAndPick(Child &orvex)
{
    orvex.send("act ScanDisc");
    if (!orvex.await("done"))
        return false;
    orvex.send("pick Viruses1 0");
    return orvex.await("picked").has_value();
}

bool writeSource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 done = 0; done < CureSize; done += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (f.write(block) != block.size())
            return false;
    }
    return true;
}

// The cure as it ran before: FilterCopyFile on the calling thread, into a
// file on the same file system as the program's copy.
double directCure(const QString &source, const QString &to)
{
    bench::Environment env;
    QElapsedTimer t;
    t.start();
    try {
        FilterCopyFile(platform::HostPath::fromBytes(QFile::encodeName(source)),
                       platform::HostPath::fromBytes(QFile::encodeName(to)), CureKeptSet());
    } catch (...) {
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e9;
}

void reportAnswers(const char *during, const std::vector<During> &runs, bool reader)
{
    double worst = 0, readerWorst = 0;
    int samples = 0, answered = 0, failed = 0;
    for (const During &d : runs) {
        worst = std::max(worst, d.worstMs);
        readerWorst = std::max(readerWorst, d.readerWorstMs);
        samples += d.samples;
        answered += d.readerAnswered;
        failed += d.readerFailed;
    }
    const QByteArray window = QByteArray("responsive: the window's answer to a ping during ") + during;
    std::printf("for reference: %s: %d samples every %d ms\n", window.constData(), samples, SampleMs);
    bench::report(window.constData(), worst, "<= 100 ms at every sample", worst <= AnswerAimMs);
    if (!reader)
        return;
    const QByteArray question = QByteArray("responsive: a screen reader's question answered during ") + during;
    std::printf("for reference: %s: %d of %d answered, %d refused\n", question.constData(), answered, samples, failed);
    bench::report(question.constData(), readerWorst, "<= 100 ms at every sample",
                  readerWorst <= AnswerAimMs && answered == samples);
}

void cures(const Session &session, Child &orvex, Pinger &pinger, ScreenReader *reader, const QString &source)
{
    const QString cured = session.home() + QStringLiteral("/.local/share/Orvex/Cureds/NEW.novir");
    const QString direct = session.home() + QStringLiteral("/.local/share/Orvex/Cureds/direct.novir");
    std::vector<During> runs;
    double program = 1e9, before = 1e9;
    // The two take turns, so that a busy moment of the machine falls on
    // both alike; each run finds the disk and the memory as the other does:
    // no copy of an earlier run left, nothing waiting to be written.
    for (int run = 0; run < 2 * CureRounds; ++run) {
        QFile::remove(cured);
        QFile::remove(direct);
        ::sync();
        if ((run + run / 2) % 2 == 0) {
            runs.push_back(pingedWhile(orvex, pinger, reader, "N16"));
            if (!runs.back().ok || QFileInfo(cured).size() < CureSize / 2)
                return bench::fail("responsive: the program's cure did not end or made no copy");
            program = std::min(program, runs.back().seconds);
        } else {
            const double s = directCure(source, direct);
            if (s < 0)
                return bench::fail("responsive: FilterCopyFile failed");
            before = std::min(before, s);
        }
    }
    QFile::remove(direct);
    QFile::remove(cured);
    const double gib = double(CureSize) / double(1 << 30);
    std::printf("for reference: the program's cure of 4 GiB %.2f s (%.2f GiB/s), FilterCopyFile on the calling "
                "thread %.2f s (%.2f GiB/s), fastest of seven each\n",
                program, gib / program, before, gib / before);
    reportAnswers("a cure of 4 GiB", runs, reader != nullptr);
    const double ratio = before / program;
    bench::report("responsive: the cure's throughput / on the calling thread", ratio, ">= 0.95", ratio >= 0.95);
}

double rmTree(const QString &tree)
{
    ::sync();
    QElapsedTimer t;
    t.start();
    QProcess rm;
    rm.start(QStringLiteral("rm"), {QStringLiteral("-r"), tree});
    if (!rm.waitForFinished(WorkLimitMs) || rm.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e9;
}

void deletes(const Session &session, Child &orvex, Pinger &pinger, ScreenReader *reader, const QString &found)
{
    const QString made = session.home() + QStringLiteral("/tree");
    const QString other = session.home() + QStringLiteral("/rmtree");
    std::vector<During> runs;
    double program = 1e9, rm = 1e9;
    for (int round = 0; round < 2; ++round) {
        // The found file has become a folder since the scan.
        if (!bench::fillFolder(made, TreeFiles, "file%06d.txt") || !bench::fillFolder(other, TreeFiles, "file%06d.txt"))
            return bench::fail("responsive: cannot make the trees");
        QFile::remove(found);
        if (!QDir().rename(made, found))
            return bench::fail("responsive: cannot put the tree in place");
        ::sync();
        runs.push_back(pingedWhile(orvex, pinger, reader, "N11"));
        if (!runs.back().ok || QFileInfo::exists(found))
            return bench::fail("responsive: the program's delete did not end or left the tree");
        program = std::min(program, runs.back().seconds);
        // Found again for the next round, before the scan under way ends
        // with an empty list and says so in a box.
        QFile file(found);
        if (!file.open(QIODevice::WriteOnly))
            return bench::fail("responsive: cannot make the file to find");
        file.close();
        if (!scanAndPick(orvex))
            return bench::fail("responsive: the scan found nothing to delete");
        const double s = rmTree(other);
        if (s < 0)
            return bench::fail("responsive: rm -r failed");
        rm = std::min(rm, s);
    }
    std::printf("for reference: the program's delete of 100,000 files %.3f s, rm -r %.3f s, fastest of two each\n",
                program, rm);
    reportAnswers("a delete of 100,000 files", runs, reader != nullptr);
    bench::report("responsive: the delete of 100,000 files / rm -r", program / rm, "<= 2", program / rm <= 2.0);
}

// What going aside costs a treatment that has next to nothing to do: a
// thread started and ended, and one turn of the window's wait.
void costOfGoingAside()
{
    bench::Environment env;
    constexpr int Calls = 1000;
    QElapsedTimer t;
    t.start();
    int done = 0;
    for (int i = 0; i < Calls; ++i)
        platform::runAside([&done] { ++done; });
    std::printf("for reference: work done aside costs %.1f us a call more than work done in place (%d calls)\n",
                double(t.nsecsElapsed()) / 1e3 / Calls, done);
}

void responsive()
{
    costOfGoingAside();
    Session session;
    if (!session.valid())
        return bench::fail("cannot start Xvfb, trayer and dbus-daemon, or make the prefix");
    if (QStorageInfo(session.home()).bytesAvailable() < 3 * CureSize)
        return bench::fail("responsive: less than 12 GiB free for the cure's files");
    if (!prepare(session))
        return bench::fail("responsive: the prefix's state files did not settle");
    const QString found = session.home() + QStringLiteral("/.wine/drive_c/Copy.exe");
    if (!writeSource(found))
        return bench::fail("responsive: cannot write the file to cure");

    // A screen reader's session: the accessibility bus, and the program
    // told that a reader is there.
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    std::unique_ptr<Helper> bus;
    if (QFileInfo(launcher).isExecutable())
        bus = std::make_unique<Helper>(launcher, QStringList{QStringLiteral("--launch-immediately")},
                                       session.sessionEnvironment());
    QProcessEnvironment env = session.environment({});
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    Child orvex(session.program(), {}, env, session.home());
    if (!settled(orvex, 1, "1"))
        return bench::fail("responsive: the program did not start");
    std::unique_ptr<ScreenReader> reader;
    if (bus) {
        reader = std::make_unique<ScreenReader>(
            session.sessionEnvironment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
        if (!reader->find(10000))
            return bench::fail("responsive: the program is not on the accessibility bus");
    } else {
        std::printf("for reference: no screen reader's questions asked (no %s)\n", qPrintable(launcher));
    }
    orvex.send("window");
    const xcb_window_t window = xcb_window_t(orvex.await("window").value_or(QList<QByteArray>{}).value(0).toULong());
    Pinger pinger(session.display(), window);
    if (!window || !pinger.valid() || !scanAndPick(orvex))
        return bench::fail("responsive: no window to ping, or the scan found nothing");

    cures(session, orvex, pinger, reader.get(), found);
    deletes(session, orvex, pinger, reader.get(), found);
    QFile::remove(found);
}

#else

void responsive()
{
    bench::fail("responsive: the benchmark was built without xcb (libxcb1-dev)");
}

#endif

const bench::Section section("responsive", responsive);

} // namespace
