#pragma once
// Text in the single-byte Cyrillic code page (1251) that the program's files
// are written in.

#include <QByteArray>
#include <QStringView>

namespace platform {

// Each character becomes its byte in code page 1251; one that the code page
// cannot hold becomes "?".
QByteArray toCodePage1251(QStringView text);

} // namespace platform
