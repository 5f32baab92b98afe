#pragma once
// An icon made only when something first paints or measures it, for the
// many icons that are set on menus and hidden pages at start and never
// painted then.

#include <QIcon>

#include <functional>

namespace platform {

// `make` is called at most once per copy's first use and must not return a
// null icon: the deferred icon says it is not null before it is made.
QIcon deferredIcon(std::function<QIcon()> make);

} // namespace platform
