#pragma once
// Command and input controls: the XP-style button, the path edit, the page
// control with its pages, the clock, and how a track bar reports its
// changes. Command widgets are keyboard-reachable and expose their caption
// and a press action to screen readers, as standard Qt buttons do.

#include "platform/widgets/application.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractSlider;
class QAction;

namespace platform {

class TTimer;

// Runs the handler on every change a track bar reports, as the desktop's
// track bar does: each step of the user's move by mouse, wheel or keys, also
// one that leaves it where it was (a key pressed at its end), and every
// change of its position by program.
void onTrackBarChange(QAbstractSlider *bar, QObject *context, std::function<void()> handler);

// A clock showing the date (in its date format) and the time.
class DigitalClock : public QLabel, private MinimisedFollower {
    Q_OBJECT
public:
    explicit DigitalClock(QWidget *parent = nullptr);
    ~DigitalClock() override;
    void setDateFormat(const QString &format);

private:
    void showTime();
    void applicationMinimisedChanged(bool minimised) override;
    QString m_dateFormat = QStringLiteral("dd.MM.yyyy");
    std::unique_ptr<TTimer> m_timer;
};

// The XP-style push button.
class XPButton : public QPushButton {
    Q_OBJECT
public:
    explicit XPButton(const QString &caption, QWidget *parent = nullptr);
    // As a form makes it: the caption comes after.
    explicit XPButton(QWidget *parent = nullptr) : XPButton(QString(), parent) {}
};

// The path edit with its own browse button, which opens the folder dialog
// and puts the chosen folder into the edit.
class DirectoryEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DirectoryEdit(QWidget *parent = nullptr);
    QAction *browseAction() const { return m_browse; }
    void browse();

private:
    QAction *m_browse;
};

// A page of a page control, with its caption.
class TabSheet : public QWidget {
    Q_OBJECT
public:
    TabSheet(const QString &caption, QWidget *parent = nullptr);
    // As a form makes it: the caption comes after.
    explicit TabSheet(QWidget *parent = nullptr) : TabSheet(QString(), parent) {}
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

private:
    QString m_caption;
};

// A page control; its tabs can be hidden.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);
    void addPage(TabSheet *page);
    TabSheet *page(int index) const;
    int pageCount() const { return count(); }
    TabSheet *activePage() const;
    void setActivePage(TabSheet *page);
    bool tabsVisible() const { return m_tabsVisible; }
    void setTabsVisible(bool visible);

protected:
    void tabInserted(int index) override;

private:
    bool m_tabsVisible = true;
};

} // namespace platform
