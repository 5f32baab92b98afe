#include "platform/codepage.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <QStringEncoder>
#endif

namespace platform {

#ifdef Q_OS_WIN

// Qt knows non-Unicode code pages only through ICU, which Windows builds of
// Qt usually lack; the system's own converter is always there.
QByteArray toCodePage1251(QStringView text)
{
    if (text.isEmpty())
        return {};
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = int(text.size());
    const int size = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, "?", nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, "?", nullptr);
    return bytes;
}

#else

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

#endif

} // namespace platform
