// The settings window: its look (its layout is pinned in tests/layouts/),
// the tree that brings up pages, the two buttons, and the options that act
// on the main window at once.

#include "fixture.h"

#include "platform/timers.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/indicators.h"
#include "windows/logwindow.h"
#include "windows/optionswindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// The node at a path such as "Интерфейс/Другое", by the texts it was built with.
QTreeWidgetItem *nodeAt(const QString &path)
{
    // A path without a slash gives one part, so the lookup stays at the top level.
    // "Интерфейс/Другое" gives two: the first pass finds "Интерфейс" among the top-level nodes,
    // the second finds "Другое" among its children.
    const QStringList parts = path.split(QLatin1Char('/'));
    QTreeWidgetItem *found = nullptr;
    for (const QString &part : parts) {
        // While found is null the search is at the root, where the tree itself must be asked;
        // afterwards the node found last supplies count and children.
        const int count = found ? found->childCount() : Options->JvTreeView1->topLevelItemCount();
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            // Texts are compared as they stand now, case included, and the first match ends the
            // loop. Once a node has been renamed its old path no longer finds it, so fetch the
            // item before editing.
            QTreeWidgetItem *candidate = found ? found->child(i) : Options->JvTreeView1->topLevelItem(i);
            if (candidate->text(0) == part)
                next = candidate;
        }
        // A missing node aborts the whole run, so callers use the result without a null check.
        if (!next)
            qFatal("no node %s", qPrintable(path));
        found = next;
    }
    return found;
}

// Gives the object name and not the caption, because two pages may share a caption, as in
// lastMatchingPageWins.
QString activePageName()
{
    return Options->JvPageControl1->activePage()->objectName();
}

// Tries one widget kind after another. Check boxes and radio buttons are both caught by the
// QAbstractButton branch, and a widget of another kind gives an empty string.
QString captionOf(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *p = qobject_cast<const platform::TabSheet *>(w))
        return p->caption();
    return QString();
}

// Whether a main-window target of an option is "on": a widget's own
// visibility flag, or an LED's blinking.
bool targetOn(const QString &target)
{
    // An LED stays on the window whether it blinks or not, so its visibility would tell nothing;
    // active() is read instead.
    if (target.startsWith(QLatin1String("JvLED")))
        return Form1->findChild<platform::Led *>(target)->active();
    // The status bar is taken from its member, every other target is looked up by object name.
    QWidget *w = target == QLatin1String("StatusBar1") ? Form1->StatusBar1 : Form1->findChild<QWidget *>(target);
    if (!w)
        qFatal("no target %s", qPrintable(target));
    // isHidden() reads the widget's own flag. isVisible() would also be false when only a parent
    // is hidden, and the clock would then seem switched off whenever its group is.
    return !w->isHidden();
}

// Which one of the three progress bars is not hidden, "" unless exactly one.
QString shownProgressBar()
{
    // Collecting names before counting lets a half-done switch show up: if the old bar stays
    // beside the new one, the list has two names, the result is empty and a comparison with any
    // bar name fails.
    QStringList shown;
    for (QWidget *bar : {static_cast<QWidget *>(Form1->VProgress), static_cast<QWidget *>(Form1->Gauge1),
                         static_cast<QWidget *>(Form1->SpecialProgress1)})
        if (!bar->isHidden())
            shown << bar->objectName();
    return shown.size() == 1 ? shown.constFirst() : QString();
}

// A point on a box's indicator, where a click always lands on the button.
QPoint onIndicator(QWidget *box)
{
    // A check box or radio button wider than its text ignores clicks in the blank part, and the
    // default click point, the middle, may fall there. For a box 17 high this gives (6, 8).
    return {6, box->height() / 2};
}

// Opens the window as the user does, from the main window, and acts inside.
void openSettings(OrvexFixture &fx, const std::function<void()> &act)
{
    fx.dialogs.whileOpen = [act](const Shown &s) {
        // The hook may be called for other windows too; act must run for the settings window only.
        if (s.window != Options)
            return;
        // Lets the pending show, layout and focus events be handled first, so that act meets a
        // window with its final geometry.
        QCoreApplication::processEvents();
        act();
    };
    Form1->Settings1->trigger();
    // act usually holds references to the caller's locals. Left in place, the hook would run it
    // again at the next window, perhaps after those locals are gone.
    fx.dialogs.whileOpen = nullptr;
}

} // namespace

