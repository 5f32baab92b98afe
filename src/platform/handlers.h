#pragma once
// Running a handler: an Error (error.h) or any other exception that escapes
// it is shown in the standard error box and the program goes on.

#include <functional>

class QWidget;

namespace platform {

// Runs a handler the way the desktop runs event handlers: an error that
// escapes it is shown in the standard error box and the program goes on.
// A handler's run is an event for the pollers, before and after it. Asked
// for while the UI thread waits for work run aside, it runs after that work
// (see aside.h); it must then own what it uses.
void runHandler(QWidget *owner, const std::function<void()> &handler);

} // namespace platform
