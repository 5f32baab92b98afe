/*
 * Decides by a marker file whether the program runs installed and, if it does, makes, checks and
 * enters a per-user folder before recording it in services().programFolder, so a failure on the
 * way leaves that field untouched.
 */
#include "platform/installation.h"

#include "platform/files.h"
#include "platform/error.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

#ifndef ORVEX_INSTALLED_MARKER
#define ORVEX_INSTALLED_MARKER "../share/orvex/installed"
#endif

namespace platform {

bool runsInstalled()
{
    return QFileInfo(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(ORVEX_INSTALLED_MARKER)))
        .isFile();
}

QString perUserFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Orvex"));
}

void settleFolders()
{
    if (!runsInstalled())
        return;
    const QString folder = perUserFolder();
    const auto fail = [&](FileError error) {
        throw Error(QStringLiteral("Cannot create folder \"%1\". %2").arg(folder, error.text()));
    };
    // mkpath() only answers true or false, so errno is cleared first: a value left by an earlier
    // call must not be reported, and EACCES stands in when none was set.
    errno = 0;
    if (!QDir().mkpath(folder))
        fail(FileError(errno ? errno : EACCES));
    if (!QFileInfo(folder).isWritable())
        fail(FileError(EACCES));
    if (!QDir::setCurrent(folder))
        fail(FileError(errno ? errno : ENOENT));
    services().programFolder = folder;
}

} // namespace platform
