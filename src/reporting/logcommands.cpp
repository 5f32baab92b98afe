/*
 * Writes the scan log to disk when the report window is destroyed: FormDestroy reaches the
 * window's Reports through of(), which turns the entries into bytes and has them written
 * atomically. attach() must have run before of() is used, since of() dereferences the pointer
 * unchecked.
 */
#include "reporting/reports.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "reporting/reportfile.h"
#include "windows/logwindow.h"

void TLogF::JvXPButton1Click(QObject *)
{
    close();
}

namespace reporting {

Reports::Reports(const ScanLog &log, QObject *parent) : QObject(parent), m_log(log) {}

// Both calls keep the default FolderLinks::Refuse, unlike saveReport, which passes Follow.
void Reports::writeScanLog() const
{
    // A file dialog may have moved the current folder since start-up; the
    // report belongs in the Logs folder made then, by exactly that name.
    if (m_logsBase.isEmpty())
        writeReportFile(QStringLiteral("Logs\\Scan.log"), m_log.entries());
    else
        writeReportFile(m_logsBase.child("Logs").child("Scan.log"), m_log.entries());
}

Reports &of(TLogF &window)
{
    return *window.rooms.reports;
}

void attach(TLogF &window)
{
    window.rooms.reports = new Reports(window.Log(), &window);
}

} // namespace reporting

void TLogF::FormDestroy(QObject *)
{
    reporting::of(*this).writeScanLog();
}

QByteArray reportFileBytes(const QStringList &entries)
{
    // Entries "a" and "b" give "a\r\nb\r\n"; an empty log gives no bytes. An entry that itself
    // ends in CR LF leaves a blank line after it.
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

void writeReportFile(const platform::HostPath &path, const QStringList &entries, platform::FolderLinks links)
{
    platform::writeFileAtomically(path, reportFileBytes(entries), links);
}
