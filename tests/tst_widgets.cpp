// The look-alike widgets on their own: no windows of the program, only a
// virtual timer queue and a fixed wall clock.

#include "fixture.h"

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/timers.h"
#include "platform/widgets/application.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/indicators.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/menupainter.h"
#include "platform/widgets/panels.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace platform;

namespace {

// Answers the folder dialog and remembers what it was asked.
class FolderDialogs : public Dialogs {
public:
    // An empty optional is what browseFolder hands back for a cancelled dialog, and it stays empty
    // until a test sets a path.
    std::optional<QString> answer;
    // Gains one title per browseFolder call. The object lives as long as the whole test run, so a
    // test that compares this list should clear it afterwards.
    QStringList titles;
    void showMessage(QWidget *, const QString &) override {}
    void showError(QWidget *, const QString &) override {}
    std::optional<QString> browseFolder(QWidget *, const QString &title) override
    {
        titles << title;
        return answer;
    }
    std::optional<ChosenFile> saveFile(QWidget *, const SaveFileRequest &) override { return std::nullopt; }
    using platform::Dialogs::showModal;
    // Returns at once without running the dialog, so a test cannot hang in a modal loop.
    // Overriding the name would hide base overloads of showModal, hence the using declaration
    // above.
    void showModal(QDialog *) override {}
};

// Asks through the accessibility interface, the way a screen reader does, not through the widget's
// own getters. A widget without an interface gives an empty string, so the caller's comparison
// fails instead of crashing.
QString accessibleName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Values go into the XML exactly as given, with no escaping, so callers pass addresses already
// percent-encoded and attributes already quoted. The QFile closes on return, so the record is
// complete on disk before a test reads it.
void writeRecord(const QString &path, const QList<QStringList> &bookmarks)
{
    // Each bookmark: href, then attribute=value pairs.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\">\n";
    // Each inner list must hold at least the href, since first() needs an element. An empty outer
    // list is fine and yields a well-formed record without bookmarks.
    for (const QStringList &b : bookmarks) {
        xml += "  <bookmark href=\"" + b.first().toUtf8() + "\"";
        for (int i = 1; i < b.size(); ++i)
            xml += " " + b.at(i).toUtf8();
        xml += ">\n    <info/>\n  </bookmark>\n";
    }
    xml += "</xbel>\n";
    QFile f(path);
    // QVERIFY leaves the function with a plain return on failure, which is why this helper returns
    // void.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
}

} // namespace

// Qt Test runs the private slots in order on one object, so the queue, clock and dialogs below are
// shared by the tests. Virtual time keeps adding up from test to test, so checks count from the
// moment a timer starts; whatever a test changes in the shared state it has to put back.
class WidgetsTest : public QObject {
    Q_OBJECT

    TimerQueue queue{TimerQueue::Mode::Virtual};
    // Moves only when a test assigns its moment; advancing the queue fires timers but leaves this
    // time alone.
    FixedClock clock;
    FolderDialogs folderDialogs;

private slots:
    void initTestCase()
    {
        // A fixed style keeps metrics and painting independent of the desktop the tests run on. It
        // must be in place before the first widget is made.
        QApplication::setStyle(QStringLiteral("Fusion"));
        Services &s = services();
        // The services get pointers to members of this object, set here before any test builds a
        // widget that needs timers, time or dialogs.
        s.timers = &queue;
        s.clock = &clock;
        s.dialogs = &folderDialogs;
        s.locale = QLocale(QLocale::Russian, QLocale::Russia);
    }
    // Runs after every test function, also after one that failed halfway, so a broken
    // ledHoldsWhileMinimised cannot leave later LEDs frozen.
    void cleanup() { setApplicationMinimised(false); }

    void playListDisplay_data();
    void playListDisplay();
    void playListKeepsSelectionAcrossOptions();
    void playListDeleteItem();

    void ledBlinksInVirtualTime();
    void ledHoldsWhileMinimised();
    void ledOnAPanelShowsThePanelAroundItsLamp_data();
    void ledOnAPanelShowsThePanelAroundItsLamp();

    void toggleSwitchClickAndInsert();
    void progressClamps_data();
    void progressClamps();

    void recentDocumentsNewestFirst();
    void recentMenuPlaceholder();

    void taskPanelKeyboard();
    void accessibleNames();
    void formMadeWidgets();

    void driveChooserFollowsMap();
    void clockFollowsWallClock();
    void directoryEditBrowse();
    void menuPainterLifetime();
};

