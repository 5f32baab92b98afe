#pragma once

#include "windows/scanlog.h"

#include <QListWidget>
#include <QStringList>

// The report window's list: shows a scan log (its own until it is given one),
// one row per entry (an entry with line breaks is one row, its breaks drawn
// as a visible mark and read as pauses).
class ScanLogList : public QListWidget {
    Q_OBJECT
public:
    explicit ScanLogList(QWidget *parent = nullptr);
    // Shows log from now on; the log outlives the list.
    void display(ScanLog *log);

    void append(const QString &entry) { m_log->append(entry); }
    void clearEntries() { m_log->clear(); }
    QStringList entries() const { return m_log->entries(); }
    int entryCount() const { return m_log->count(); }

    // The row text shown for an entry.
    static QString rowText(const QString &entry);
    // What a screen reader reads of an entry: its lines, without the marks.
    static QString spokenText(const QString &entry);

    static constexpr int RowHeight = 13;

private:
    void addRow(const QString &entry);
    ScanLog m_ownLog;
    ScanLog *m_log = &m_ownLog;
};
