#include "platform/handlers.h"

#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/services.h"

#include <QString>
#include <exception>

namespace platform {

void runHandler(QWidget *owner, const std::function<void()> &handler)
{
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
