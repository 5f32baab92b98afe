// "Файл" -> "Сохранить отчет": the scan log written to a file of the user's
// choice.

#include "reporting/reports.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "reporting/reportfile.h"
#include "windows/logwindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

namespace {

const QString ReportDefaultExt = QStringLiteral("log");

// A name typed without an extension gets the default one, whether or not the
// dialog in use already does that.
platform::ChosenFile withDefaultExtension(platform::ChosenFile file)
{
    const QByteArray name = file.host.name();
    if (name.isEmpty() || name.contains('.'))
        return file;
    file.name += QLatin1Char('.') + ReportDefaultExt;
    file.host = file.host.parent().child(name + '.' + ReportDefaultExt.toLatin1());
    return file;
}

} // namespace

namespace reporting {

void Reports::saveReport(QWidget *owner)
{
    platform::SaveFileRequest request;
    request.filter = QStringLiteral("Файл отчета (*.log)");
    request.defaultExt = ReportDefaultExt;
    request.offered = m_lastReport;
    const std::optional<platform::ChosenFile> chosen = platform::dialogs().saveFile(owner, request);
    if (!chosen || chosen->name.isEmpty())
        return;
    // The dialog keeps the name it returned, also when writing fails.
    m_lastReport = withDefaultExtension(*chosen);
    // A folder the user chose, also when it is reached through a link (a
    // linked desktop folder, say).
    writeReportFile(m_lastReport.host, m_log.entries(), platform::FolderLinks::Follow);
}

} // namespace reporting

// The main window's command, on the report window's reports.
void TForm1::SaveLogScanClick(QObject *)
{
    reporting::of(*LogF).saveReport(this);
}