// QtTest runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot it is named after. Each test starts an OrvexFixture of its own before it
// touches Options, Form1 or LogF, so a test may rely on start values but not on what an earlier
// test has set.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void window();

    void navigation_data();
    void navigation();
    void editedNode_data();
    void editedNode();
    void lastMatchingPageWins();
    void userNavigationAndReopening();

    void closing_data();
    void closing();
    void enterAndEscapeDoNothing_data();
    void enterAndEscapeDoNothing();
    void tabWalksThePageThenTheButtons_data();
    void tabWalksThePageThenTheButtons();
    void nestedGroupIsAnnouncedByItsOwnTitle();

    void viewAndAreaOptions_data();
    void viewAndAreaOptions();
    void clockHiddenWithInformationGroup();
    void stopOption();
    void deepScanOption();
    void progressStyle_data();
    void progressStyle();
    void scanLogOption();
};

namespace {

// Tab order: tree, pages, buttons; in the areas group "Съемные носители"
// comes fourth although it is drawn last.
void checkTabOrder()
{
    // The focus chain is a ring holding all widgets of the window, also those on pages not shown.
    // The walk starts after Options and stops on reaching it again, so Options comes last in the
    // list.
    QList<QWidget *> chain;
    QWidget *w = Options;
    do {
        w = w->nextInFocusChain();
        chain << w;
    } while (w != Options);
    QVERIFY(chain.indexOf(Options->JvTreeView1) < chain.indexOf(Options->JvPageControl1));
    QVERIFY(chain.indexOf(Options->JvPageControl1) < chain.indexOf(Options->JvXPButton1));
    QVERIFY(chain.indexOf(Options->JvXPButton1) < chain.indexOf(Options->JvXPButton2));
    // Only direct children of the group count, in chain order and not in drawing order. The same
    // order appears as CheckBox3, 4, 5, 6, 10 in the first row of
    // tabWalksThePageThenTheButtons_data.
    QStringList areas;
    for (QWidget *c : chain)
        if (c->parentWidget() == Options->GroupBox4)
            areas << captionOf(c);
    QCOMPARE(areas, (QStringList{"Диски", "Критические области", "Папка WINDOWS", "Съемные носители", "Рабочий стол"}));
}

} // namespace

// Checks the window as built, before it is ever opened, and opens it only at the end for its
// position. Values checked here, such as the page shown at start, are the starting points the
// later tests build on.
void SettingsTest::window()
{
    OrvexFixture fx;
    fx.start();

    QCOMPARE(Options->objectName(), QStringLiteral("Options"));
    QCOMPARE(Options->windowTitle(), QStringLiteral("Настройки"));
    // Equal minimum and maximum make the size fixed.
    QCOMPARE(Options->minimumSize(), QSize(506, 306));
    QCOMPARE(Options->maximumSize(), QSize(506, 306));
    QCOMPARE(Options->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(Options->font().pointSize(), 8);
    QCOMPARE(Options->palette().color(QPalette::Window), platform::toQColor(platform::clr::BtnFace));

    // The tree: six editable nodes, all collapsed, none selected.
    QTreeWidget *tree = Options->JvTreeView1;
    QVERIFY(tree->isHeaderHidden());
    QCOMPARE(tree->indentation(), 19);
    QVERIFY(tree->rootIsDecorated());
    // Editing starts with a click on a node already selected or with the edit key. A double click
    // is not among the triggers.
    QCOMPARE(tree->editTriggers(), QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << tree->topLevelItem(i)->text(0);
    QCOMPARE(top, (QStringList{"Главные", "Сканирование", "Защита", "Интерфейс"}));
    QTreeWidgetItem *look = nodeAt(QStringLiteral("Интерфейс"));
    QCOMPARE(look->childCount(), 2);
    QCOMPARE(look->child(0)->text(0), QStringLiteral("Оформление"));
    QCOMPARE(look->child(1)->text(0), QStringLiteral("Другое"));
    // The iterator also visits the children of collapsed nodes, so the flags of all six nodes are
    // checked, not only those of the four on top.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QVERIFY((*it)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(*it)->isExpanded());
    }
    QVERIFY(tree->selectedItems().isEmpty());

    // The pages in page order; "Сканирование" is up at start.
    platform::PageControl *pages = Options->JvPageControl1;
    // Page order is not tree order: "Защита" is third in the tree but last among the pages. A node
    // therefore cannot find its page by index; the captions connect them.
    QStringList order;
    for (int i = 0; i < pages->pageCount(); ++i)
        order << pages->page(i)->objectName() + QLatin1Char(' ') + pages->page(i)->caption();
    QCOMPARE(order, (QStringList{"TabSheet1 Главные", "TabSheet2 Сканирование", "TabSheet4 Оформление",
                                 "TabSheet5 Другое", "TabSheet6 Защита"}));
    QCOMPARE(activePageName(), QStringLiteral("TabSheet2"));
    // With the tab bar hidden the tree is the user's way to another page.
    QVERIFY(pages->findChild<QTabBar *>()->isHidden());

    // The protection level, its labels and the lamp.
    QSlider *level = Options->JvTrackBar1;
    QCOMPARE(level->orientation(), Qt::Vertical);
    QCOMPARE(level->minimum(), 0);
    QCOMPARE(level->maximum(), 2);
    QCOMPARE(level->value(), 0);
    QVERIFY(level->invertedAppearance()); // 0 at the top
    QCOMPARE(Options->Label3->palette().color(QPalette::WindowText), platform::toQColor(platform::clr::Green));
    QCOMPARE(Options->Label4->palette().color(QPalette::WindowText), platform::toQColor(platform::clr::Blue));
    QCOMPARE(Options->Label5->palette().color(QPalette::WindowText), platform::toQColor(platform::clr::Blue));
    // The lamp must be unlit at start, together with the slider at 0.
    QVERIFY(!Options->JvSimLight1->lit());

    // Neither button is a default button.
    for (platform::XPButton *b : {Options->JvXPButton1, Options->JvXPButton2})
        QVERIFY(!b->isDefault() && !b->autoDefault());

    // A failure in the helper is recorded but returns only from the helper; the position check
    // below still runs.
    checkTabOrder();

    // Opened, it stands in the middle of the screen.
    openSettings(fx, [] {
        const QRect area = Options->screen()->availableGeometry();
        const QPoint offset = Options->frameGeometry().center() - area.center();
        // Two pixels are left for rounding, since QRect::center() rounds for even sizes. An offset
        // of (1, 1) sums to 2 and passes, (2, 1) sums to 3 and fails.
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
    });
}

void SettingsTest::navigation_data()
{
    // An empty text means that nothing is selected first. Plain literals in a QString column are
    // read as UTF-8, so the Cyrillic ones need no wrapper.
    QTest::addColumn<QString>("before"); // node selected first, if any
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("caption");

    QTest::newRow("Главные") << ""
                             << "Главные"
                             << "TabSheet1"
                             << "Настройки - Главные";
    // This page is already up at start, so another one is chosen first; otherwise the row would
    // pass even if selecting the node changed no page.
    QTest::newRow("Сканирование") << "Защита"
                                  << "Сканирование"
                                  << "TabSheet2"
                                  << "Настройки - Сканирование";
    QTest::newRow("Защита") << ""
                            << "Защита"
                            << "TabSheet6"
                            << "Настройки - Защита";
    QTest::newRow("Оформление") << ""
                                << "Интерфейс/Оформление"
                                << "TabSheet4"
                                << "Настройки - Оформление";
    QTest::newRow("Другое") << ""
                            << "Интерфейс/Другое"
                            << "TabSheet5"
                            << "Настройки - Другое";
    // No page has this caption, so the selection must leave page and title alone. At start the
    // title has no page name yet, although TabSheet2 is showing.
    QTest::newRow("Интерфейс at start") << ""
                                        << "Интерфейс"
                                        << "TabSheet2"
                                        << "Настройки";
    // The same node after a real choice: the page and the title of "Защита" both stay, so a node
    // without a page must not reset them.
    QTest::newRow("Интерфейс after Защита") << "Защита"
                                            << "Интерфейс"
                                            << "TabSheet6"
                                            << "Настройки - Защита";
    QTest::newRow("Другое after Оформление") << "Интерфейс/Оформление"
                                             << "Интерфейс/Другое"
                                             << "TabSheet5"
                                             << "Настройки - Другое";
}

void SettingsTest::navigation()
{
    QFETCH(QString, before);
    QFETCH(QString, node);
    QFETCH(QString, page);
    QFETCH(QString, caption);

    OrvexFixture fx;
    fx.start();
    if (!before.isEmpty())
        Options->JvTreeView1->setCurrentItem(nodeAt(before));
    // setCurrentItem() also selects the item here, and the selection is what changes the page.
    Options->JvTreeView1->setCurrentItem(nodeAt(node));
    QCOMPARE(activePageName(), page);
    QCOMPARE(Options->windowTitle(), caption);
    // The control's own notion of the active page and the widget it really shows must agree.
    QCOMPARE(Options->JvPageControl1->currentWidget()->objectName(), page);
}

// The rows set the rule for matching an edited node to a page: the whole text counts, letter case
// does not. "Главные " with a trailing blank finds nothing, "ГЛАВНЫЕ" finds TabSheet1.
void SettingsTest::editedNode_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("caption");

    QTest::newRow("to no page's caption") << "Защита"
                                          << "Охрана"
                                          << "TabSheet2"
                                          << "Настройки";
    QTest::newRow("to a caption plus a blank") << "Главные"
                                               << "Главные "
                                               << "TabSheet2"
                                               << "Настройки";
    // A node that had no page gains one through its new text. The title takes the page's caption,
    // "Главные", and not the capitals typed into the node.
    QTest::newRow("Интерфейс to a caption in capitals") << "Интерфейс"
                                                        << "ГЛАВНЫЕ"
                                                        << "TabSheet1"
                                                        << "Настройки - Главные";
    QTest::newRow("to another page's caption") << "Главные"
                                               << "зАЩИТА"
                                               << "TabSheet6"
                                               << "Настройки - Защита";
}

// The user edits the node in place (F2, typing, Enter), then selects it.
void SettingsTest::editedNode()
{
    QFETCH(QString, node);
    QFETCH(QString, newText);
    QFETCH(QString, page);
    QFETCH(QString, caption);

    OrvexFixture fx;
    fx.start();
    // Fetched under the old text, which is gone after the edit.
    QTreeWidgetItem *item = nodeAt(node);
    openSettings(fx, [&] {
        QTreeWidget *tree = Options->JvTreeView1;
        tree->setFocus();
        // With NoUpdate the node becomes current, which F2 needs, but stays unselected. The page
        // then changes only when the node is selected below, after it has its new text.
        tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate); // focused, not selected
        QVERIFY(tree->selectedItems().isEmpty());
        QTest::keyClick(tree, Qt::Key_F2);
        // The in-place editor exists only while editing, so finding it shows that F2 has started
        // the edit.
        auto *editor = tree->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Selects the old text so that typing replaces it; "Защита" must become "Охрана", not a
        // mix of both.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : newText) // typed, Cyrillic included
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the edit is committed from the event queue
        QCOMPARE(item->text(0), newText);
        QVERIFY(Options->isVisible()); // Enter ended the edit only

        // The selection alone triggers the lookup, which must now use the edited text.
        item->setSelected(true);
        QCOMPARE(activePageName(), page);
        QCOMPARE(Options->windowTitle(), caption);
    });
}

// Two pages with one caption (ignoring case): the later one comes up.
void SettingsTest::lastMatchingPageWins()
{
    OrvexFixture fx;
    fx.start();
    // From here both TabSheet6 and this page match the node "Защита". The page control is its
    // parent and so deletes it.
    auto *twin = new platform::TabSheet(QStringLiteral("ЗАЩИТА"), Options->JvPageControl1);
    twin->setObjectName(QStringLiteral("twin"));
    Options->JvPageControl1->addPage(twin);

    Options->JvTreeView1->setCurrentItem(nodeAt(QStringLiteral("Защита")));
    QCOMPARE(activePageName(), QStringLiteral("twin"));
    // The capitals come from the new page's caption, as the node still reads "Защита"; the title
    // thus names the page that was found.
    QCOMPARE(Options->windowTitle(), QStringLiteral("Настройки - ЗАЩИТА"));
}

