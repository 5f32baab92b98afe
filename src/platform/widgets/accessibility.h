#pragma once
// What the widgets tell a screen reader as they change.

class QWidget;
class QString;

namespace platform {

// "Горит", "Не горит" or, for an active LED, "Мигает".
QString lampStateText(const QWidget *lamp);
void announceDescription(QWidget *w);
// Said of a widget on screen only.
void announceValue(QWidget *w, int value);

} // namespace platform