// The index is zero-based while the number shown is index + 1: index 2 gives "3. ". The options
// work on the text in a fixed order: drive off, then extension off, then the number in front.
void WidgetsTest::playListDisplay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<bool>("extension");
    QTest::addColumn<bool>("drive");
    QTest::addColumn<QString>("shown");

    QTest::newRow("all on") << "Copy.exe" << 0 << true << true << true << "1. Copy.exe";
    QTest::newRow("window start, third row") << "Host.exe" << 2 << true << true << true << "3. Host.exe";
    QTest::newRow("control defaults") << "Copy.exe" << 0 << false << false << true << "Copy";
    QTest::newRow("numbers, no extension") << "Copy.exe" << 0 << true << false << true << "1. Copy";
    QTest::newRow("no dot") << "README" << 4 << true << false << true << "5. README";
    // The extension starts at the last dot, so only ".gz" goes.
    QTest::newRow("two dots") << "archive.tar.gz" << 0 << false << false << true << "archive.tar";
    QTest::newRow("drive kept") << "C:\\Temp\\a.exe" << 0 << false << true << true << "C:\\Temp\\a.exe";
    // Dropping the drive removes the text up to and including the first colon; the backslash after
    // it stays.
    QTest::newRow("drive dropped") << "C:\\Temp\\a.exe" << 0 << false << true << false << "\\Temp\\a.exe";
    QTest::newRow("only the first colon") << "a:b:c.txt" << 0 << false << true << false << "b:c.txt";
    // Without the drive the name is "\x.y\file". Its last dot sits in the folder name, and the cut
    // there does not stop at the backslash, which leaves "\x"; index 1 then adds "2. ".
    QTest::newRow("drive then extension") << "C:\\x.y\\file" << 1 << true << false << false << "2. \\x";
    QTest::newRow("colon absent, drive off") << "Temp1.exe" << 0 << false << true << false << "Temp1.exe";
    // A dot in first place counts as the start of the extension, so nothing remains to show.
    QTest::newRow("leading dot") << ".hidden" << 0 << false << false << true << "";
}

void WidgetsTest::playListDisplay()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(bool, numbers);
    QFETCH(bool, extension);
    QFETCH(bool, drive);
    QFETCH(QString, shown);
    // The static function is checked first, by itself, so a failure here points at the text rules
    // and one further down at the widget.
    QCOMPARE(PlayListBox::displayText(name, index, numbers, extension, drive), shown);

    // The rows on screen say the same.
    PlayListBox list;
    // The number comes from the row's position, so filler rows push the name to the wanted index.
    for (int i = 0; i < index; ++i)
        list.addItem(QStringLiteral("pad%1").arg(i));
    list.addItem(name);
    // The options are set after the rows exist, so each setter has to rewrite rows already in the
    // list.
    list.setShowNumbers(numbers);
    list.setShowExtension(extension);
    list.setShowDrive(drive);
    QCOMPARE(list.item(index)->text(), shown);
    QCOMPARE(list.displayText(index), shown);
    // The stored name stays whole whatever the options hide; only the shown text is shortened.
    QCOMPARE(list.items().at(index), name);
}

void WidgetsTest::playListKeepsSelectionAcrossOptions()
{
    PlayListBox list;
    // These defaults are the combination that the "control defaults" row uses.
    QCOMPARE(list.showNumbers(), false);
    QCOMPARE(list.showExtension(), false);
    QCOMPARE(list.showDrive(), true);
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);

    list.setShowNumbers(true);
    list.setShowExtension(true);
    list.addItem(QStringLiteral("Copy.exe"), HostPath::fromBytes("/host/c/Copy.exe"));
    list.addItem(QStringLiteral("Auto.exe"), HostPath::fromBytes("/host/c/Auto.exe"));
    list.addItem(QStringLiteral("Flash.scr"), HostPath::fromBytes("/host/d/Flash.scr"));
    QCOMPARE(list.count(), 3);
    // Adding rows selects none of them; -1 means no selection.
    QCOMPARE(list.selectedIndex(), -1);

    // Selects through the view's own item, as a click would, so selectedIndex() has to follow the
    // view and not just calls to setSelectedIndex().
    list.item(1)->setSelected(true);
    QCOMPARE(list.selectedIndex(), 1);
    list.item(2)->setSelected(true); // single selection: the other goes
    QCOMPARE(list.selectedIndex(), 2);
    QVERIFY(!list.item(1)->isSelected());

    // Each setter rewrites the row texts, and after three rewrites in a row the selection must
    // still be on the same row.
    list.setShowExtension(false);
    list.setShowNumbers(false);
    list.setShowDrive(false);
    QCOMPARE(shownRows(list), (QStringList{"Copy", "Auto", "Flash"}));
    QCOMPARE(list.selectedIndex(), 2);
    QVERIFY(list.item(2)->isSelected());
    QVERIFY(list.isItemSelected(2));
    QVERIFY(!list.isItemSelected(0));
    QCOMPARE(list.items(), (QStringList{"Copy.exe", "Auto.exe", "Flash.scr"}));

    list.clearItems();
    QCOMPARE(list.count(), 0);
    // Asks the base class too, so that both the control's own count and the rows really in the
    // view are known to be zero.
    QCOMPARE(list.QListWidget::count(), 0);
    QCOMPARE(list.selectedIndex(), -1);
    // An index past the end gives a default HostPath instead of reading beyond the list.
    QCOMPARE(list.foundAt(0), HostPath());
}

