#include "platform/codepage.h"

#include <QStringEncoder>

namespace platform {

QByteArray toCodePage1251(QStringView text)
{
    QStringEncoder whole("windows-1251");
    QByteArray bytes = whole.encode(text);
    if (whole.isValid() && !whole.hasError())
        return bytes;
    // The converter puts its own substitute (0x1A) in place of what it
    // cannot hold, and an encoder stays in error once it met one; "?" is
    // wanted there, so each character outside ASCII gets an encoder of its
    // own.
    bytes.clear();
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].unicode() < 0x80) {
            bytes += char(text[i].unicode());
            ++i;
            continue;
        }
        const qsizetype len =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        QStringEncoder one("windows-1251");
        const QByteArray piece = one.encode(text.mid(i, len));
        bytes += (!one.isValid() || one.hasError() || piece.size() != 1) ? QByteArray(1, '?') : piece;
        i += len;
    }
    return bytes;
}

} // namespace platform
