#pragma once
// The reports of a run: "Сохранить отчет" and the name its dialog offers
// again. Made with the main window, which owns it; it sees no control, only
// the window that owns the dialog and the log.

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;
class ScanLog;
class TForm1;

namespace reporting {

class Reports : public QObject {
public:
    using QObject::QObject;

    // Asks for a file and writes the log there as it stands once the dialog
    // has closed (the timers run while it is open); a cancelled dialog
    // writes nothing.
    void saveReport(QWidget *owner, const ScanLog &log);

private:
    // What the save dialog offers again in this run, also after a write
    // that failed.
    QString m_lastReportName;
};

// The reports of a main window, made with it.
Reports &of(TForm1 &form);
// Makes them; the window owns them.
void attach(TForm1 &form);

} // namespace reporting