void WidgetsTest::playListDeleteItem()
{
    PlayListBox list;
    list.setShowNumbers(true);
    list.setShowExtension(true);
    list.addItem(QStringLiteral("Copy.exe"), HostPath::fromBytes("/c/Copy.exe"));
    list.addItem(QStringLiteral("Auto.exe"), HostPath::fromBytes("/c/Auto.exe"));
    list.addItem(QStringLiteral("Host.exe"), HostPath::fromBytes("/d/Host.exe"));
    list.setSelectedIndex(2);
    QCOMPARE(list.selectedIndex(), 2);

    // A removal rebuilds the rows: later ones are renumbered, none stays selected.
    list.deleteItem(0);
    QCOMPARE(list.items(), (QStringList{"Auto.exe", "Host.exe"}));
    QCOMPARE(shownRows(list), (QStringList{"1. Auto.exe", "2. Host.exe"}));
    // The paths must move up together with the names, otherwise a row would lead to its
    // neighbour's file.
    QCOMPARE(list.foundAt(0), HostPath::fromBytes("/c/Auto.exe"));
    QCOMPARE(list.foundAt(1), HostPath::fromBytes("/d/Host.exe"));
    QCOMPARE(list.selectedIndex(), -1);
    QVERIFY(!list.item(0)->isSelected() && !list.item(1)->isSelected());

    // Now the selected row itself goes. The selection must not slide to the row that remains.
    list.setSelectedIndex(1);
    list.deleteItem(1);
    QCOMPARE(list.items(), QStringList{"Auto.exe"});
    QCOMPARE(list.selectedIndex(), -1);
    QVERIFY(!list.item(0)->isSelected());

    list.deleteItem(5); // out of range: nothing
    list.deleteItem(-1);
    QCOMPARE(shownRows(list), QStringList{"1. Auto.exe"});
}

void WidgetsTest::ledBlinksInVirtualTime()
{
    Led led;
    QVERIFY(!led.active());
    QVERIFY(!led.lit());
    queue.advance(5000);
    QVERIFY(!led.lit()); // inactive: holds

    // Advancing 299 and then 1 pins the change to exactly 300: one step early the lamp is still
    // off, on the step it lights.
    led.setInterval(300);
    led.setActive(true);
    queue.advance(299);
    QVERIFY(!led.lit());
    queue.advance(1);
    QVERIFY(led.lit());
    queue.advance(300);
    QVERIFY(!led.lit());
    queue.advance(300);
    QVERIFY(led.lit());

    // Switched off while lit, so that holding the look can be told apart from going dark. The 3000
    // that pass are ten intervals without a change.
    led.setActive(false);
    queue.advance(3000);
    QVERIFY(led.lit()); // holds its look

    // Put out by hand first, so that the next change is visible as a lighting up.
    led.setLit(false);
    led.setActive(true); // the countdown starts again from now
    queue.advance(299);
    QVERIFY(!led.lit());
    queue.advance(1);
    QVERIFY(led.lit());

    // The change of interval falls right on a toggle, so the full 550 counts from here: still lit
    // after 549, off one later.
    led.setInterval(550);
    queue.advance(549);
    QVERIFY(led.lit());
    queue.advance(1);
    QVERIFY(!led.lit());
}

