// The program itself, as a user starts it from a shell: what its command
// line answers, and its end by a signal at the first start's boxes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

const QString Program = QStringLiteral(ORVEX_PROGRAM_PATH);

const QStringList StateFiles = {"Data/System02.dll", "Data/StScan.res",      "Data/SetColSch.orv", "Interface/Scan.orv",
                                "Interface/Act.orv", "Interface/ListV.orv",  "Data/Images.iml",    "Data/LastScan.orv",
                                "Data/System01.dll", "Data/UserSet/Path.upf"};

// A home of its own and no display: `platform` is what Qt is told to use
// (empty: nothing, so that Qt would look for a display and fail).
QProcessEnvironment environmentIn(const QTemporaryDir &dir, const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("WINEPREFIX"), dir.filePath(QStringLiteral("wine")));
    return env;
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void endAtTheFirstBox_data();
    void endAtTheFirstBox();
};

void ProgramTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the whole output, or its first line for the help
    QTest::addColumn<QString>("err");
    const QString usage = QStringLiteral("Использование: AntiVOrvex [параметры]");
    const QString version = QStringLiteral("AntiVOrvex 2.1\n");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
    // Qt's own options are taken, even that of a display there is none of.
    QTest::newRow("Qt's options, then -v")
        << QStringList{"-platform", "xcb", "-style", "Fusion", "-display", ":97", "-v"} << 0 << version << QString();
    QTest::newRow("--help, then Qt's options")
        << QStringList{"--help", "-qwindowtitle", "x", "-reverse"} << 0 << usage << QString();
    const auto refused = [](const QString &what) {
        return QStringLiteral("AntiVOrvex: %1 (справка: AntiVOrvex --help)\n").arg(what);
    };
    QTest::newRow("--bogus") << QStringList{"--bogus"} << 2 << QString() << refused("неизвестный параметр «--bogus»");
    QTest::newRow("-bogus") << QStringList{"-bogus"} << 2 << QString() << refused("неизвестный параметр «-bogus»");
    QTest::newRow("Qt's option, then --bogus")
        << QStringList{"-style", "Fusion", "--bogus"} << 2 << QString() << refused("неизвестный параметр «--bogus»");
    QTest::newRow("a file name") << QStringList{"report.txt"} << 2 << QString()
                                 << refused("лишний аргумент «report.txt»");
    QTest::newRow("--version=2") << QStringList{"--version=2"} << 2 << QString()
                                 << refused("параметр «--version» не принимает значения");
    QTest::newRow("--help and --bogus") << QStringList{"--help", "--bogus"} << 2 << QString()
                                        << refused("неизвестный параметр «--bogus»");
}

// Each answer leaves at once without building a window: the folder it was
// started in stays empty, where a window's creation makes Data and Logs.
// Help and version need no display.
void ProgramTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString started = dir.filePath(QStringLiteral("started"));
    QVERIFY(QDir().mkpath(started));
    QProcess program;
    program.setProcessEnvironment(environmentIn(dir, status == 0 ? QString() : QStringLiteral("offscreen")));
    program.setWorkingDirectory(started);
    program.start(Program, arguments);
    QVERIFY2(program.waitForFinished(60000), "the program did not leave");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString stdoutText = QString::fromUtf8(program.readAllStandardOutput());
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), err);
    QCOMPARE(program.exitCode(), status);
    if (out.startsWith(QStringLiteral("Использование"))) {
        QCOMPARE(stdoutText.section(QLatin1Char('\n'), 0, 0), out);
        QVERIFY2(stdoutText.contains(QLatin1String("\n  -h, --help ")) &&
                     stdoutText.contains(QLatin1String("\n  -v, --version ")),
                 qPrintable(stdoutText));
    } else {
        QCOMPARE(stdoutText, out);
    }
    QCOMPARE(QDir(started).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void ProgramTest::endAtTheFirstBox_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform"); // in the environment
    QTest::newRow("SIGTERM") << SIGTERM << QStringList() << "offscreen";
    QTest::newRow("SIGHUP") << SIGHUP << QStringList() << "offscreen";
    QTest::newRow("SIGINT") << SIGINT << QStringList() << "offscreen";
    QTest::newRow("SIGTERM, Qt's own options given")
        << SIGTERM << QStringList{"-platform", "offscreen", "-style", "Fusion"} << QString();
}

// Started with no arguments of its own, from its own folder, the program
// makes its Data and Logs folders and meets the missing state files with its
// first box. The signal ends it then as "Выход" would: status 0, its state
// files and its log written.
void ProgramTest::endAtTheFirstBox()
{
    QFETCH(int, signal);
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(app));
    QVERIFY(QFile::copy(Program, app + QStringLiteral("/AntiVOrvex")));
    QProcess program;
    program.setProcessEnvironment(environmentIn(dir, platform));
    program.setWorkingDirectory(app);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(app + QStringLiteral("/AntiVOrvex"), arguments);
    QVERIFY(program.waitForStarted());
    // Logs is made just before the first box, with the signals handled.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(app + QStringLiteral("/Logs")).isDir(), 60000);
    ::kill(pid_t(program.processId()), signal);
    QVERIFY2(program.waitForFinished(60000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    for (const QString &file : StateFiles + QStringList{QStringLiteral("Logs/Scan.log")})
        QVERIFY2(QFileInfo(app + QLatin1Char('/') + file).isFile(), qPrintable(file));
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
