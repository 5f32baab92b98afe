#include "windows/logwindow.h"

#include <QFont>

namespace {

QFont designFont()
{
    // The design's 8 pt, as 11 pixels at 96 dpi.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

} // namespace

TLogF::TLogF(QWidget *parent) : DesignedDialog(QSize(OuterWidth, OuterHeight), parent)
{
    setupUi(this);
    setFont(designFont());
    // Made after the list, so it goes after it.
    m_log = new ScanLog(this);
    SLOG->display(m_log);
}

TLogF::~TLogF() = default;