void WidgetsTest::ledHoldsWhileMinimised()
{
    Led led;
    led.setInterval(300);
    led.setActive(true);
    queue.advance(300);
    QVERIFY(led.lit());

    // The LED stays active; it is the minimised state alone that must stop the blinking.
    setApplicationMinimised(true);
    QVERIFY(applicationMinimised());
    for (int i = 0; i < 5; ++i) {
        // Checked after each interval, since a lamp that went on blinking would look right again
        // after every second one.
        queue.advance(300);
        QVERIFY(led.lit());
    }

    // The five intervals missed are not made up for: each further 300 brings one change, first
    // off, then lit.
    setApplicationMinimised(false);
    queue.advance(300);
    QVERIFY(!led.lit());
    queue.advance(300);
    QVERIFY(led.lit());
}

void WidgetsTest::ledOnAPanelShowsThePanelAroundItsLamp_data()
{
    QTest::addColumn<TColor>("from");
    QTest::addColumn<TColor>("to");
    QTest::addColumn<bool>("lit");
    // Equal end colours make a flat panel, which separates the lamp's own painting from any
    // rounding in the gradient.
    QTest::newRow("flat, unlit") << TColor(0x00903B09) << TColor(0x00903B09) << false;
    QTest::newRow("flat, lit") << TColor(0x00903B09) << TColor(0x00903B09) << true;
    QTest::newRow("gradient") << TColor(0x00DA9C7E) << TColor(0x00DE5C0E) << true;
}

// The LED paints the panel under its corners itself; what it shows must be
// what the panel shows there, and its lamp in the middle.
void WidgetsTest::ledOnAPanelShowsThePanelAroundItsLamp()
{
    QFETCH(TColor, from);
    QFETCH(TColor, to);
    QFETCH(bool, lit);
    GradientPanel panel;
    panel.resize(60, 40);
    panel.setColors(from, to);
    // Taken before the LED exists, so it holds the bare panel that the corners are compared with.
    const QImage bare = panel.grab().toImage();
    auto *led = new Led(&panel);
    // A 17 by 17 square at (20, 12) covers x 20 to 36 and y 12 to 28. That gives the four corner
    // points below, and (28, 20), eight pixels in from the top left, as its middle.
    led->setGeometry(20, 12, 17, 17);
    led->setLit(lit);
    const QImage shown = panel.grab().toImage();
    // A gradient drawn over a part may round a step differently.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    for (const QPoint corner : {QPoint(20, 12), QPoint(36, 12), QPoint(20, 28), QPoint(36, 28)})
        QVERIFY2(near(shown.pixelColor(corner), bare.pixelColor(corner)),
                 qPrintable(shown.pixelColor(corner).name() + " / " + bare.pixelColor(corner).name()));
    const QColor middle = shown.pixelColor(28, 20);
    // Compares the share of green and red instead of exact colours, so the lamp's shading may
    // change as long as lit stays clearly green and unlit clearly red.
    QVERIFY2(lit ? middle.green() > 2 * middle.red() : middle.red() > 2 * middle.green(), qPrintable(middle.name()));
}

void WidgetsTest::toggleSwitchClickAndInsert()
{
    QWidget window;
    auto *sw = new ToggleSwitch(&window);
    // No layout sizes the switch, so it takes its own hint; the mouse click below aims at the
    // middle of that area.
    sw->resize(sw->sizeHint());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Two spies tell a press from a mere change of state: clicked counts presses, toggled counts
    // changes however they came about.
    QSignalSpy clicked(sw, &QAbstractButton::clicked);
    QSignalSpy toggled(sw, &QAbstractButton::toggled);
    QVERIFY(!sw->isChecked());
    QCOMPARE(sw->focusPolicy(), Qt::StrongFocus);

    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->rect().center());
    QVERIFY(sw->isChecked());
    QCOMPARE(clicked.count(), 1);

    // Insert flips the switch without counting as a click: toggled goes to 2 while clicked stays
    // at 1. Code that listens to clicked alone does not hear of this key.
    QTest::keyClick(sw, Qt::Key_Insert);
    QVERIFY(!sw->isChecked());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(toggled.count(), 2);

    QTest::keyClick(sw, Qt::Key_Insert);
    QVERIFY(sw->isChecked());
    QCOMPARE(clicked.count(), 1);

    // Space goes the ordinary button way, so here clicked rises as well.
    QTest::keyClick(sw, Qt::Key_Space);
    QVERIFY(!sw->isChecked());
    QCOMPARE(clicked.count(), 2);
}

// The two int limits catch a clamp that first does arithmetic on the value and overflows.
void WidgetsTest::progressClamps_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("position");
    QTest::newRow("below") << -7 << 0;
    QTest::newRow("lowest") << 0 << 0;
    QTest::newRow("inside") << 42 << 42;
    QTest::newRow("highest") << 100 << 100;
    QTest::newRow("just above") << 101 << 100;
    QTest::newRow("far above") << std::numeric_limits<int>::max() << 100;
    QTest::newRow("far below") << std::numeric_limits<int>::min() << 0;
}

