#pragma once
// Long file work of a command (a cure of a large file, the delete of a big
// folder tree) done on a thread of its own, so that the window goes on
// repainting and answering the desktop (its "are you alive" pings, the
// screen reader) instead of looking hung. For everything else in the
// program the work is still one long call on the UI thread: while it runs
// no timer ticks, no input is taken and no handler runs. What arrives
// meanwhile waits, and is taken after the work in the order it came, as a
// blocked program takes it.

#include <functional>

class QObject;

namespace platform {

// Runs `work` away from the UI thread and returns when it has ended; what it
// throws is thrown here. The UI thread meanwhile only repaints, handles
// exposes and window moves, and lets the accessibility bridge's calls
// through. The dialogs (services().dialogs) the work uses are shown by the
// UI thread as ever, each a modal box in which the timers tick, while the
// work waits for its answer. Called from inside such work, or with no
// application, it runs the work at once, here.
void runAside(const std::function<void()> &work);

// From inside work run aside: runs `call` on the UI thread, as if the work
// were not aside (timers tick in any loop it opens), and waits for it; what
// it throws is thrown here. Anywhere else it runs `call` at once.
void onUiThread(const std::function<void()> &call);

// Whether the UI thread is waiting for work run aside (and not showing one
// of its boxes): nothing of the program is to run now.
bool waitingForWork();
// Runs `call` at the first turn of the event loop after the wait (or the
// box of the work that ends it); dropped if `context` has gone by then.
void afterWork(QObject *context, std::function<void()> call);

} // namespace platform
