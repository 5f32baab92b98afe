#include "detection/detectionlist.h"

namespace detection {

void DetectionList::append(const QString &name, const platform::HostPath &foundAt)
{
    m_names << name;
    m_foundAt << foundAt;
    emit appended(count() - 1);
}

void DetectionList::clear()
{
    // The monitor clears the list on every tick: an empty list stays as it
    // is, and nobody is told.
    if (m_names.isEmpty())
        return;
    m_names.clear();
    m_foundAt.clear();
    emit cleared();
}

void DetectionList::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    m_names.removeAt(index);
    m_foundAt.removeAt(index);
    emit removed(index);
}

} // namespace detection
