/*
 * Turns exceptions derived from std::exception that escape a handler into an error box, so
 * runHandler's caller carries on.
 */
#include "platform/handlers.h"

#include "platform/dialogs.h"
#include "platform/services.h"

namespace platform {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

void runHandler(QWidget *owner, const std::function<void()> &handler)
{
    noteEvent();
    // Declared outside the try, so the closing event comes after the catch blocks have shown any
    // error box.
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