void WidgetsTest::progressClamps()
{
    QFETCH(int, set);
    QFETCH(int, position);
    XPProgressBar xp;
    PercentGauge gauge;
    GradientProgressBar gradient;
    // Going through the common base shows that the three bars keep the same 0 to 100 range.
    for (ProgressControl *c : std::initializer_list<ProgressControl *>{&xp, &gauge, &gradient}) {
        // Starts from 50, which no row expects, so a setter that ignored an out-of-range value
        // instead of clamping it would be caught.
        c->setPosition(50);
        c->setPosition(set);
        QCOMPARE(c->position(), position);
    }
}

void WidgetsTest::recentDocumentsNewestFirst()
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("recently-used.xbel"));
    // The numbers are padded to two digits, so i = 7 gives doc07.txt and the minute 10:07, keeping
    // the time stamps well formed.
    QList<QStringList> bookmarks;
    // Twenty documents modified a minute apart, written oldest first.
    for (int i = 0; i < 20; ++i)
        bookmarks << QStringList{
            QStringLiteral("file:///home/u/doc%1.txt").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("added=\"2020-01-01T00:00:00Z\""),
            QStringLiteral("modified=\"2026-12-20T10:%1:00.123456Z\"").arg(i, 2, 10, QLatin1Char('0'))};
    // Without "modified" the visit counts, then the addition.
    bookmarks << QStringList{QStringLiteral("file:///home/u/visited.odt"),
                             QStringLiteral("added=\"2020-01-01T00:00:00Z\""),
                             QStringLiteral("visited=\"2026-12-20T10:15:30Z\"")};
    // The "#" has to be written as %23, or a URL parser would take the rest as a fragment. The
    // list must give the decoded name.
    bookmarks << QStringList{QStringLiteral("file:///home/u/%D0%BE%D1%82%D1%87%D0%B5%D1%82%20%231.doc"),
                             QStringLiteral("added=\"2026-12-21T08:00:00Z\"")};
    // Not a file on this machine.
    bookmarks << QStringList{QStringLiteral("https://example.invalid/page.html"),
                             QStringLiteral("modified=\"2026-12-22T00:00:00Z\"")};
    // The https entry carries the latest time in the record, so it would come first if it were not
    // left out.
    writeRecord(record, bookmarks);

    const QStringList docs = RecentMenuButton::recentDocuments(record);
    // Of the 22 local files the default limit keeps 15: the document added on the 21st, doc19 to
    // doc16, visited.odt, then doc15 to doc07. The visit at 10:15:30 falls between doc16 at 10:16
    // and doc15 at 10:15.
    QCOMPARE(docs.size(), 15);
    QCOMPARE(docs.at(0), QStringLiteral("/home/u/отчет #1.doc"));
    QCOMPARE(docs.at(1), QStringLiteral("/home/u/doc19.txt"));
    QCOMPARE(docs.at(4), QStringLiteral("/home/u/doc16.txt"));
    QCOMPARE(docs.at(5), QStringLiteral("/home/u/visited.odt"));
    QCOMPARE(docs.at(6), QStringLiteral("/home/u/doc15.txt"));
    QCOMPARE(docs.last(), QStringLiteral("/home/u/doc07.txt"));

    // The limit applies after sorting, so a smaller one gives the beginning of the same list.
    QCOMPARE(RecentMenuButton::recentDocuments(record, 3),
             (QStringList{"/home/u/отчет #1.doc", "/home/u/doc19.txt", "/home/u/doc18.txt"}));
    // A record that does not exist is an empty list, not an error.
    QVERIFY(RecentMenuButton::recentDocuments(dir.filePath(QStringLiteral("missing.xbel"))).isEmpty());

    // The menu shows the names, filled anew on each drop-down.
    RecentMenuButton button(QStringLiteral("Просмотр"));
    button.setRecordPath(record);
    QCOMPARE(button.popupMode(), QToolButton::InstantPopup);
    // Sent by hand in place of a real drop-down. The second time shows that filling replaces the
    // old entries: 15 actions, not 30.
    emit button.menu()->aboutToShow();
    emit button.menu()->aboutToShow();
    const QList<QAction *> actions = button.menu()->actions();
    QCOMPARE(actions.size(), 15);
    QCOMPARE(actions.first()->text(), QStringLiteral("отчет #1.doc"));
    QCOMPARE(actions.at(1)->text(), QStringLiteral("doc19.txt"));
    QVERIFY(actions.first()->isEnabled());
}

