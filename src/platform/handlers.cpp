#include "platform/handlers.h"

#include "platform/aside.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/services.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>

namespace platform {

void runHandler(QWidget *owner, const std::function<void()> &handler)
{
    // Asked for while work runs aside (a screen reader pressing a menu
    // item, say): it would run in the middle of that work.
    if (waitingForWork()) {
        afterWork(owner, [owner = QPointer<QWidget>(owner), handler] { runHandler(owner, handler); });
        return;
    }
    noteEvent();
    struct After {
        ~After() { noteEvent(); }
    } after;
    try {
        handler();
    } catch (const Error &e) {
        dialogs().showError(owner, e.message());
    } catch (const std::exception &e) {
        dialogs().showError(owner, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace platform
