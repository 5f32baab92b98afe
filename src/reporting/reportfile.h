#pragma once
// The report file Logs\Scan.log and the reports saved by "Сохранить отчет".

#include "platform/files/streams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The report file's bytes: each entry followed by CR LF, Windows-1251, a
// character the code page cannot hold written as "?".
QByteArray reportFileBytes(const QStringList &entries);
// Writes the log to a file, replacing it atomically; throws
// platform::Error("Cannot create file ...") on failure.
void writeReportFile(const QString &path, const QStringList &entries,
                     platform::FolderLinks links = platform::FolderLinks::Refuse);
void writeReportFile(const platform::HostPath &path, const QStringList &entries,
                     platform::FolderLinks links = platform::FolderLinks::Refuse);
