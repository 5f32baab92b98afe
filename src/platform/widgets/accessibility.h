#pragma once
// How our widgets appear to a screen reader, and what they tell it as they
// change.

class QWidget;
class QString;

namespace platform {

// Makes the screen reader's view of our widgets, and of the toolkit's
// labels, separator lines and toolbar buttons, ours. Each of our widgets
// does it as it is made; a window does it before any of its controls is
// read.
void installAccessibility();

// "Горит", "Не горит" or, for an active LED, "Мигает".
QString lampStateText(const QWidget *lamp);
void announceDescription(QWidget *w);
// Said of a widget on screen only.
void announceValue(QWidget *w, int value);

} // namespace platform