void WidgetsTest::recentMenuPlaceholder()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.xbel"));
    writeRecord(empty, {});
    // A record without bookmarks and one that is missing must look the same: a single disabled
    // row, so the menu never drops down blank.
    for (const QString &record : {empty, dir.filePath(QStringLiteral("missing.xbel"))}) {
        RecentMenuButton button(QStringLiteral("Просмотр"));
        button.setRecordPath(record);
        emit button.menu()->aboutToShow();
        const QList<QAction *> actions = button.menu()->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first()->text(), QStringLiteral("(пусто)"));
        QVERIFY(!actions.first()->isEnabled());
    }

    // An absolute XDG_DATA_HOME is used as it is. A relative one is ignored, as the XDG rules ask,
    // and the path falls back to .local/share in the home folder, as when the variable is unset.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    QCOMPARE(RecentMenuButton::defaultRecordPath(), dir.filePath(QStringLiteral("recently-used.xbel")));
    qputenv("XDG_DATA_HOME", "relative/ignored");
    QCOMPARE(RecentMenuButton::defaultRecordPath(), QDir::homePath() + "/.local/share/recently-used.xbel");
    // The variable belongs to the whole process, so removing it also keeps the test's values from
    // later tests.
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(RecentMenuButton::defaultRecordPath(), QDir::homePath() + "/.local/share/recently-used.xbel");
}

void WidgetsTest::taskPanelKeyboard()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    auto *panel = new TaskPanel(QStringLiteral("Действия"), &window);
    layout->addWidget(edit);
    layout->addWidget(panel);
    TaskPanelItem *cure = panel->addItem(QStringLiteral("HealthFile1"), QStringLiteral("Лечить"), QIcon());
    TaskPanelItem *info = panel->addItem(QStringLiteral("InfoVir"), QStringLiteral("Информация"), QIcon());
    TaskPanelItem *del = panel->addItem(QStringLiteral("DelV"), QStringLiteral("Удалить"), QIcon());
    // Disabled to give Tab something to pass over between the other two items.
    info->setEnabled(false);
    QCOMPARE(panel->items().size(), 3);
    QCOMPARE(panel->item(2), del);
    QCOMPARE(cure->objectName(), QStringLiteral("HealthFile1"));

    window.show();
    // Keyboard focus needs an active window; without it focusWidget() would not report the items.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // One row per item, under the header.
    QVERIFY(cure->geometry().top() >= TaskPanel::HeaderHeight);
    QVERIFY(del->geometry().top() > cure->geometry().bottom());

    edit->setFocus();
    QSignalSpy cured(cure, &QAbstractButton::clicked);
    QSignalSpy deleted(del, &QAbstractButton::clicked);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cure);
    QTest::keyClick(cure, Qt::Key_Space);
    QCOMPARE(cured.count(), 1);

    QTest::keyClick(cure, Qt::Key_Tab); // the disabled item is passed over
    QCOMPARE(QApplication::focusWidget(), del);
    // Return presses an item just as Space does, and it reaches the focused one alone: the count
    // for the first item stays at 1.
    QTest::keyClick(del, Qt::Key_Return);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(cured.count(), 1);

    QTest::mouseClick(cure, Qt::LeftButton, {}, cure->rect().center());
    QCOMPARE(cured.count(), 2);

    // Hiding an item closes the gap it leaves.
    const int delTop = del->geometry().top();
    // The position is read right after hide(), with no wait in between, so the panel has to lay
    // its items out again at once.
    info->hide();
    QVERIFY(del->geometry().top() < delTop);
}

