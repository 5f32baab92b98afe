#include "windows/scanloglist.h"

#include <QRegularExpression>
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
    display(&m_ownLog);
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

QString ScanLogList::spokenText(const QString &entry)
{
    // A screen reader would read the marks out; a line end is a pause.
    QStringList lines = entry.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    lines.removeAll(QString());
    return lines.join(QStringLiteral(", "));
}

void ScanLogList::addRow(const QString &entry)
{
    auto *row = new QListWidgetItem(rowText(entry));
    if (entry.contains(QLatin1Char('\r')) || entry.contains(QLatin1Char('\n')))
        row->setData(Qt::AccessibleTextRole, spokenText(entry));
    addItem(row);
}

void ScanLogList::display(ScanLog *log)
{
    disconnect(m_log, nullptr, this, nullptr);
    m_log = log;
    connect(log, &ScanLog::appended, this, [this](int index) { addRow(m_log->entries().at(index)); });
    connect(log, &ScanLog::cleared, this, &QListWidget::clear);
    clear();
    for (const QString &entry : log->entries())
        addRow(entry);
}

void ScanLog::append(const QString &entry)
{
    m_entries << entry;
    emit appended(count() - 1);
}

void ScanLog::clear()
{
    m_entries.clear();
    emit cleared();
}
