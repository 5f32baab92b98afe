#include "platform/widgets/lists.h"

#include "platform/widgets/accessibility.h"

#include "platform/files.h"
#include "platform/services.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace platform {

// ---------------------------------------------------------------- PlayListBox

namespace {

// Rows as wide as their text and as high as the list's item height. A row's
// own size hint cannot carry a height alone: an item drops a hint without a
// valid width.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    explicit RowHeightDelegate(PlayListBox *list) : QStyledItemDelegate(list), m_list(list) {}
    // The style's width is kept and the height replaced when the list has one set; an item height
    // of 0 leaves the style's own height.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (m_list->itemHeight() > 0)
            size.setHeight(m_list->itemHeight());
        return size;
    }

private:
    PlayListBox *m_list;
};

// The rows of a box that was given no list of its own.
class OwnRows : public ListRows {
public:
    using ListRows::ListRows;
    const QStringList &names() const override { return m_names; }
    HostPath foundAt(int index) const override { return m_foundAt.value(index); }

    void append(const QString &name, const HostPath &foundAt) override
    {
        m_names << name;
        m_foundAt << foundAt;
        emit appended(count() - 1);
    }
    void clear() override
    {
        if (m_names.isEmpty())
            return;
        m_names.clear();
        m_foundAt.clear();
        emit cleared();
    }
    void remove(int index) override
    {
        if (index < 0 || index >= count())
            return;
        m_names.removeAt(index);
        m_foundAt.removeAt(index);
        emit removed(index);
    }

private:
    QStringList m_names;
    QList<HostPath> m_foundAt;
};

} // namespace

PlayListBox::PlayListBox(QWidget *parent)
    : QListWidget(parent), m_ownList(std::make_unique<OwnRows>()), m_list(m_ownList.get())
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new RowHeightDelegate(this));
    connect(this, &QListWidget::itemSelectionChanged, this, &PlayListBox::updateSelected);
    display(m_ownList.get());
}

void PlayListBox::display(ListRows *list)
{
    disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    const bool hadRows = QListWidget::count() > 0;
    connect(list, &ListRows::appended, this, &PlayListBox::rowAppended);
    connect(list, &ListRows::cleared, this, &PlayListBox::rowsCleared);
    connect(list, &ListRows::removed, this, &PlayListBox::rowRemoved);
    QListWidget::clear();
    for (int i = 0; i < list->count(); ++i)
        addRow(i);
    if (hadRows || list->count() > 0)
        updateSelected();
}

// Cuts the drive, then the extension, then puts the number in front. With index 0, numbers on and
// the other two off, "C:song.mp3" becomes "song.mp3", "song" and at last "1. song". A name without
// a colon or dot passes that step unchanged, and one whose only dot comes first loses all its
// text.
QString PlayListBox::displayText(const QString &name, int index, bool numbers, bool extension, bool drive)
{
    QString text = name;
    if (!drive) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            text = text.mid(colon + 1);
    }
    if (!extension) {
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            text.truncate(dot);
    }
    if (numbers)
        text = QString::number(index + 1) + QStringLiteral(". ") + text;
    return text;
}

QString PlayListBox::displayText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return displayText(items().at(index), index, m_showNumbers, m_showExtension, m_showDrive);
}

void PlayListBox::addRow(int index)
{
    auto *row = new QListWidgetItem(displayText(index));
    // Rows of the same name found in different places read alike; where
    // each was found tells them apart, in a hint and to a screen reader.
    const HostPath place = foundAt(index);
    if (!place.isEmpty()) {
        const QString where = place.windowsText();
        row->setToolTip(where);
        row->setData(Qt::AccessibleDescriptionRole, where);
    }
    QListWidget::addItem(row);
}

void PlayListBox::rowAppended(int index)
{
    addRow(index);
    noteEvent();
}

void PlayListBox::rowsCleared()
{
    QListWidget::clear();
    updateSelected();
    noteEvent();
}

void PlayListBox::rowRemoved(int index)
{
    // takeItem hands the row over to the caller, so it has to be deleted here.
    delete takeItem(index);
    // Later rows move up, and with numbers on their numbers change. Like the
    // list box this stands for, a removal rebuilds the rows and leaves no row
    // selected, so a second Delete cannot take a neighbour by surprise.
    refreshRows(index);
    // In single selection the view moves on to a neighbour when its current row is taken out;
    // clearing both the current row and the selection undoes that.
    setCurrentRow(-1, QItemSelectionModel::Clear);
    clearSelection();
    updateSelected();
    noteEvent();
}

void PlayListBox::setShowNumbers(bool on)
{
    if (on == m_showNumbers)
        return;
    m_showNumbers = on;
    refreshRows();
}

void PlayListBox::setShowExtension(bool on)
{
    if (on == m_showExtension)
        return;
    m_showExtension = on;
    refreshRows();
}

void PlayListBox::setShowDrive(bool on)
{
    if (on == m_showDrive)
        return;
    m_showDrive = on;
    refreshRows();
}

// Starts at the first row whose text can differ: after row 3 is removed, rows 0 to 2 keep their
// numbers. A negative start counts as 0.
void PlayListBox::refreshRows(int from)
{
    // Texts change in place, so the selection and the scroll position stay.
    for (int i = std::max(0, from); i < count(); ++i) {
        QListWidgetItem *row = item(i);
        if (!row)
            break;
        const QString text = displayText(i);
        if (row->text() != text)
            row->setText(text);
    }
}

