#pragma once
// The one error convention: code that cannot do what it was asked throws
// Error with the user's text, and the handler's runner (handlers.h) shows it
// in the standard error box.

#include <QString>
#include <stdexcept>

namespace platform {

// An error that reaches the standard error box when no handler catches it.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform
