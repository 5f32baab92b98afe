// What a screen reader meets in the windows: the values of the progress
// controls and their changes, the lamps' states, the names of the controls
// and what a row of a list reads, and what its actions do.

#include "fixture.h"

#include "platform/widgets/indicators.h"
#include "platform/widgets/lists.h"
#include "windows/globals.h"
#include "windows/logwindow.h"
#include "windows/mainwindow.h"
#include "windows/optionswindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <dlfcn.h>

namespace {

// What the program told a screen reader, in order.
struct Announcement {
    QObject *object;
    QAccessible::Event type;
    QVariant value;
};
QList<Announcement> g_announced;
bool g_listening = false;

// Listens while it lives.
struct Listening {
    Listening()
    {
        g_announced.clear();
        g_listening = true;
    }
    ~Listening() { g_listening = false; }
    QVariantList values(QObject *o) const
    {
        QVariantList out;
        for (const Announcement &a : std::as_const(g_announced))
            if (a.object == o && a.type == QAccessible::ValueChanged)
                out << a.value;
        return out;
    }
    int count(QObject *o, QAccessible::Event type) const
    {
        return int(std::count_if(g_announced.cbegin(), g_announced.cend(),
                                 [&](const Announcement &a) { return a.object == o && a.type == type; }));
    }
};

} // namespace

// The toolkit hands an update to the installed update handler only while a
// screen reader is listening, which on the offscreen platform none ever is.
// This program's own definition stands in front of the toolkit's for every
// caller outside it, records each update and passes it on.
void QAccessible::updateAccessibility(QAccessibleEvent *event)
{
    if (g_listening) {
        QVariant value;
        if (event->type() == QAccessible::ValueChanged)
            value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
        g_announced.append({event->object(), event->type(), value});
    }
    using Update = void (*)(QAccessibleEvent *);
    static const auto toolkits =
        reinterpret_cast<Update>(dlsym(RTLD_NEXT, "_ZN11QAccessible19updateAccessibilityEP16QAccessibleEvent"));
    toolkits(event);
}

namespace {

QAccessibleInterface *iface(QObject *o)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
    if (!i)
        qFatal("no accessible interface for %s", qPrintable(o->objectName()));
    return i;
}

QString nameOf(QObject *o)
{
    return iface(o)->text(QAccessible::Name);
}

QString descriptionOf(QObject *o)
{
    return iface(o)->text(QAccessible::Description);
}

// The rows of a list as a screen reader reads them: name and description.
QList<std::pair<QString, QString>> readRows(QWidget *list)
{
    QList<std::pair<QString, QString>> out;
    QAccessibleInterface *l = iface(list);
    for (int i = 0; i < l->childCount(); ++i) {
        QAccessibleInterface *row = l->child(i);
        if (row->role() == QAccessible::ListItem)
            out.append({row->text(QAccessible::Name), row->text(QAccessible::Description)});
    }
    return out;
}

// Opens the settings, acts inside, closes them.
void inSettings(OrvexFixture &fx, const std::function<void()> &act)
{
    fx.dialogs.whileOpen = [act](const Shown &s) {
        if (s.window == Options)
            act();
    };
    Form1->Settings1->trigger();
    fx.dialogs.whileOpen = nullptr;
}

void clickBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

class AccessibleTest : public QObject {
    Q_OBJECT
private slots:
    void progressControls_data();
    void progressControls();
    void protectionLevelBar();
    void lamps();
    void names_data();
    void names();
    void toolbarButtonsAreReadOnce();
    void emptyLabelsReadAsNothing();
    void separatorLines();
    void reportRowsReadWithoutMarks();
    void detectionRowsTellWhereTheyWereFound();
    void scanButtonOfFoldersIsReachedByTab();
    void recentDocumentsOpenByTheirAction_data();
    void recentDocumentsOpenByTheirAction();
};

void AccessibleTest::progressControls_data()
{
    QTest::addColumn<QString>("style"); // the settings' progress style
    QTest::addColumn<QString>("control");
    QTest::newRow("Стандарт") << "RadioButton5"
                              << "VProgress";
    QTest::newRow("С процентом") << "RadioButton6"
                                 << "Gauge1";
    QTest::newRow("С градиентом") << "RadioButton7"
                                  << "SpecialProgress1";
}

// The scan's progress reads as a value from 0 to 100 on each control, and
// every step is announced on the one the chosen style shows.
void AccessibleTest::progressControls()
{
    QFETCH(QString, style);
    QFETCH(QString, control);
    OrvexFixture fx;
    fx.start();
    inSettings(fx, [style] {
        Options->JvPageControl1->setActivePage(Options->TabSheet1);
        auto *button = Options->findChild<QRadioButton *>(style);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    });
    auto *bar = Form1->findChild<platform::ProgressControl *>(control);
    QVERIFY(bar && bar->isVisible());
    QAccessibleInterface *i = iface(bar);
    QCOMPARE(i->role(), QAccessible::ProgressBar);
    QCOMPARE(i->text(QAccessible::Name), QStringLiteral("Ход сканирования"));
    QAccessibleValueInterface *value = i->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 0);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);

    Listening listening;
    QTest::mouseClick(Form1->myComp1, Qt::LeftButton);
    while (Form1->VProgress->position() < 3)
        fx.advance(1);
    QCOMPARE(value->currentValue().toInt(), 3);
    QCOMPARE(i->text(QAccessible::Value), QStringLiteral("3%"));
    QCOMPARE(listening.values(bar), (QVariantList{1, 2, 3}));
    // The hidden two move in silence.
    for (platform::ProgressControl *other : Form1->findChildren<platform::ProgressControl *>()) {
        if (other == bar)
            continue;
        QCOMPARE(iface(other)->valueInterface()->currentValue().toInt(), 3);
        QCOMPARE(listening.values(other), QVariantList());
    }
}

// The protection-level bar in the monitor area reads its level, and the
// switch's new one is announced.
void AccessibleTest::protectionLevelBar()
{
    OrvexFixture fx;
    fx.start();
    QAccessibleInterface *i = iface(Form1->JvSimIndicator1);
    QCOMPARE(i->role(), QAccessible::ProgressBar);
    QCOMPARE(i->text(QAccessible::Name), QStringLiteral("Уровень защиты"));
    QAccessibleValueInterface *value = i->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 25);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);

    Listening listening;
    QTest::mouseClick(Form1->JvSwitch1, Qt::LeftButton);
    QCOMPARE(value->currentValue().toInt(), 94);
    QCOMPARE(listening.values(Form1->JvSimIndicator1), (QVariantList{94}));
}

// Each lamp says whether it is lit, or that it blinks, and says so again
// when that changes; a blink itself is no news.
void AccessibleTest::lamps()
{
    OrvexFixture fx;
    fx.start();
    QCOMPARE(iface(Form1->JvLED7)->role(), QAccessible::Indicator);
    QCOMPARE(nameOf(Form1->JvLED7), QStringLiteral("Диски"));
    QCOMPARE(descriptionOf(Form1->JvLED7), QStringLiteral("Мигает"));
    QCOMPARE(descriptionOf(Form1->JvLED11), QStringLiteral("Не горит"));
    QCOMPARE(descriptionOf(Form1->JvLED1), QStringLiteral("Не горит"));
    QCOMPARE(descriptionOf(Form1->JvLED2), QStringLiteral("Не горит"));
    QCOMPARE(nameOf(Options->JvSimLight1), QStringLiteral("Статус антивирусной защиты"));
    QCOMPARE(descriptionOf(Options->JvSimLight1), QStringLiteral("Не горит"));

    Listening listening;
    fx.advance(2000);
    QVERIFY(listening.count(Form1->JvLED7, QAccessible::DescriptionChanged) == 0);

    // The monitor's switch sets its LED blinking.
    QTest::mouseClick(Form1->JvSwitch1, Qt::LeftButton);
    QCOMPARE(descriptionOf(Form1->JvLED1), QStringLiteral("Мигает"));
    QCOMPARE(listening.count(Form1->JvLED1, QAccessible::DescriptionChanged), 1);

    // "Диски" cleared stops its LED where it was; the monitor box lights the
    // settings lamp.
    inSettings(fx, [] {
        Options->JvPageControl1->setActivePage(Options->TabSheet2);
        clickBox(Options->CheckBox3);
        Options->JvPageControl1->setActivePage(Options->TabSheet6);
        clickBox(Options->CheckBox11);
    });
    QCOMPARE(descriptionOf(Form1->JvLED7), Form1->JvLED7->lit() ? QStringLiteral("Горит") : QStringLiteral("Не горит"));
    QCOMPARE(listening.count(Form1->JvLED7, QAccessible::DescriptionChanged), 1);
    QCOMPARE(descriptionOf(Options->JvSimLight1), QStringLiteral("Горит"));
    QCOMPARE(listening.count(Options->JvSimLight1, QAccessible::DescriptionChanged), 1);

    // A scan sets its page's LED blinking.
    Form1->ScanDesktop->trigger();
    QTest::mouseClick(Form1->JvXPButton1, Qt::LeftButton);
    QCOMPARE(descriptionOf(Form1->JvLED4), QStringLiteral("Мигает"));
    QCOMPARE(listening.count(Form1->JvLED4, QAccessible::DescriptionChanged), 1);
}

void AccessibleTest::names_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    QTest::newRow("toolbar") << "Form1"
                             << "ToolBar1" << QAccessible::ToolBar << "Панель инструментов";
    QTest::newRow("page control") << "Form1"
                                  << "PageControl1" << QAccessible::Client << "Виды сканирования";
    QTest::newRow("detection list") << "Form1"
                                    << "Viruses1" << QAccessible::List << "Обнаруженные вирусы";
    QTest::newRow("settings tree") << "Options"
                                   << "JvTreeView1" << QAccessible::Tree << "Разделы настроек";
    QTest::newRow("settings pages") << "Options"
                                    << "JvPageControl1" << QAccessible::Client << "Страницы настроек";
    QTest::newRow("settings buttons") << "Options"
                                      << "Panel1" << QAccessible::Border << "Кнопки окна";
    QTest::newRow("report list") << "LogF"
                                 << "SLOG" << QAccessible::List << "Отчет сканирования";
}

void AccessibleTest::names()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    OrvexFixture fx;
    fx.start();
    const QHash<QString, QWidget *> windows{{"Form1", Form1}, {"Options", Options}, {"LogF", LogF}};
    auto *w = windows.value(window)->findChild<QWidget *>(control);
    QVERIFY(w);
    QCOMPARE(iface(w)->role(), role);
    QCOMPARE(nameOf(w), name);
    // A column header, hidden on screen, reads as the control does, not as
    // the toolkit's column number.
    QAccessibleInterface *i = iface(w);
    for (int c = 0; c < i->childCount(); ++c)
        if (i->child(c)->role() == QAccessible::ColumnHeader)
            QCOMPARE(i->child(c)->text(QAccessible::Name), name);
}

// A toolbar button is read by its command once: its hint, which says the
// same, is not read again as its description. It still presses.
void AccessibleTest::toolbarButtonsAreReadOnce()
{
    OrvexFixture fx;
    fx.start();
    int buttons = 0;
    for (QAction *a : Form1->ToolBar1->actions()) {
        QWidget *b = Form1->ToolBar1->widgetForAction(a);
        QAccessibleInterface *i = iface(b);
        if (a->isSeparator()) {
            QCOMPARE(i->role(), QAccessible::Separator);
            continue;
        }
        ++buttons;
        QCOMPARE(i->role(), QAccessible::Button);
        QCOMPARE(i->text(QAccessible::Name), a->toolTip());
        QVERIFY2(i->text(QAccessible::Description).isEmpty(), qPrintable(a->objectName()));
        QVERIFY(i->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    QCOMPARE(buttons, 8);

    // Pressed by its action, "Продолжить" runs its command.
    bool played = false;
    QObject::connect(Form1->ToolButton5, &QAction::triggered, [&played] { played = true; });
    iface(Form1->ToolBar1->widgetForAction(Form1->ToolButton5))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(played);
}

// "Статус:" is followed by the status text, which reads as nothing while it
// is empty: not as "Статус:" again, nor as the group's "Информация".
void AccessibleTest::emptyLabelsReadAsNothing()
{
    OrvexFixture fx;
    fx.start();
    QCOMPARE(nameOf(Form1->Label2), QStringLiteral("Статус:"));
    QCOMPARE(iface(Form1->Status1)->role(), QAccessible::StaticText);
    QCOMPARE(nameOf(Form1->Status1), QString());
    QCOMPARE(nameOf(Form1->SF), QString());
    QCOMPARE(nameOf(Form1->TimeScan), QStringLiteral("Не запущено"));
    // The status label still points at the status text.
    const auto labelled = iface(Form1->Label2)->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), Form1->Status1);

    QTest::mouseClick(Form1->myComp1, Qt::LeftButton);
    while (Form1->VProgress->position() < 2)
        fx.advance(1);
    QVERIFY(!Form1->Status1->text().isEmpty());
    QCOMPARE(nameOf(Form1->Status1), Form1->Status1->text());
    QCOMPARE(nameOf(Form1->SF), Form1->SF->text());
}

void AccessibleTest::separatorLines()
{
    OrvexFixture fx;
    fx.start();
    for (QFrame *line : {Form1->Bevel1, Options->Bevel1, Options->Bevel2}) {
        QCOMPARE(iface(line)->role(), QAccessible::Separator);
        QCOMPARE(nameOf(line), QString());
    }
    // A frame that is not a line stays a frame.
    QCOMPARE(iface(Options->Panel1)->role(), QAccessible::Border);
}

