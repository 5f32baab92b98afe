#pragma once
// The detection list: the bare names a probe found, in probe order, each
// with the exact host path it was found at. Held by the main window, shown
// by its list box; scanning, the monitor and the treatments work on it.

#include "platform/widgets/listrows.h"

namespace detection {

class DetectionList : public platform::ListRows {
    Q_OBJECT
public:
    using platform::ListRows::ListRows;

    const QStringList &names() const override { return m_names; }
    platform::HostPath foundAt(int index) const override { return m_foundAt.value(index); }

    // Duplicates are kept: each find is a row of its own.
    void append(const QString &name, const platform::HostPath &foundAt = platform::HostPath()) override;
    void clear() override;
    void remove(int index) override;

private:
    QStringList m_names;
    QList<platform::HostPath> m_foundAt;
};

} // namespace detection