// An index out of range, such as -1, clears the selection. A change made here reaches m_selected
// through itemSelectionChanged, without a rowPicked.
void PlayListBox::setSelectedIndex(int index)
{
    if (index < 0 || index >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void PlayListBox::updateSelected()
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    // -1 stands for no selection. With single selection the first index is also the only one.
    m_selected = rows.isEmpty() ? -1 : rows.first().row();
    // The refresh step names the selected detection.
    noteEvent();
}

void PlayListBox::mousePressEvent(QMouseEvent *event)
{
    // The right button opens the popup for the row already selected, as in
    // the list box this stands for; it picks nothing.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // -2 means that no press is pending, as -1 already means that no row is selected. With row 2
    // selected, a press on row 5 stores 2 and moves m_selected to 5; the release sees the
    // difference and emits rowPicked. A further press before the release keeps the first value.
    if (m_selectedAtPress == -2)
        m_selectedAtPress = m_selected;
    QListWidget::mousePressEvent(event);
}

void PlayListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
    // Told once the click is over, so that what it opens does not take the
    // button's release.
    const int before = m_selectedAtPress;
    // Reset before the signal goes out, so a slot that runs its own event loop finds no press
    // pending.
    m_selectedAtPress = -2;
    if (before != -2 && before != m_selected)
        emit rowPicked();
}

// A key that leaves the selection where it was, such as Down on the last row, emits nothing.
void PlayListBox::keyPressEvent(QKeyEvent *event)
{
    const int before = m_selected;
    QListWidget::keyPressEvent(event);
    if (m_selected != before)
        emit rowPicked();
}

void PlayListBox::setItemHeight(int height)
{
    if (height == m_itemHeight)
        return;
    m_itemHeight = height;
    // Rows are measured again.
    doItemsLayout();
}

// ---------------------------------------------------------------- DriveChooser

DriveChooser::DriveChooser(QWidget *parent) : QComboBox(parent)
{
    refresh();
}

QChar DriveChooser::drive() const
{
    const QString text = currentText();
    return text.isEmpty() ? QChar() : text.at(0).toUpper();
}

// Looks for the form that refresh stores, so 'c' finds "C:". A letter that is not in the list
// leaves the choice as it is.
void DriveChooser::setDrive(QChar letter)
{
    const int index = findText(QString(letter.toUpper()) + QLatin1Char(':'));
    if (index >= 0)
        setCurrentIndex(index);
}

void DriveChooser::refresh()
{
    // The choice is read before clear() loses it and set again once the letters are in. If that
    // drive is gone, the combo stays on its first entry. Signals are blocked throughout, so a
    // caller that needs the new drive has to ask for it.
    const QChar previous = drive();
    const QSignalBlocker quiet(this);
    clear();
    const QStringList letters = driveLetters();
    for (const QString &letter : letters)
        addItem(letter.toUpper() + QLatin1Char(':'));
    if (!previous.isNull())
        setDrive(previous);
}

// ---------------------------------------------------------------- RecentMenuButton

RecentMenuButton::RecentMenuButton(const QString &caption, QWidget *parent) : QToolButton(parent)
{
    installAccessibility();
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(this);
    menu->setToolTipsVisible(true);
    setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &RecentMenuButton::fillMenu);
}

QString RecentMenuButton::defaultRecordPath()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // The desktop rules say a relative value is to be ignored.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/recently-used.xbel");
}

// Returns at most max local paths, newest first. A record that cannot be opened, or a max of 0 or
// less, gives an empty list.
QStringList RecentMenuButton::recentDocuments(const QString &recordPath, int max)
{
    QFile file(recordPath);
    if (max <= 0 || !file.open(QIODevice::ReadOnly))
        return {};

    struct Document {
        QString path;
        QDateTime when;
    };
    std::vector<Document> documents;
    const auto parseTime = [](QStringView text) {
        QDateTime t = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
        if (!t.isValid())
            t = QDateTime::fromString(text.toString(), Qt::ISODate);
        return t;
    };

    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // A parse error makes atEnd() true, which ends the loop on a damaged record.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"bookmark")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QUrl url(attributes.value(QLatin1String("href")).toString());
        if (!url.isLocalFile())
            continue;
        QDateTime when;
        // The first of the three that parses wins: with an unreadable "modified", "visited" is
        // used. If none parses, the date stays invalid and the document is kept.
        for (const char *key : {"modified", "visited", "added"}) {
            when = parseTime(attributes.value(QLatin1String(key)));
            if (when.isValid())
                break;
        }
        documents.push_back({url.toLocalFile(), when});
    }
    // A damaged record still gives what could be read before the damage.

    std::stable_sort(documents.begin(), documents.end(), [](const Document &a, const Document &b) {
        // Dated documents come before undated ones. The sort is stable, so equal times keep the
        // order of the record.
        if (a.when.isValid() != b.when.isValid())
            return a.when.isValid();
        return a.when > b.when;
    });
    QStringList out;
    for (const Document &d : documents) {
        if (out.size() >= max)
            break;
        out << d.path;
    }
    return out;
}

void RecentMenuButton::fillMenu()
{
    QMenu *m = menu();
    m->clear();
    const QStringList documents = recentDocuments(m_recordPath.isEmpty() ? defaultRecordPath() : m_recordPath, 15);
    if (documents.isEmpty()) {
        // A disabled entry, so the menu has something to show but nothing to choose.
        m->addAction(QStringLiteral("(пусто)"))->setEnabled(false);
        return;
    }
    for (const QString &path : documents) {
        QString name = QFileInfo(path).fileName();
        // Qt takes a single & in an action's text as a mnemonic mark. "R&B.mp3" is stored as
        // "R&&B.mp3" and shown with one &.
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *a = m->addAction(name);
        a->setToolTip(QDir::toNativeSeparators(path));
        // The text holds just the file name with its & doubled, so the full path travels as the
        // action's data.
        a->setData(path);
    }
}

} // namespace platform
