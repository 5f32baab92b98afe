#pragma once
// The time stamps the program writes, by the installed clock (clock.h) and
// locale.

#include <QString>

class QDateTime;

namespace platform {

// "22.12.2026 2:48:48": short date, blank, long time, no time zone, in the
// installed locale (the C locale's date in numbers); the time is left out at
// exactly midnight.
QString timeStampText(const QDateTime &moment);
// The same for the installed clock's now.
QString timeStampText();

} // namespace platform
