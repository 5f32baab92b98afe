/*
 * Gives a test its two halves: the parent starts its own executable again with extra environment
 * variables, and the child installs test services and lowers its file size limit so that a write
 * can kill it.
 */
#include "killedchild.h"

#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <sys/resource.h>

ChildServices::ChildServices(const QString &driveMap, const QString &programFolder, const QString &currentFolder)
{
    platform::Services &s = platform::services();
    s.timers = &queue;
    s.dialogs = &dialogs;
    s.clock = &clock;
    s.locale = QLocale(QLocale::Russian, QLocale::Russia);
    s.driveMap = driveMap;
    s.programFolder = programFolder;
    s.trayAvailable = [] { return true; };
    QDir::setCurrent(currentFolder);
}

ChildServices::~ChildServices()
{
    resetSeams();
}

void dieOnWritesPast(qint64 bytes)
{
    const rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
    // The hard limit drops too, so an unprivileged child cannot raise it again.
    const rlimit size{rlim_t(bytes), rlim_t(bytes)};
    ::setrlimit(RLIMIT_FSIZE, &size);
}

bool runChildUntilKilled(const QMap<QString, QString> &environment)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    // False on a normal exit with whatever code, on a failed start, and after 120000 ms, that is
    // two minutes.
    return child.waitForFinished(120000) && child.exitStatus() == QProcess::CrashExit;
}
