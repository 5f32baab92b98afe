#include "platform/timestamps.h"

#include "platform/services.h"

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

} // namespace

QString timeStampText(const QDateTime &moment)
{
    const QLocale &locale = services().locale;
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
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