// Made as a form makes them, parent first and caption after, the widgets
// read and lay out as those made with their caption.
void WidgetsTest::formMadeWidgets()
{
    QWidget window;
    auto *panel = new TaskPanel(&window);
    panel->setCaption(QStringLiteral("Сканировать"));
    auto *first = new TaskPanelItem(panel);
    first->setText(QStringLiteral("Мой компютер"));
    auto *second = new TaskPanelItem(panel);
    second->setText(QStringLiteral("Windows"));
    // The item already has the panel as its parent; addItem() takes it into the rows and returns
    // the same pointer.
    QCOMPARE(panel->addItem(first), first);
    panel->addItem(second);
    auto *bar = new CaptionBar(&window);
    bar->setCaption(QStringLiteral("Антивирусный монитор"));
    auto *recent = new RecentMenuButton(&window);
    recent->setText(QStringLiteral("Просмотр"));

    QCOMPARE(panel->caption(), QStringLiteral("Сканировать"));
    QCOMPARE(bar->caption(), QStringLiteral("Антивирусный монитор"));
    const QList<std::pair<QWidget *, QString>> expected{
        {panel, "Сканировать"}, {first, "Мой компютер"}, {bar, "Антивирусный монитор"}, {recent, "Просмотр"}};
    for (const auto &[w, name] : expected)
        QCOMPARE(accessibleName(w), name);
    // The items in the order taken in, one row each under the header.
    QCOMPARE(panel->items(), QList<TaskPanelItem *>({first, second}));
    panel->resize(177, 103);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Four pixels are left free on each side, so the width is 177 - 2 * 4 = 169, and the first row
    // starts four pixels below the header.
    QCOMPARE(first->geometry(), QRect(4, TaskPanel::HeaderHeight + 4, 169, TaskPanel::ItemHeight));
    // QRect::bottom() is the last row of pixels inside the rectangle, so the + 1 means the items
    // touch without a gap.
    QCOMPARE(second->geometry().top(), first->geometry().bottom() + 1);
    // Its menu drops down at once, as the one made with its caption.
    QCOMPARE(recent->popupMode(), QToolButton::InstantPopup);
    QVERIFY(recent->menu());
}

void WidgetsTest::accessibleNames()
{
    QWidget window;
    auto *panel = new TaskPanel(QStringLiteral("Сканировать"), &window);
    TaskPanelItem *item = panel->addItem(QStringLiteral("myComp1"), QStringLiteral("Мой компютер"), QIcon());
    auto *button = new XPButton(QStringLiteral("Начать сканирование"), &window);
    auto *sw = new ToggleSwitch(&window);
    // The switch and the LED have no caption, so their tooltip has to serve as the accessible
    // name.
    sw->setToolTip(QStringLiteral("Включить антивирусную защиту"));
    auto *recent = new RecentMenuButton(QStringLiteral("Просмотр"), &window);
    auto *led = new Led(&window);
    led->setToolTip(QStringLiteral("Статус сканирования"));
    auto *bar = new CaptionBar(QStringLiteral("Антивирусный монитор"), &window);

    const QList<std::pair<QWidget *, QString>> expected{
        {item, "Мой компютер"}, {button, "Начать сканирование"}, {sw, "Включить антивирусную защиту"},
        {recent, "Просмотр"},   {led, "Статус сканирования"},    {bar, "Антивирусный монитор"},
    };
    for (const auto &[w, name] : expected)
        QCOMPARE(accessibleName(w), name);

    // Commands can be pressed by a screen reader.
    for (QWidget *w : {static_cast<QWidget *>(item), static_cast<QWidget *>(button), static_cast<QWidget *>(sw)}) {
        QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(w)->actionInterface();
        QVERIFY(actions);
        // A checkable button may offer toggling in place of pressing; either lets assistive tools
        // work it.
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()) ||
                actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    }

    // A hint changed later renames the switch; a name given on purpose stays.
    sw->setToolTip(QStringLiteral("Выключить"));
    QCOMPARE(accessibleName(sw), QStringLiteral("Выключить"));
    // Once a name is set explicitly, the tooltip changed on the next line must no longer replace
    // it.
    sw->setAccessibleName(QStringLiteral("Монитор"));
    sw->setToolTip(QStringLiteral("Включить"));
    QCOMPARE(accessibleName(sw), QStringLiteral("Монитор"));

    // An auto-default button in a dialog would answer to Return pressed in another field.
    QVERIFY(!button->autoDefault());
    QVERIFY(!button->isDefault());
}

