#include "windows/logwindow.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/services.h"

#include <QDir>
#include <QFont>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>

namespace {

// Every row of the log is 13 pixels high whatever the font; the width stays
// the text's own, so the horizontal scroll range follows the widest row.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), ScanLogList::RowHeight};
    }
};

QFont designFont()
{
    // The design's 8 pt, as 11 pixels at 96 dpi.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

} // namespace

ScanLogList::ScanLogList(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new FixedRowDelegate(this));
    // Not uniform sizes: those take every row's width from the last row, and
    // a wide detection row followed by a short finish line would be cut off.
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QString ScanLogList::rowText(const QString &entry)
{
    // A row cannot break; show where the entry's lines end instead.
    static const QString mark = QStringLiteral("\u00B6 ");
    QString text = entry;
    text.replace(QLatin1String("\r\n"), mark);
    text.replace(QLatin1Char('\r'), mark);
    text.replace(QLatin1Char('\n'), mark);
    return text;
}

void ScanLogList::append(const QString &entry)
{
    m_entries << entry;
    addItem(rowText(entry));
}

void ScanLogList::clearEntries()
{
    m_entries.clear();
    clear();
}

TLogF::TLogF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LogF"));
    setWindowTitle(QStringLiteral("Отчет сканирования"));
    setFont(designFont());
    setFixedSize(ClientWidth, ClientHeight);
    setSizeGripEnabled(false);

    SLOG = new ScanLogList(this);
    SLOG->setObjectName(QStringLiteral("SLOG"));
    SLOG->setGeometry(0, 0, ClientWidth, 241);

    JvXPButton1 = new platform::XPButton(QStringLiteral("Закрыть"), this);
    JvXPButton1->setObjectName(QStringLiteral("JvXPButton1"));
    const QSize button(75, 25);
    JvXPButton1->setGeometry((ClientWidth - button.width()) / 2, 241 + (ClientHeight - 241 - button.height()) / 2,
                             button.width(), button.height());
    JvXPButton1->setAutoDefault(false);
    wireCommands();
}

TLogF::~TLogF() = default;

void TLogF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    platform::centreOnScreen(this);
}

// Escape does not close the window: its ways out are "Закрыть" and the close
// box, as in the other windows.
void TLogF::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
