#include "windows/logwindow.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "reporting/reportfile.h"

#include <QDir>

void TLogF::JvXPButton1Click(QObject *)
{
    close();
}

QString TLogF::scanLogPath() const
{
    // A file dialog may have moved the current folder since start-up; the
    // report belongs in the Logs folder made then.
    if (m_logsBase.isEmpty())
        return QStringLiteral("Logs\\Scan.log");
    return QDir(m_logsBase).filePath(QStringLiteral("Logs/Scan.log"));
}

void TLogF::FormDestroy(QObject *)
{
    writeReportFile(scanLogPath(), Log().entries());
}

QByteArray reportFileBytes(const QStringList &entries)
{
    QByteArray out;
    for (const QString &entry : entries) {
        out += platform::toCodePage1251(entry);
        out += "\r\n";
    }
    return out;
}

void writeReportFile(const QString &path, const QStringList &entries, platform::FolderLinks links)
{
    platform::writeFileAtomically(path, reportFileBytes(entries), links);
}
