#pragma once
// What the detection list box shows: bare names in order, each with the
// exact host path it was found at. The box knows nothing of what a row
// means; the list that fills it lives above the platform.

#include "platform/files/handles.h"

#include <QObject>
#include <QStringList>

namespace platform {

class ListRows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const QStringList &names() const = 0;
    int count() const { return int(names().size()); }
    virtual HostPath foundAt(int index) const = 0;

    virtual void append(const QString &name, const HostPath &foundAt) = 0;
    virtual void clear() = 0;
    virtual void remove(int index) = 0;

signals:
    void appended(int index);
    void cleared();
    void removed(int index);
};

} // namespace platform
