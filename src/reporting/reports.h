#pragma once
// The reports of a run: Logs\Scan.log written at the end of the run, and
// "Сохранить отчет" with the name its dialog offers again. Made with the
// report window, which owns it; it sees no control, only the scan log.

#include "platform/dialogs.h"
#include "platform/files/handles.h"

#include <QObject>
#include <QString>

class QWidget;
class ScanLog;
class TLogF;

namespace reporting {

class Reports : public QObject {
public:
    // Owned by parent; the log outlives it.
    Reports(const ScanLog &log, QObject *parent = nullptr);

    // The host folder that was current when Logs was made at start-up;
    // empty = the current folder at the moment of writing.
    void setLogsBase(const platform::HostPath &folder) { m_logsBase = folder; }
    // The end of run's report file.
    void writeScanLog() const;
    // Asks for a file and writes the log there as it stands once the dialog
    // has closed (the timers run while it is open); a cancelled dialog
    // writes nothing.
    void saveReport(QWidget *owner);

private:
    const ScanLog &m_log;
    platform::HostPath m_logsBase;
    // What the save dialog offers again in this run, also after a write
    // that failed.
    platform::ChosenFile m_lastReport;
};

// The reports of the report window, made with it.
Reports &of(TLogF &window);
// Makes them; the window owns them.
void attach(TLogF &window);

} // namespace reporting
