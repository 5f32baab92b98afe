/*
 * Describes the range and position the progress controls inherit, in one table under their common
 * base class.
 */
#include "platform/streamedproperties.h"
#include "platform/widgets/indicators.h"

#include <limits>

namespace platform::streamed {

ComponentClass progressControlStreamed()
{
    constexpr qint64 Lowest = std::numeric_limits<int>::min(), Highest = std::numeric_limits<int>::max();
    std::vector<Property> p;
    addControl(p);
    // Min and Max come with a getter and an empty setter; Position alone has code to change it.
    p.push_back(intProperty<ProgressControl>("Min", Lowest, Highest, 0,
                                             [](const ProgressControl &c) { return qint64(c.minimum()); }, {}));
    p.push_back(intProperty<ProgressControl>("Max", Lowest, Highest, 100,
                                             [](const ProgressControl &c) { return qint64(c.maximum()); }, {}));
    // The limits are those of int, which the narrowing relies on; setPosition() then clamps, so
    // 250 in 0..100 becomes 100.
    p.push_back(intProperty<ProgressControl>(
        "Position", Lowest, Highest, 0, [](const ProgressControl &c) { return qint64(c.position()); },
        [](ProgressControl &c, qint64 v) { c.setPosition(int(v)); }));
    return {&ProgressControl::staticMetaObject, std::move(p), {}};
}

} // namespace platform::streamed
