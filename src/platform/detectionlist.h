#pragma once
// The detection list: the bare names a probe found, in probe order, each
// with the exact host path it was found at. Held by the main window, shown
// by its list box; scanning, the monitor and the treatments work on it.

#include "platform/files/handles.h"

#include <QObject>
#include <QStringList>

namespace platform {

class DetectionList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QStringList &names() const { return m_names; }
    int count() const { return int(m_names.size()); }
    HostPath foundAt(int index) const { return m_foundAt.value(index); }

    // Duplicates are kept: each find is a row of its own.
    void append(const QString &name, const HostPath &foundAt = HostPath());
    void clear();
    void remove(int index);

signals:
    void appended(int index);
    void cleared();
    void removed(int index);

private:
    QStringList m_names;
    QList<HostPath> m_foundAt;
};

} // namespace platform
