#pragma once
// The report window "Отчет сканирования" and the scan log it holds.

#include "platform/placement.h"
#include "windows/designeddialog.h"
#include "windows/scanloglist.h"

#include "ui_logwindow.h"

namespace reporting {
class Reports;
}

class TLogF : public DesignedDialog, public Ui::TLogF {
    Q_OBJECT
public:
    explicit TLogF(QWidget *parent = nullptr);
    ~TLogF() override;

    void FormDestroy(QObject *Sender = nullptr);
    void JvXPButton1Click(QObject *Sender = nullptr);

    // The scan log, shown by SLOG.
    ScanLog &Log() const { return *m_log; }

    // The controls, SLOG and JvXPButton1, come from the form.

    // Designed sizes: the window's outer size and its client area.
    static constexpr int OuterWidth = 399;
    static constexpr int OuterHeight = 309;
    static constexpr int ClientWidth = OuterWidth - platform::DesignedFrame.width();
    static constexpr int ClientHeight = OuterHeight - platform::DesignedFrame.height();

    // --- The reporting subsystem's own state and logic, made with the
    // window by the application and owned by it; reached through
    // reporting::of.
    struct Rooms {
        reporting::Reports *reports = nullptr;
    } rooms;

private:
    ScanLog *m_log = nullptr;
};
