/*
 * Stores an error's text in two forms.
 */
#include "platform/error.h"

namespace platform {

// The base gets UTF-8 for what(); m_message keeps the QString.
Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

} // namespace platform
