#pragma once
// The scan log: the ordered entries that scan commands and the completion
// step append, held by the report window, shown by its list, written to
// Logs\Scan.log at the end of the run. An entry is kept as given, line
// breaks and all.

#include <QObject>
#include <QStringList>

class ScanLog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QStringList &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    void append(const QString &entry);
    void clear();

signals:
    void appended(int index);
    void cleared();

private:
    QStringList m_entries;
};