// Mouse and keyboard choose pages; the next opening shows the last choice.
void SettingsTest::userNavigationAndReopening()
{
    OrvexFixture fx;
    fx.start();
    QTreeWidget *tree = Options->JvTreeView1;
    int openings = 0;
    // Set by hand rather than through openSettings, because one hook must serve two openings and
    // act only in the first.
    fx.dialogs.whileOpen = [tree, &openings](const Shown &s) {
        // The counter goes up only for the settings window, since the first condition cuts the
        // second off for others. The first opening makes it 1 and runs the steps, the second makes
        // it 2 and leaves at once.
        if (s.window != Options || ++openings > 1)
            return;
        QCoreApplication::processEvents();
        // The focus alone chooses nothing.
        tree->setFocus();
        QVERIFY(tree->hasFocus());
        QCOMPARE(activePageName(), QStringLiteral("TabSheet2"));
        QCOMPARE(Options->windowTitle(), QStringLiteral("Настройки"));

        QTreeWidgetItem *guard = nodeAt(QStringLiteral("Защита"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(guard).center());
        QCOMPARE(activePageName(), QStringLiteral("TabSheet6"));
        QCOMPARE(Options->windowTitle(), QStringLiteral("Настройки - Защита"));

        // "Интерфейс" follows "Защита" in the tree. It is selected but has no page, so TabSheet6
        // stays up.
        QTest::keyClick(tree, Qt::Key_Down); // "Интерфейс"
        // value(0) gives null for an empty selection, so the comparison fails instead of reading
        // past the end.
        QCOMPARE(tree->selectedItems().value(0), nodeAt(QStringLiteral("Интерфейс")));
        QCOMPARE(activePageName(), QStringLiteral("TabSheet6"));
        // The node must be expanded first; only then does the next Down reach its child
        // "Оформление".
        QTest::keyClick(tree, Qt::Key_Right); // opens it
        QVERIFY(nodeAt(QStringLiteral("Интерфейс"))->isExpanded());
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(activePageName(), QStringLiteral("TabSheet4"));
        QCOMPARE(Options->windowTitle(), QStringLiteral("Настройки - Оформление"));

        // The selection shows only while the tree has the focus.
        const auto selectionShown = [tree] {
            // A selection painted in the background colour can't be seen, so the two palette
            // colours are compared. The node itself stays selected throughout.
            return tree->palette().color(QPalette::Highlight) != tree->palette().color(QPalette::Base);
        };
        QVERIFY(selectionShown());
        // Focus is moved by a call and not by the click below, so that the palette can be checked
        // while the window is still open.
        Options->JvXPButton1->setFocus();
        QVERIFY(!selectionShown());
        QTest::mouseClick(Options->JvXPButton1, Qt::LeftButton);
    };
    // The tool button and the menu action must both lead to the same window, so each opens it
    // once.
    Form1->ToolButton9->trigger();
    Form1->Settings1->trigger();
    fx.dialogs.whileOpen = nullptr;

    // The second opening began where the first had ended.
    QCOMPARE(fx.dialogs.texts(Shown::Modal), (QStringList{"Настройки", "Настройки - Оформление"}));
    QCOMPARE(activePageName(), QStringLiteral("TabSheet4"));
}

void SettingsTest::closing_data()
{
    QTest::addColumn<QString>("how");
    // True where the standard scheme must be selected after closing.
    QTest::addColumn<bool>("standardAfter");
    QTest::newRow("OK") << "OK" << false;
    QTest::newRow("close box") << "close box" << false;
    QTest::newRow("Отмена") << "Отмена" << true;
}

// Each way closes; "Отмена" then selects the standard scheme and undoes
// nothing else.
void SettingsTest::closing()
{
    QFETCH(QString, how);
    QFETCH(bool, standardAfter);

    OrvexFixture fx;
    fx.start();
    bool closed = false;
    openSettings(fx, [&] {
        // Both settings are moved off their start values first, otherwise a reset by "Отмена", or
        // a wrongful undo, would leave no trace.
        Options->RadioButton2->setChecked(true);
        Options->CheckBox1->setChecked(false);
        QVERIFY(Options->isVisible());
        if (how == QLatin1String("OK"))
            QTest::mouseClick(Options->JvXPButton1, Qt::LeftButton);
        else if (how == QStringLiteral("Отмена"))
            QTest::mouseClick(Options->JvXPButton2, Qt::LeftButton);
        else
            Options->close();
        // Read inside the hook, right after the closing step, so it is this step that closed the
        // window. It also stays false if the hook never ran.
        closed = !Options->isVisible();
    });
    QVERIFY(closed);
    QCOMPARE(Options->RadioButton1->isChecked(), standardAfter);
    QCOMPARE(Options->RadioButton2->isChecked(), !standardAfter);
    // The box must stay cleared in all three rows, and the status bar it governs must stay hidden;
    // "Отмена" is no exception.
    QVERIFY(!Options->CheckBox1->isChecked());
    QVERIFY(Form1->StatusBar1->isHidden());
}

void SettingsTest::enterAndEscapeDoNothing_data()
{
    QTest::addColumn<QString>("target");
    // Keys are stored as int to fit the column. Key_Return is the main Enter key and Key_Enter the
    // one on the keypad, so each needs a row.
    QTest::addColumn<int>("key");
    QTest::newRow("Escape on the window") << "Options" << int(Qt::Key_Escape);
    QTest::newRow("Escape on OK") << "JvXPButton1" << int(Qt::Key_Escape);
    QTest::newRow("Enter on the window") << "Options" << int(Qt::Key_Return);
    QTest::newRow("Enter on OK") << "JvXPButton1" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter on Отмена") << "JvXPButton2" << int(Qt::Key_Enter);
    QTest::newRow("Enter on the tree") << "JvTreeView1" << int(Qt::Key_Return);
    QTest::newRow("Escape on a box") << "CheckBox3" << int(Qt::Key_Escape);
}

void SettingsTest::enterAndEscapeDoNothing()
{
    QFETCH(QString, target);
    QFETCH(int, key);

    OrvexFixture fx;
    fx.start();
    int presses = 0;
    // Counts clicks on either button, so a key that presses one is noticed by itself and not just
    // through the window closing.
    for (platform::XPButton *b : {Options->JvXPButton1, Options->JvXPButton2})
        connect(b, &QAbstractButton::clicked, b, [&presses] { ++presses; });
    openSettings(fx, [&] {
        // findChild() searches descendants only and would never return Options itself.
        QWidget *w = target == QLatin1String("Options") ? Options : Options->findChild<QWidget *>(target);
        QVERIFY(w);
        w->setFocus();
        QTest::keyClick(w, Qt::Key(key));
        QVERIFY(Options->isVisible());
        QCOMPARE(presses, 0);
    });
}

// Each row ends at JvTreeView1: the walk starts there and must come back after one full round, so
// a stop too many or too few shifts the list and fails.
void SettingsTest::tabWalksThePageThenTheButtons_data()
{
    QTest::addColumn<QString>("node");      // chosen with the mouse, "" = the page shown at start
    QTest::addColumn<QStringList>("order"); // where each Tab press leaves the focus, from the tree
    // A group of radio buttons is one stop, at its selected button.
    QTest::newRow("at start") << ""
                              << QStringList{"CheckBox3",  "CheckBox4",  "CheckBox5",   "CheckBox6",   "CheckBox10",
                                             "CheckBox12", "CheckBox13", "JvXPButton1", "JvXPButton2", "JvTreeView1"};
    QTest::newRow("Главные") << "Главные" << QStringList{"CheckBox7",   "CheckBox9",   "CheckBox14", "RadioButton5",
                                                         "JvXPButton1", "JvXPButton2", "JvTreeView1"};
    QTest::newRow("Оформление") << "Интерфейс/Оформление"
                                << QStringList{"cbTFBar",     "CheckBox1",   "CheckBox2",  "CheckBox8",
                                               "JvXPButton1", "JvXPButton2", "JvTreeView1"};
    QTest::newRow("Другое") << "Интерфейс/Другое"
                            << QStringList{"RadioButton1", "JvXPButton1", "JvXPButton2", "JvTreeView1"};
    QTest::newRow("Защита") << "Защита"
                            << QStringList{"JvTrackBar1", "CheckBox11", "JvXPButton1", "JvXPButton2", "JvTreeView1"};
}

// The page control's tabs are hidden; its tab bar must not keep the focus.
void SettingsTest::tabWalksThePageThenTheButtons()
{
    QFETCH(QString, node);
    QFETCH(QStringList, order);

    OrvexFixture fx;
    fx.start();
    QStringList walked, back;
    openSettings(fx, [&] {
        QTreeWidget *tree = Options->JvTreeView1;
        // Keyboard focus needs an active window; without it focusWidget() could be null.
        Options->activateWindow();
        tree->setFocus();
        if (!node.isEmpty()) {
            QTreeWidgetItem *item = nodeAt(node);
            // A child of a collapsed node has no rectangle on screen, so there would be no point
            // to click.
            if (item->parent() && !item->parent()->isExpanded())
                item->parent()->setExpanded(true);
            // The click chooses the page and leaves the focus on the tree, where the walk begins.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        }
        QVERIFY(tree->hasFocus());
        for (qsizetype i = 0; i < order.size(); ++i) {
            // The key goes to whichever widget has the focus now, as each press moves it on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        // Shift+Tab walks the same way back.
        for (qsizetype i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            // Prepending turns the backward walk into forward order, so it can be compared with
            // the row directly.
            back.prepend(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
    });
    QCOMPARE(walked, order);
    // Going back starts from the tree but does not record it until the end, so the tree moves from
    // last place to first. For "Другое" the row RadioButton1, JvXPButton1, JvXPButton2,
    // JvTreeView1 becomes JvTreeView1, RadioButton1, JvXPButton1, JvXPButton2.
    QStringList expectedBack = order;
    expectedBack.prepend(QStringLiteral("JvTreeView1"));
    expectedBack.removeLast();
    QCOMPARE(back, expectedBack);
}

// A screen reader names each group by its own title, also a group that
// stands inside another one.
void SettingsTest::nestedGroupIsAnnouncedByItsOwnTitle()
{
    OrvexFixture fx;
    fx.start();
    // The search is recursive, so groups inside other groups are included; the next check makes
    // sure that GroupBox3 is among them.
    const QList<QGroupBox *> groups = Options->findChildren<QGroupBox *>();
    QVERIFY(groups.contains(Options->GroupBox3));
    for (QGroupBox *group : groups) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(group);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), group->title());
    }
    // The loop only compares name and title with each other; this pins the actual text.
    QCOMPARE(QAccessible::queryAccessibleInterface(Options->GroupBox3)->text(QAccessible::Name),
             QStringLiteral("Цветовые схемы"));
}

void SettingsTest::viewAndAreaOptions_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("target");
    // The state of box and target right after the start, which must agree. "Съемные носители"
    // alone starts off.
    QTest::addColumn<bool>("start");

    QTest::newRow("Панель быстрого доступа") << "cbTFBar"
                                             << "Интерфейс/Оформление"
                                             << "JvNavPanelHeader1" << true;
    QTest::newRow("Строка состояния") << "CheckBox1"
                                      << "Интерфейс/Оформление"
                                      << "StatusBar1" << true;
    QTest::newRow("Информация сканирования") << "CheckBox2"
                                             << "Интерфейс/Оформление"
                                             << "GroupBox1" << true;
    QTest::newRow("Часы") << "CheckBox8"
                          << "Интерфейс/Оформление"
                          << "JvClock1" << true;
    QTest::newRow("Диски") << "CheckBox3"
                           << "Сканирование"
                           << "JvLED7" << true;
    QTest::newRow("Критические области") << "CheckBox4"
                                         << "Сканирование"
                                         << "JvLED8" << true;
    QTest::newRow("Папка WINDOWS") << "CheckBox5"
                                   << "Сканирование"
                                   << "JvLED9" << true;
    QTest::newRow("Рабочий стол") << "CheckBox10"
                                  << "Сканирование"
                                  << "JvLED10" << true;
    QTest::newRow("Съемные носители") << "CheckBox6"
                                      << "Сканирование"
                                      << "JvLED11" << false;
}

// Mouse, keyboard and program each change the target at once.
void SettingsTest::viewAndAreaOptions()
{
    QFETCH(QString, box);
    QFETCH(QString, page);
    QFETCH(QString, target);
    QFETCH(bool, start);

    OrvexFixture fx;
    fx.start();
    auto *check = Options->findChild<QCheckBox *>(box);
    QVERIFY(check);
    QCOMPARE(check->isChecked(), start);
    QCOMPARE(targetOn(target), start);

    openSettings(fx, [&] {
        // The box must be on the page showing, or the mouse could not reach it.
        Options->JvTreeView1->setCurrentItem(nodeAt(page));
        QVERIFY(check->isVisible());
        // With start true the three steps go off, on, off. The odd number leaves the target away
        // from its start value, so the check after closing would notice a setting put back.
        QTest::mouseClick(check, Qt::LeftButton, {}, onIndicator(check));
        QCOMPARE(check->isChecked(), !start);
        QCOMPARE(targetOn(target), !start);
        QTest::keyClick(check, Qt::Key_Space);
        QCOMPARE(targetOn(target), start);
        check->setChecked(!start);
        QCOMPARE(targetOn(target), !start);
    });
    // Closing changes nothing back.
    QCOMPARE(targetOn(target), !start);
}

void SettingsTest::clockHiddenWithInformationGroup()
{
    OrvexFixture fx;
    fx.start();
    platform::DigitalClock *clock = Form1->JvClock1;
    QVERIFY(clock->isVisible());

    Options->CheckBox2->setChecked(false);
    // The clock vanishes because its group does, while the next line shows that its own flag is
    // untouched. That difference is the point of this test.
    QVERIFY(!clock->isVisible());
    QVERIFY(!clock->isHidden()); // keeps its own setting

    Options->CheckBox8->setChecked(false);
    Options->CheckBox8->setChecked(true);
    QVERIFY(!clock->isVisible()); // nothing shows while the group is hidden

    // The reverse case: the clock is switched off while the group is hidden, so showing the group
    // must not bring it back until CheckBox8 is set again.
    Options->CheckBox8->setChecked(false);
    Options->CheckBox2->setChecked(true);
    QVERIFY(Form1->GroupBox1->isVisible());
    QVERIFY(!clock->isVisible());
    Options->CheckBox8->setChecked(true);
    QVERIFY(clock->isVisible());
}

// The box sets "Стоп" only when it changes; a scan offers it again.
void SettingsTest::stopOption()
{
    OrvexFixture fx;
    fx.start();
    QAction *stop = Form1->StopScan;
    QVERIFY(!stop->isEnabled()); // idle

    Options->CheckBox7->setChecked(false);
    QVERIFY(!stop->isEnabled());
    Options->CheckBox7->setChecked(true);
    QVERIFY(stop->isEnabled()); // even while idle
    Options->CheckBox7->setChecked(false);
    QVERIFY(!stop->isEnabled());

    // Starting a scan enables the action even though the box is off, and leaves the box as it was.
    // Box and action may therefore disagree.
    Form1->StartScan1Click();
    QVERIFY(stop->isEnabled());
    QVERIFY(!Options->CheckBox7->isChecked());
}

void SettingsTest::deepScanOption()
{
    OrvexFixture fx;
    fx.start();
    QCOMPARE(Form1->Timer1->interval(), 42);
    // 100 is neither of the option's two values, so it shows what unchecking does: the interval
    // goes 100, 4600, 42, not back to 100. The option sets fixed values and remembers none.
    Form1->Timer1->setInterval(100);
    Options->CheckBox12->setChecked(true);
    QCOMPARE(Form1->Timer1->interval(), 4600);
    Options->CheckBox12->setChecked(false);
    QCOMPARE(Form1->Timer1->interval(), 42);
}

void SettingsTest::progressStyle_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("bar");
    QTest::newRow("С процентом") << ""
                                 << "RadioButton6"
                                 << "Gauge1";
    QTest::newRow("С градиентом") << ""
                                  << "RadioButton7"
                                  << "SpecialProgress1";
    // The standard bar is already up at start, so another style is chosen first to make the return
    // to it a real change.
    QTest::newRow("Стандарт again") << "RadioButton7"
                                    << "RadioButton5"
                                    << "VProgress";
    // Goes between two styles that are both not the start one; the bar of the first must
    // disappear, not just the standard bar.
    QTest::newRow("С процентом after С градиентом") << "RadioButton7"
                                                    << "RadioButton6"
                                                    << "Gauge1";
}