// An entry of several lines shows "¶" where each line ends; it reads as its
// lines, without the marks.
void AccessibleTest::reportRowsReadWithoutMarks()
{
    OrvexFixture fx;
    fx.createOnDrive('C', QStringLiteral("Copy.exe"));
    fx.createOnDrive('D', QStringLiteral("Host.exe"));
    fx.start();
    QTest::mouseClick(Form1->myComp1, Qt::LeftButton);
    fx.advance(20000);
    const QStringList shown = [] {
        QStringList out;
        for (int i = 0; i < LogF->SLOG->count(); ++i)
            out << LogF->SLOG->item(i)->text();
        return out;
    }();
    const qsizetype found = shown.indexOf(QStringLiteral("Copy.exe\u00B6 Host.exe\u00B6 "));
    QVERIFY2(found > 0, qPrintable(shown.join(QLatin1Char('|'))));
    const auto read = readRows(LogF->SLOG);
    QCOMPARE(read.size(), shown.size());
    QCOMPARE(read.at(found).first, QStringLiteral("Copy.exe, Host.exe"));
    QCOMPARE(read.at(found - 1).first, QStringLiteral("Обнаруженные вирусы: "));
    QCOMPARE(read.first().first, shown.first());
}

// Two rows of one name, found on C: and on D:, tell where each was found in
// a hint and in their description; the rows show what they showed.
void AccessibleTest::detectionRowsTellWhereTheyWereFound()
{
    OrvexFixture fx;
    fx.createOnDrive('C', QStringLiteral("Copy.exe"));
    fx.createOnDrive('D', QStringLiteral("Copy.exe"));
    fx.start();
    QTest::mouseClick(Form1->myComp1, Qt::LeftButton);
    QCOMPARE(shownRows(*Form1->Viruses1), (QStringList{"1. Copy.exe", "2. Copy.exe"}));
    const QList<std::pair<QString, QString>> expected{{"1. Copy.exe", "C:\\Copy.exe"}, {"2. Copy.exe", "D:\\Copy.exe"}};
    QCOMPARE(readRows(Form1->Viruses1), expected);

    // The hint of the row under the pointer.
    Form1->show();
    QCoreApplication::processEvents();
    for (int row = 0; row < 2; ++row) {
        QWidget *viewport = Form1->Viruses1->viewport();
        const QPoint at = Form1->Viruses1->visualItemRect(Form1->Viruses1->item(row)).center();
        QHelpEvent hint(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &hint);
        QCOMPARE(QToolTip::text(), expected.at(row).second);
        QToolTip::hideText();
    }
}

// With a folder typed, Tab from the path edit goes on to "Сканировать", even
// when it follows the typing at once.
void AccessibleTest::scanButtonOfFoldersIsReachedByTab()
{
    OrvexFixture fx;
    fx.start();
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->ScanFolders->trigger();
    Form1->Directory1->setFocus();
    fx.advance(10);
    QVERIFY(!Form1->BScan2->isEnabled()); // no folder yet
    QTest::keyClicks(Form1->Directory1, QStringLiteral("C:\\"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Form1->BScan2);
    QTest::keyClick(Form1->BScan2, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Form1->Directory1);

    // Emptied again, the folder edit leaves the button out.
    Form1->Directory1->clear();
    QTest::keyClick(Form1->Directory1, Qt::Key_Tab);
    QVERIFY(!Form1->BScan2->isEnabled());
    QVERIFY(QApplication::focusWidget() != Form1->BScan2);
}

void AccessibleTest::recentDocumentsOpenByTheirAction_data()
{
    QTest::addColumn<bool>("byAction"); // else by Space, as a sighted user does
    QTest::newRow("Space") << false;
    QTest::newRow("accessible action") << true;
}

// "Просмотр" opens its list of documents by its accessible action as it
// does by Space, once the screen reader's call has returned.
void AccessibleTest::recentDocumentsOpenByTheirAction()
{
    QFETCH(bool, byAction);
    OrvexFixture fx;
    fx.start();
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    platform::RecentMenuButton *button = Form1->JvRecentMenuButton1;
    QMenu *menu = button->menu();
    QStringList seen;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &seen] {
        QTimer::singleShot(0, menu, [menu, &seen] {
            seen = QStringList{menu->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")};
            for (QAction *a : menu->actions())
                seen << a->text();
            menu->close();
        });
    });
    QAccessibleInterface *i = iface(button);
    QCOMPARE(i->role(), QAccessible::ButtonMenu);
    QCOMPARE(i->text(QAccessible::Name), QStringLiteral("Просмотр"));
    if (byAction) {
        QVERIFY(i->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        i->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QVERIFY(seen.isEmpty()); // not inside the call
        QCoreApplication::processEvents();
    } else {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    QCOMPARE(seen.value(0), QStringLiteral("open"));
    QCOMPARE(seen.size(), menu->actions().size() + 1);
}

QTEST_MAIN(AccessibleTest)
#include "tst_accessible.moc"
