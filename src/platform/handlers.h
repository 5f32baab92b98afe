#pragma once
// The one error convention and running a handler: code that cannot do what
// it was asked throws Error with the user's text; the handler's runner shows
// it in the standard error box and the program goes on.

#include <QString>
#include <functional>
#include <stdexcept>

class QWidget;

namespace platform {

// An error that reaches the standard error box when no handler catches it.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Runs a handler the way the desktop runs event handlers: an error that
// escapes it is shown in the standard error box and the program goes on.
// A handler's run is an event for the pollers, before and after it. Asked
// for while the UI thread waits for work run aside, it runs after that work
// (see aside.h); it must then own what it uses.
void runHandler(QWidget *owner, const std::function<void()> &handler);

} // namespace platform
