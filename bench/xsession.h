#pragma once
// The desktop session the benchmark runs the installed program in: an X
// server of its own (Xvfb), a session bus, a notification area (trayer), a
// home folder holding a Wine prefix and Orvex's state files as earlier runs
// left them; and the program itself, started as a desktop menu starts it
// and talked to through the preloaded library (bench/bare/preload.cpp).

#include "bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <unistd.h>

namespace bench::xsession {

inline constexpr int StartLimitMs = 60000;

inline double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Asks a process to end, as a logout does, and kills it if it has not
// within the limit; whether it ended when asked.
inline bool endProcess(QProcess &process, int limitMs)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    process.terminate();
    if (process.waitForFinished(limitMs))
        return true;
    process.kill();
    process.waitForFinished(3000);
    return false;
}

// A program of the session (the bus, the notification area), ended with it.
class Helper {
public:
    Helper(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        m_process.waitForStarted(5000);
    }
    ~Helper() { endProcess(m_process, 3000); }
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }
    // The first line of its output, within the limit.
    QByteArray firstLine(int limitMs)
    {
        QElapsedTimer t;
        t.start();
        while (!m_process.canReadLine() && running() && t.elapsed() < limitMs)
            m_process.waitForReadyRead(100);
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

private:
    QProcess m_process;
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
    ~Xvfb() { endProcess(m_process, 3000); }
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// The prefix of a user who has had Wine for a while: its folders' times an
// hour back.
inline bool makePrefix(const QString &prefix)
{
    QDir root(prefix);
    for (const char *folder : {"dosdevices", "drive_c", "drive_d"})
        if (!root.mkpath(QString::fromLatin1(folder)))
            return false;
    if (!QFile::link(QStringLiteral("../drive_c"), root.filePath(QStringLiteral("dosdevices/c:"))) ||
        !QFile::link(QStringLiteral("../drive_d"), root.filePath(QStringLiteral("dosdevices/d:"))))
        return false;
    const QString windows = root.filePath(QStringLiteral("drive_c/windows"));
    const QString system32 = windows + QStringLiteral("/system32");
    if (!bench::fillFolder(windows, 300, "lib%04d.dll") || !bench::fillFolder(system32, 3000, "sys%04d.dll"))
        return false;
    for (const QString &folder : {system32, windows, root.filePath(QStringLiteral("drive_c")), prefix})
        bench::settleFolder(folder);
    return true;
}

// The program as the install lays it out: the executable, and the marker
// beside its shared data that tells it it is installed.
inline QString install(const QString &root)
{
    const QString program = root + QStringLiteral("/bin/AntiVOrvex");
    const QString marker = QDir::cleanPath(root + QStringLiteral("/bin/") + QStringLiteral(ORVEX_INSTALLED_MARKER));
    if (!QDir().mkpath(root + QStringLiteral("/bin")) || !QDir().mkpath(QFileInfo(marker).absolutePath()) ||
        !QFile::copy(QStringLiteral(ORVEX_PROGRAM_PATH), program))
        return {};
    QFile file(marker);
    return file.open(QIODevice::WriteOnly) ? program : QString();
}

// What a user's desktop session gives every program it runs.
class Session {
public:
    Session()
    {
        if (!m_temp.isValid() || m_xvfb.display().isEmpty())
            return;
        const QString runtime = m_temp.filePath(QStringLiteral("run"));
        QDir().mkpath(home());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), home());
        for (const char *name : {"USER", "LOGNAME", "SHELL", "PATH"})
            if (system.contains(QString::fromLatin1(name)))
                m_env.insert(QString::fromLatin1(name), system.value(QString::fromLatin1(name)));
        m_env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        m_env.insert(QStringLiteral("DISPLAY"), m_xvfb.display());
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
        m_bus = std::make_unique<Helper>(
            QStringLiteral("dbus-daemon"),
            QStringList{QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
            m_env);
        const QByteArray address = m_bus->firstLine(5000);
        if (address.isEmpty())
            return;
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        m_tray = std::make_unique<Helper>(QStringLiteral("trayer"), QStringList{}, m_env);
        m_program = install(m_temp.filePath(QStringLiteral("usr")));
        m_valid = m_tray->running() && !m_program.isEmpty() && makePrefix(home() + QStringLiteral("/.wine"));
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool valid() const { return m_valid; }
    QString display() const { return m_xvfb.display(); }
    QString home() const { return m_temp.filePath(QStringLiteral("home")); }
    QString program() const { return m_program; }
    // Whether the state files a start reads are where the installed program
    // keeps them.
    bool hasState() const
    {
        const QDir folder(home() + QStringLiteral("/.local/share/Orvex"));
        return folder.exists(QStringLiteral("Interface/ListV.orv")) && folder.exists(QStringLiteral("Data/StScan.res"));
    }
    // The session's environment as its own programs (the bus, the tray) have
    // it.
    QProcessEnvironment sessionEnvironment() const { return m_env; }
    // The session's environment, with the watching library preloaded and the
    // action it is to trigger once the window is up.
    QProcessEnvironment environment(const QString &trigger) const
    {
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ORVEX_PRELOAD_PATH));
        if (!trigger.isEmpty())
            env.insert(QStringLiteral("ORVEX_BENCH_TRIGGER"), trigger);
        return env;
    }

