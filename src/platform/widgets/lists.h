#pragma once
// Lists and choosers: the detection list box, the drive chooser and the
// recent-documents menu button.

#include "platform/files/handles.h"
#include "platform/widgets/listrows.h"

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <memory>

namespace platform {

// The play-list list box: shows a list of rows (its own until it is given
// one; the program gives it the detection list), each row the bare name with the display options applied (drive part,
// extension, number), its hint and accessible description the Windows-style
// place where it was found. At most one row is selected.
class PlayListBox : public QListWidget {
    Q_OBJECT
public:
    explicit PlayListBox(QWidget *parent = nullptr);
    // Shows list from now on; the list outlives the box.
    void display(ListRows *list);
    ListRows &list() const { return *m_list; }

    const QStringList &items() const { return m_list->names(); }
    int count() const { return m_list->count(); }
    // Appends a name to the list shown; foundAt is the exact host path it
    // was found at, never shown.
    void addItem(const QString &name, const HostPath &foundAt = HostPath()) { m_list->append(name, foundAt); }
    HostPath foundAt(int index) const { return m_list->foundAt(index); }
    void clearItems() { m_list->clear(); }
    void deleteItem(int index) { m_list->remove(index); }
    // The row text shown for the item at index.
    QString displayText(int index) const;
    static QString displayText(const QString &name, int index, bool numbers, bool extension, bool drive);

    bool showNumbers() const { return m_showNumbers; }
    bool showExtension() const { return m_showExtension; }
    bool showDrive() const { return m_showDrive; }
    void setShowNumbers(bool on);
    void setShowExtension(bool on);
    void setShowDrive(bool on);

    // The selected row, -1 for none; cheap enough for a poller.
    int selectedIndex() const { return m_selected; }
    bool isItemSelected(int index) const { return index >= 0 && index == m_selected; }
    void setSelectedIndex(int index);

    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int height); // 0 = the font's

signals:
    // The user changed the selected row, with the mouse or the keyboard
    // (never raised for a change the program makes).
    void rowPicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addRow(int index);
    void refreshRows(int from = 0);
    void updateSelected();
    void rowAppended(int index);
    void rowsCleared();
    void rowRemoved(int index);
    std::unique_ptr<ListRows> m_ownList;
    ListRows *m_list;
    int m_selected = -1;
    int m_selectedAtPress = -2; // -2: no press under way
    int m_itemHeight = 0;
    bool m_showNumbers = false;
    bool m_showExtension = false;
    bool m_showDrive = true;
};

// The drive chooser: lists the drive map's letters as "C:".
class DriveChooser : public QComboBox {
    Q_OBJECT
public:
    explicit DriveChooser(QWidget *parent = nullptr);
    // The chosen drive's letter, upper case (a null QChar when there is none).
    QChar drive() const;
    void setDrive(QChar letter);
    void refresh();
};

// The recent-documents menu button: drops down the user's most recent
// documents from the desktop's record.
class RecentMenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit RecentMenuButton(const QString &caption, QWidget *parent = nullptr);
    // As a form makes it: the caption (the button's text) comes after.
    explicit RecentMenuButton(QWidget *parent = nullptr) : RecentMenuButton(QString(), parent) {}
    // The desktop's record of recently used files.
    static QString defaultRecordPath();
    // The most recent documents of a record, newest first, at most max.
    static QStringList recentDocuments(const QString &recordPath, int max = 15);
    void setRecordPath(const QString &path) { m_recordPath = path; }

private:
    void fillMenu();
    QString m_recordPath;
};

} // namespace platform
