#pragma once
// The wall clock and the time stamps the program writes with it.

#include <QDateTime>
#include <QString>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// "22.12.2026 2:48:48": short date, blank, long time, no time zone, in the
// installed locale (the C locale's date in numbers); the time is left out at
// exactly midnight.
QString timeStampText(const QDateTime &moment);
// The same for the installed clock's now.
QString timeStampText();

} // namespace platform