void WidgetsTest::driveChooserFollowsMap()
{
    QTemporaryDir dir;
    QDir map(dir.path());
    // Made out of order and with one name that is no drive, so the chooser has to filter, sort and
    // turn the letters to upper case.
    for (const char *entry : {"d:", "c:", "notadrive"})
        QVERIFY(map.mkdir(QString::fromLatin1(entry)));
    // Set before the chooser is built, because it reads the map while being constructed.
    services().driveMap = dir.path();

    DriveChooser chooser;
    QCOMPARE(chooser.count(), 2);
    QCOMPARE(chooser.itemText(0), QStringLiteral("C:"));
    QCOMPARE(chooser.itemText(1), QStringLiteral("D:"));
    QCOMPARE(chooser.drive(), QChar('C'));
    // A lower-case letter finds the drive too, and drive() still answers in upper case.
    chooser.setDrive('d');
    QCOMPARE(chooser.drive(), QChar('D'));

    // A re-read keeps the chosen drive while it is still there.
    QVERIFY(map.mkdir(QStringLiteral("a:")));
    // The new A: moves D: from row 1 to row 2, so the choice must be kept by letter and not by row
    // number.
    chooser.refresh();
    QCOMPARE(chooser.count(), 3);
    QCOMPARE(chooser.drive(), QChar('D'));

    // Clearing the map leaves no drive to choose, which drive() reports as a null QChar. It also
    // keeps this temporary folder out of later tests.
    services().driveMap.clear();
    chooser.refresh();
    QCOMPARE(chooser.drive(), QChar());
}

void WidgetsTest::clockFollowsWallClock()
{
    DigitalClock clockLabel;
    QCOMPARE(clockLabel.text(), QStringLiteral("22.12.2026 2:48:48"));
    // Both must move: the queue fires the label's timer and the clock gives the time to show. One
    // tick brings the text five seconds on, so the label reads the clock and does not count ticks.
    clock.moment = clock.moment.addSecs(5);
    queue.advance(1000);
    QCOMPARE(clockLabel.text(), QStringLiteral("22.12.2026 2:48:53"));
    // The new format shows at once, without a further tick.
    clockLabel.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(clockLabel.text(), QStringLiteral("2026-12-22 2:48:53"));
    // The clock is shared, so it goes back to the moment a fresh one starts with.
    clock.moment = FixedClock().moment;
}

void WidgetsTest::directoryEditBrowse()
{
    DirectoryEdit edit;
    QVERIFY(!edit.browseAction()->icon().isNull());
    edit.setText(QStringLiteral("C:\\Old"));

    folderDialogs.answer = std::nullopt; // cancelled: nothing changes
    edit.browseAction()->trigger();
    QCOMPARE(edit.text(), QStringLiteral("C:\\Old"));

    folderDialogs.answer = QStringLiteral("D:\\");
    edit.browseAction()->trigger();
    QCOMPARE(edit.text(), QStringLiteral("D:\\"));
    // Two titles, because the cancelled dialog was asked for as well.
    QCOMPARE(folderDialogs.titles, QStringList(2, QStringLiteral("Пожалуйста выберите директорию для сканирования")));
    folderDialogs.titles.clear();
}

void WidgetsTest::menuPainterLifetime()
{
    // The strip behind the pictures takes the painter's colour and follows it.
    auto *menu = new QMenu;
    QPixmap pm(16, 16);
    pm.fill(Qt::black);
    menu->addAction(QIcon(pm), QStringLiteral("Выход"));
    QMenu *sub = menu->addMenu(QStringLiteral("Список вирусов"));
    sub->addAction(QStringLiteral("Расширение"))->setCheckable(true);
    auto *painter = new MenuItemPainter;
    // Attaching reaches the submenu that already exists; the one added further down must get the
    // painter too, without another call.
    painter->attach(menu);
    QCOMPARE(sub->style(), painter);
    QMenu *late = menu->addMenu(QStringLiteral("Действия"));
    QCOMPARE(late->style(), painter);

    menu->ensurePolished();
    // The menu is never shown, so it is polished and sized by hand to give its rows a geometry to
    // measure and paint.
    menu->resize(menu->sizeHint());
    // Three pixels from the left edge lies in the strip, and the height is the middle of the first
    // row.
    const QPoint inStrip(3, menu->actionGeometry(menu->actions().first()).center().y());
    QCOMPARE(menu->grab().toImage().pixelColor(inStrip), toQColor(0x00FFA54A));
    // The new colour must show in the next painting without attaching the painter again.
    painter->setImageMargin(clr::Red);
    QCOMPARE(painter->colors().imageMargin, clr::Red);
    QCOMPARE(menu->grab().toImage().pixelColor(inStrip), toQColor(clr::Red));

    // A menu may go first ...
    delete sub;
    // ... or the painter: the others fall back to the application's style.
    delete painter;
    // QWidget::setStyle() does not take ownership, so each menu still alive must have let go of
    // the painter by now.
    QCOMPARE(menu->style(), QApplication::style());
    QCOMPARE(late->style(), QApplication::style());
    // Painting once more proves that nothing still reaches for the deleted painter.
    QVERIFY(!menu->grab().isNull());
    delete menu;
}

// Builds a QApplication before the test object and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