private:
    QTemporaryDir m_temp;
    Xvfb m_xvfb;
    QProcessEnvironment m_env;
    std::unique_ptr<Helper> m_bus, m_tray;
    QString m_program;
    bool m_valid = false;
};

// A measured program, started in the home folder as a desktop menu starts
// it, and talked to through the preloaded library.
class Child {
public:
    Child(const QString &program, const QStringList &arguments, const QProcessEnvironment &env, const QString &folder)
    {
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_startedAt = monotonicSeconds();
        m_process.start(program, arguments);
    }
    ~Child() { end(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // Takes the first line not taken yet that starts with `word`, waiting
    // for it up to the limit; its other fields.
    std::optional<QList<QByteArray>> await(const QByteArray &word, int limitMs = StartLimitMs)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (m_process.canReadLine()) {
                QList<QByteArray> fields = m_process.readLine().trimmed().split(' ');
                if (fields.value(0) == "box")
                    m_boxes.append(QString::fromUtf8(fields.mid(1).join(' ')));
                else
                    m_lines.append(fields);
            }
            for (qsizetype i = 0; i < m_lines.size(); ++i)
                if (m_lines.at(i).value(0) == word)
                    return m_lines.takeAt(i).mid(1);
            if (m_process.state() == QProcess::NotRunning || t.elapsed() >= limitMs)
                return std::nullopt;
            m_process.waitForReadyRead(50);
        }
    }

    void send(const QByteArray &line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(1000);
    }

    // Processor time so far, in seconds; negative when it did not answer.
    double cpu()
    {
        send("mark");
        const std::optional<QList<QByteArray>> fields = await("mark", 10000);
        return !fields || fields->isEmpty() ? -1 : fields->at(0).toDouble() / 1e9;
    }

    // Ends it as a logout does; whether it ended with its work done.
    bool end()
    {
        return endProcess(m_process, 15000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

    double startedAt() const { return m_startedAt; }
    // The texts of the boxes it showed before it was ready.
    const QStringList &boxes() const { return m_boxes; }

private:
    QProcess m_process;
    QList<QList<QByteArray>> m_lines;
    QStringList m_boxes;
    double m_startedAt = 0;
};

// Up and settled, with as many ordinary windows shown as expected, no box,
// and the icon in the notification area (for Orvex and the like-sized
// program) or none (bare).
inline bool settled(Child &child, int windows, const QByteArray &tray)
{
    const auto icon = child.await("tray"), shown = child.await("windows");
    if (!child.await("ready") || !icon || !shown || icon->value(0) != tray || shown->value(0).toInt() != windows)
        return false;
    return child.boxes().isEmpty();
}

// The prefix as an installed user's is after earlier runs: the first start
// shows a box for each missing state file, which is answered; the end of the
// run, by SIGTERM as at a logout, writes them; a second start must show no
// box. The peers are started once too, so that none is measured cold in the
// new home folder.
inline bool prepare(Session &session)
{
    {
        Child orvex(session.program(), {}, session.environment({}), session.home());
        int answered = 0;
        QElapsedTimer t;
        t.start();
        while (!orvex.await("mapped", 200) && t.elapsed() < StartLimitMs) {
            orvex.send("answer");
            answered += orvex.await("answered", 10000).value_or(QList<QByteArray>{"0"}).value(0).toInt();
        }
        std::printf("for reference: the first start on the new prefix showed %lld box(es), %d answered\n",
                    static_cast<long long>(orvex.boxes().size()), answered);
        if (!orvex.await("ready") || !orvex.end() || !session.hasState())
            return false;
    }
    {
        Child again(session.program(), {}, session.environment({}), session.home());
        const bool quiet = settled(again, 1, "1") && again.end();
        for (const QString &box : again.boxes())
            std::printf("a box at the second start: %s\n", qPrintable(box));
        if (!quiet)
            return false;
    }
    Child bare(QStringLiteral(ORVEX_BARE_PATH), {}, session.environment({}), session.home());
    Child likeSized(QStringLiteral(ORVEX_LIKESIZED_PATH), {}, session.environment({}), session.home());
    return settled(bare, 1, "none") && settled(likeSized, 1, "1");
}

} // namespace bench::xsession
