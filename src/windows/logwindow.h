#pragma once
// The report window "Отчет сканирования" and the scan log it holds.

#include "platform/services.h"
#include "platform/widgets/components.h"

#include <QDialog>
#include <QListWidget>
#include <QStringList>

class QKeyEvent;
class QShowEvent;

// The scan log: an ordered list of entries held by the report window's list.
// The list shows one row per entry (an entry with line breaks is one row,
// its breaks drawn as a visible mark); the entries themselves stay as given.
class ScanLogList : public QListWidget {
    Q_OBJECT
public:
    explicit ScanLogList(QWidget *parent = nullptr);
    void append(const QString &entry);
    void clearEntries();
    QStringList entries() const { return m_entries; }
    int entryCount() const { return int(m_entries.size()); }

    // The row text shown for an entry.
    static QString rowText(const QString &entry);

    static constexpr int RowHeight = 13;

private:
    QStringList m_entries;
};

class TLogF : public QDialog {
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

    ScanLogList *SLOG = nullptr;
    platform::XPButton *JvXPButton1 = nullptr;

    // Designed sizes: the window's outer size and its client area.
    static constexpr int OuterWidth = 399;
    static constexpr int OuterHeight = 309;
    static constexpr int ClientWidth = OuterWidth - platform::DesignedFrame.width();
    static constexpr int ClientHeight = OuterHeight - platform::DesignedFrame.height();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void wireCommands();
    QString m_logsBase;
};
