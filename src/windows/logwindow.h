#pragma once
// The report window "Отчет сканирования" and the scan log it holds.

#include "platform/placement.h"
#include "windows/designeddialog.h"
#include "windows/scanloglist.h"

#include "ui_logwindow.h"

class TLogF : public DesignedDialog, public Ui::TLogF {
    Q_OBJECT
public:
    explicit TLogF(QWidget *parent = nullptr);
    ~TLogF() override;

    void FormDestroy(QObject *Sender = nullptr);
    void JvXPButton1Click(QObject *Sender = nullptr);

    // The host folder that was current when Logs was created at start-up;
    // empty = the current folder at the moment of writing.
    void setLogsBase(const QString &folder) { m_logsBase = folder; }
    QString logsBase() const { return m_logsBase; }
    // Where the end of run writes the log.
    QString scanLogPath() const;

    // The scan log, shown by SLOG.
    ScanLog &Log() const { return *m_log; }

    // The controls, SLOG and JvXPButton1, come from the form.

    // Designed sizes: the window's outer size and its client area.
    static constexpr int OuterWidth = 399;
    static constexpr int OuterHeight = 309;
    static constexpr int ClientWidth = OuterWidth - platform::DesignedFrame.width();
    static constexpr int ClientHeight = OuterHeight - platform::DesignedFrame.height();

private:
    QString m_logsBase;
    ScanLog *m_log = nullptr;
};
