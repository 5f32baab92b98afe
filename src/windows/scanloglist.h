#pragma once

#include <QListWidget>
#include <QStringList>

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