void SettingsTest::progressStyle()
{
    QFETCH(QString, before);
    QFETCH(QString, choice);
    QFETCH(QString, bar);

    OrvexFixture fx;
    fx.start();
    QCOMPARE(shownProgressBar(), QStringLiteral("VProgress"));
    // Set by program before the window opens, so the click inside is the only change made by the
    // mouse.
    if (!before.isEmpty())
        Options->findChild<QRadioButton *>(before)->setChecked(true);
    openSettings(fx, [&] {
        Options->JvTreeView1->setCurrentItem(nodeAt(QStringLiteral("Главные")));
        auto *radio = Options->findChild<QRadioButton *>(choice);
        QTest::mouseClick(radio, Qt::LeftButton, {}, onIndicator(radio));
        QVERIFY(radio->isChecked());
    });
    QCOMPARE(shownProgressBar(), bar);
    // The colour-scheme buttons are a group of their own.
    QVERIFY(Options->RadioButton1->isChecked());
}

void SettingsTest::scanLogOption()
{
    OrvexFixture fx;
    fx.start();
    // Two entries, so that clearing everything can be told from dropping just one.
    LogF->SLOG->append(QStringLiteral("Сканирование компьютера начато в: 22.12.2026 2:48:48"));
    LogF->SLOG->append(QStringLiteral("Обнаруженные вирусы: "));

    Options->CheckBox9->setChecked(false);
    QCOMPARE(LogF->SLOG->entryCount(), 0);
    QCOMPARE(LogF->SLOG->count(), 0);

    // Appended while the box is off, and still there after it is checked: the box empties the log
    // at the moment it is cleared but does not keep later entries out.
    LogF->SLOG->append(QStringLiteral("later"));
    Options->CheckBox9->setChecked(true); // brings nothing back, clears nothing
    QCOMPARE(LogF->SLOG->entries(), QStringList{QStringLiteral("later")});
}

// Supplies main() with a QApplication, which widgets need. The class is declared in this source
// file, so its moc output has to be included below, after the declaration.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
