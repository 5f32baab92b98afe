#include "platform/timestamps.h"

#include "platform/clock.h"
#include "platform/services.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace platform {

namespace {

QString longTimeFormat(const QLocale &locale)
{
    // The desktop our users know writes Russian hours without a leading zero.
    if (locale.language() == QLocale::Russian)
        return QStringLiteral("H:mm:ss");
    QString format = locale.timeFormat(QLocale::LongFormat);
    // No time zone in a time stamp.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    format.remove(zone);
    return format.trimmed();
}

QString shortDate(const QLocale &locale, QDate date)
{
    // The C (or POSIX) locale's short date spells the month ("1 Jan 2027")
    // where the clock beside it shows "01.01.2027": the numeric form there.
    if (locale.language() == QLocale::C)
        return locale.toString(date, QStringLiteral("dd.MM.yyyy"));
    return locale.toString(date, QLocale::ShortFormat);
}

} // namespace

QString timeStampText(const QDateTime &moment)
{
    const QLocale &locale = services().locale;
    QString text = shortDate(locale, moment.date());
    if (moment.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(moment.time(), longTimeFormat(locale));
    return text;
}

QString timeStampText()
{
    Q_ASSERT(services().clock);
    return timeStampText(services().clock->now());
}

} // namespace platform
