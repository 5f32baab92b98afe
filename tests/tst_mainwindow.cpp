// The main window as a user meets it: start-up, layout and initial states,
// the shell's own commands, the tray operations and the end of run.

#include "fixture.h"

#include "platform/files.h"
#include "platform/widgets/application.h"
#include "platform/widgets/indicators.h"
#include "platform/widgets/menupainter.h"
#include "platform/widgets/panels.h"
#include "platform/services.h"
#include "windows/logwindow.h"
#include "windows/patterns.h"
#include "windows/optionswindow.h"
#include "windows/aboutwindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QStyle>

// Each test runs against a freshly started program. The windows are reached through globals such
// as Form1 and Options, which the fixture's start() brings to life and its stop() sets back to
// null, so a test may leave them in whatever state it likes.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<OrvexFixture> f;

    // The menu's entries in order, with "-" for a separator, so that a comparison also notices a
    // moved or missing line. A submenu counts as one entry, by its own text.
    static QStringList actionTexts(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

private slots:
    // QtTest calls this before each test function, and again before each row of a test with data.
    void init()
    {
        f = std::make_unique<OrvexFixture>();
        f->start();
    }
    // The fixture goes before the next init() builds another, so two programs never share the
    // global windows.
    void cleanup() { f.reset(); }

    void startUpMakesFourWindowsAndTheWorkFolders()
    {
        QCOMPARE(QCoreApplication::applicationName(), QString("Orvex"));
        // Checked before anything else touches the windows, as the lines below dereference all
        // four pointers.
        QVERIFY(Form1 && Options && AboutProg && LogF);
        QCOMPARE(Form1->windowTitle(), QString("Антивирус Orvex 2.1"));
        QCOMPARE(Options->windowTitle(), QString("Настройки"));
        QCOMPARE(AboutProg->windowTitle(), QString("О программе"));
        QCOMPARE(LogF->windowTitle(), QString("Отчет сканирования"));
        QVERIFY(Form1->isVisible());
        // The other three windows exist from the start but stay hidden until a command opens them.
        QVERIFY(!Options->isVisible() && !AboutProg->isVisible() && !LogF->isVisible());
        QVERIFY(QDir(f->currentFolder() + "/Data").exists());
        // The end of the run writes Scan.log into this folder, so it has to be there from the
        // start.
        QVERIFY(QDir(f->currentFolder() + "/Logs").exists());
    }

    void menusHoldTheirItemsInOrder()
    {
        QStringList top;
        for (QAction *a : Form1->MainMenu1->actions())
            top << a->text();
        QCOMPARE(top, QStringList({"Файл", "Вид", "Сканирование", "Сервис", "Помощь"}));
        QCOMPARE(actionTexts(Form1->File1),
                 QStringList({"Выбрать папку для сканирования", "-", "Сохранить отчет", "-", "Выход"}));
        QCOMPARE(actionTexts(Form1->View1), QStringList({"Список вирусов", "Строка состояния"}));
        QCOMPARE(actionTexts(Form1->N5), QStringList({"Расширение", "Имя диска"}));
        QCOMPARE(actionTexts(Form1->Scanning1),
                 QStringList({"Начать сканирование", "Сканировать", "-", "Пауза", "Продолжить", "Стоп", "-", "Действия",
                              "-", "Просмотреть отчет"}));
        QCOMPARE(actionTexts(Form1->N1), QStringList({"Папки", "Диски", "Рабочий стол"}));
        QCOMPARE(actionTexts(Form1->N10), QStringList({"Лечить", "Удалить", "В хранилище", "Переименовать"}));
        QCOMPARE(actionTexts(Form1->Service1), QStringList({"Свернуть в трей", "-", "Настройки"}));
        QCOMPARE(actionTexts(Form1->Help1), QStringList({"О программе"}));
        QCOMPARE(actionTexts(Form1->JvPopupMenu1),
                 QStringList({"Лечить", "Удалить", "В хранилище", "Переименовать", "-", "Информация"}));
        QCOMPARE(actionTexts(Form1->JvPopupMenuTray),
                 QStringList({"Открыть Orvex", "-", "Быстрое сканирование", "Установки", "-", "Выход"}));
        QCOMPARE(actionTexts(Form1->N23), QStringList({"Антивирусный монитор"}));

        QStringList tips;
        for (QAction *a : Form1->ToolBar1->actions())
            tips << (a->isSeparator() ? QStringLiteral("|") : a->toolTip());
        // Tool tips identify the toolbar's buttons here, with "|" for a separator, so both the
        // order and the grouping are fixed.
        QCOMPARE(tips,
                 QStringList({"Выбрать папку для сканирования", "|", "Сканировать", "|", "Продолжить", "Приостановить",
                              "Остановить", "|", "Отчет антивируса", "Настройки", "|", "Работать в фоновом режиме"}));
        // Separators carry no icon and are let through; any other entry without one fails.
        for (QAction *a : Form1->ToolBar1->actions())
            QVERIFY(a->isSeparator() || !a->icon().isNull());
    }

    void initialStates()
    {
        // Nothing is being scanned yet, so there is nothing to pause, resume or stop.
        QVERIFY(!Form1->PauseScan->isEnabled() && !Form1->PlayScan->isEnabled() && !Form1->StopScan->isEnabled());
        QVERIFY(!Form1->InfoVirus->isEnabled());
        QVERIFY(!Form1->InfoVir->isEnabled());
        QVERIFY(Form1->myComp1->isEnabled() && Form1->Wind1->isEnabled() && Form1->CryticZones->isEnabled());
        // NameDrive1 starts unchecked although the list's showDrive() is on, as checked further
        // down. viewToggles() relies on this difference.
        QVERIFY(Form1->Extens1->isChecked() && !Form1->NameDrive1->isChecked() && Form1->StBar1->isChecked());
        QVERIFY(Form1->N22->isCheckable() && !Form1->N22->isChecked());
        QVERIFY(!Form1->JvLED1->active() && !Form1->JvLED1->lit());
        for (platform::Led *led : {Form1->JvLED2, Form1->JvLED3, Form1->JvLED4, Form1->JvLED5, Form1->JvLED6})
            QVERIFY(!led->active() && !led->lit());
        for (platform::Led *led : {Form1->JvLED7, Form1->JvLED8, Form1->JvLED9, Form1->JvLED10})
            QVERIFY(led->active());
        QVERIFY(!Form1->JvLED11->active());
        QCOMPARE(Form1->JvSimIndicator1->value(), 25);
        QCOMPARE(Form1->Status1->text(), QString());
        QCOMPARE(Form1->SF->text(), QString());
        QCOMPARE(Form1->VirusName->text(), QString());
        QCOMPARE(Form1->TimeScan->text(), QString("Не запущено"));
        // isHidden() asks for the widget's own state. isVisible() would also be false for a widget
        // whose parent or tab page is not showing.
        QVERIFY(!Form1->VProgress->isHidden() && Form1->Gauge1->isHidden() && Form1->SpecialProgress1->isHidden());
        QCOMPARE(Form1->VProgress->position(), 0);
        QVERIFY(Form1->LogButton->isHidden());
        QCOMPARE(Form1->Directory1->text(), QString());
        QCOMPARE(Form1->PageControl1->activePage(), Form1->TabSheet4);
        QCOMPARE(Form1->Viruses1->count(), 0);
        QVERIFY(Form1->Viruses1->showNumbers() && Form1->Viruses1->showExtension() && Form1->Viruses1->showDrive());
        QVERIFY(Form1->StatusBar1->isVisible() && Form1->JvNavPanelHeader1->isVisible() &&
                Form1->GroupBox1->isVisible() && Form1->JvClock1->isVisible());
        QCOMPARE(Form1->Label4->text(), QString("0"));
        QCOMPARE(Form1->Label7->text(), QString("0"));
        QCOMPARE(Form1->Label8->text(), QString("0"));
        QVERIFY(!Form1->CheckBox1->isChecked());
        // Timer1 is set up but idle. Other tests take a stopped Timer1 as the sign that no scan
        // has begun.
        QVERIFY(!Form1->Timer1->enabled() && Form1->Timer1->interval() == 42);
        QVERIFY(!Form1->TimerC->enabled() && !Form1->ScanFolderTimer->enabled() && Form1->OTP->enabled());
        QVERIFY(!Form1->DefenderScan->enabled() && Form1->DefenderScan->interval() == 300);

        QStringList pages;
        for (int i = 0; i < Form1->PageControl1->pageCount(); ++i)
            pages << Form1->PageControl1->page(i)->caption();
        // The order is that of the pages' indexes. The page open at the start is checked
        // separately, by pointer.
        QCOMPARE(pages, QStringList({"Папки", "Диски", "Рабочий стол", "Недавние документы", "Автозагрузка"}));
    }

    void designedColoursAndRows()
    {
        QCOMPARE(Form1->JvNavPanelHeader1->colorFrom(), platform::TColor(0x00DA9C7E));
        QCOMPARE(Form1->JvNavPanelHeader1->colorTo(), platform::TColor(0x00DE5C0E));
        QCOMPARE(Form1->JvNavPanelHeader2->colorFrom(), platform::TColor(0x00ECCCBD));
        QCOMPARE(Form1->JvNavPanelHeader3->colorFrom(), platform::TColor(0x00903B09));
        QCOMPARE(Form1->JvNavPanelHeader4->colorFrom(), platform::TColor(0x00903B09));
        // Read from the palette, so it holds for the list as a whole and not for a single row.
        QCOMPARE(Form1->Viruses1->palette().color(QPalette::Text), QColor(Qt::red));
        // Rows keep their designed height whatever the list's font.
        QCOMPARE(Form1->Viruses1->itemHeight(), 19);
        Form1->Viruses1->addItem("Copy.exe");
        QFont huge = Form1->Viruses1->font();
        huge.setPointSize(28);
        // The list's own font comes first as the reference, then the same font at 28 points, whose
        // text is taller than 19 pixels. Rows sized by their font would fail on the second pass.
        for (const QFont &font : {Form1->Viruses1->font(), huge}) {
            Form1->Viruses1->setFont(font);
            QCOMPARE(Form1->Viruses1->visualItemRect(Form1->Viruses1->item(0)).height(), 19);
        }
        QCOMPARE(Form1->JvXPBar2->colors().itemFont, platform::TColor(0x00E75100));
        QCOMPARE(Form1->JvXPMenuItemPainter1->colors().selectionFill, platform::TColor(0x00FFBA75));
        QCOMPARE(Form1->JvXPMenuItemPainter2->colors().selectionFill, platform::TColor(0x00D2BDB6));
        QCOMPARE(Form1->JvLED7->interval(), 300);
        QCOMPARE(Form1->JvLED1->interval(), 550);
        QCOMPARE(Form1->JvLED2->interval(), 401);
        // Application hints.
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0xFE, 0xD7, 0x8D));
        // In milliseconds. The hint is read from the application's style, as Qt does when it
        // decides how long the pointer must rest before a tip appears.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 320);
    }

    void everyCommandCanBeReadByAScreenReader()
    {
        const auto buttons = Form1->findChildren<QAbstractButton *>();
        // Guards the loop below: if the search found no buttons, the loop would have nothing to
        // check and pass.
        QVERIFY(buttons.size() > 20);
        for (QAbstractButton *b : buttons) {
            // isVisibleTo() leaves out buttons that would not show even with the window open, such
            // as those on another tab page. Names with "qt_" belong to Qt's own inner parts.
            if (!b->isVisibleTo(Form1) || b->objectName().startsWith("qt_"))
                continue;
            // Null if Qt has no accessible description of the widget. Qt keeps the object and
            // frees it, so it must not be deleted here.
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(b);
            QVERIFY(iface);
            const QString name = iface->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), qPrintable(b->objectName() + " has no accessible name"));
            // A disabled command offers no press action.
            const QStringList actions = iface->actionInterface()->actionNames();
            // Which action is offered depends on the kind of button: a plain one is pressed, a
            // checkable one toggled, one with a menu opens it. Any of the three will do.
            QVERIFY2(!b->isEnabled() || actions.contains(QAccessibleActionInterface::pressAction()) ||
                         actions.contains(QAccessibleActionInterface::toggleAction()) ||
                         actions.contains(QAccessibleActionInterface::showMenuAction()),
                     qPrintable(b->objectName()));
        }
        // Being readable is not enough: a user without a mouse must also be able to reach these
        // commands with Tab.
        for (platform::TaskPanelItem *item : {Form1->myComp1, Form1->Wind1, Form1->CryticZones, Form1->DelV})
            QVERIFY(item->focusPolicy() & Qt::TabFocus);
        QCOMPARE(QAccessible::queryAccessibleInterface(Form1->myComp1)->text(QAccessible::Name),
                 QString("Мой компютер"));
    }

    void noStrayMenuOnTheBars_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::newRow("menu bar") << "MainMenu1";
        QTest::newRow("toolbar") << "ToolBar1";
    }
    void noStrayMenuOnTheBars()
    {
        // The window's only popups are the list's and the tray's.
        QFETCH(QString, bar);
        // The row gives an object name, so this relies on the bars carrying their names as Qt
        // object names.
        auto *w = Form1->findChild<QWidget *>(bar);
        QVERIFY(w);
        // Five pixels in from the right end, at half the height. The event needs this point twice,
        // relative to the bar and on the screen.
        const QPoint at(w->width() - 5, w->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        // sendEvent() returns after the event has been handled, so a menu that was popped up would
        // already be among the top-level widgets checked next.
        QCoreApplication::sendEvent(w, &event);
        // Each QMenu is a window of its own, even one with a parent, so looking through the
        // top-level widgets finds any that is open.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<QMenu *>(top) || !top->isVisible(), qPrintable(top->objectName()));
    }

    void browsingForAFolder_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("menu") << "Browse1";
        QTest::newRow("toolbar") << "ToolButton1";
    }
    void browsingForAFolder()
    {
        QFETCH(QString, trigger);
        QAction *a = Form1->findChild<QAction *>(trigger);
        QVERIFY(a);
        // A known earlier text, to show that leaving the dialog without a choice does not clear
        // the edit.
        Form1->Directory1->setText("C:\\Old");
        // No value stands for a dialog closed without choosing a folder.
        f->dialogs.browseAnswer = std::nullopt;
        a->trigger();
        QCOMPARE(f->dialogs.texts(Shown::BrowseFolder),
                 QStringList({"Пожалуйста выберите директорию для сканирования"}));
        QCOMPARE(Form1->Directory1->text(), QString("C:\\Old"));
        f->dialogs.browseAnswer = QString("C:\\");
        a->trigger();
        // A drive's root keeps its backslash, while a folder such as C:\Data is entered without
        // one at the end.
        QCOMPARE(Form1->Directory1->text(), QString("C:\\"));
        f->dialogs.browseAnswer = QString("C:\\Data");
        a->trigger();
        QCOMPARE(Form1->Directory1->text(), QString("C:\\Data"));
        // A folder deeper than 259 characters goes whole into the edit: cut
        // there, the text would name its parent, which would be scanned.
        const QString parent = "C:\\" + QString(127, 'a') + "\\" + QString(127, 'b') + "\\";
        // 3 for "C:\", then 127 + 1 twice: 3 + 128 + 128 = 259. The 40 characters added next make
        // 299, so a cut at 259 would leave exactly the parent's name.
        QCOMPARE(parent.size(), 259);
        const QString deep = parent + QString(40, 'c');
        const QString deepHost =
            f->drive('C') + "/" + QString(127, 'a') + "/" + QString(127, 'b') + "/" + QString(40, 'c');
        // Two files tell the folders apart: Host.exe lies in the deep folder, Copy.exe in its
        // parent. Finding Copy.exe would mean that the parent was searched.
        f->createFile(deepHost + "/Host.exe");
        f->createFile(QFileInfo(deepHost).path() + "/Copy.exe");
        f->dialogs.browseAnswer = deep;
        a->trigger();
        QCOMPARE(Form1->Directory1->text(), deep);
        // Emptied first, because the rows are numbered and the comparison expects "1.".
        Form1->Viruses1->clearItems();
        // Goes through the patterns directly instead of pressing the scan command. Each name is
        // joined to the folder now in the edit, which is how its full length gets tested.
        for (const QStringView name : scanning::FolderNames)
            Form1->ProbePattern(Form1->FolderPattern(name.toString()));
        QCOMPARE(shownRows(*Form1->Viruses1), QStringList({"1. Host.exe"}));
        // Removing the topmost of the long folders takes the whole chain with it, both files
        // included.
        QDir(f->drive('C') + "/" + QString(127, 'a')).removeRecursively();
    }

    void pageSwitchesOnlySwitchPages()
    {
        Form1->ScanFolders->trigger();
        QCOMPARE(Form1->PageControl1->activePage(), Form1->TabSheet1);
        Form1->ScanDesktop->trigger();
        QCOMPARE(Form1->PageControl1->activePage(), Form1->TabSheet3);
        // No log entry, an idle timer and an unchanged time text together show that changing the
        // page did not start a scan.
        QCOMPARE(LogF->SLOG->entryCount(), 0);
        QVERIFY(!Form1->Timer1->enabled());
        QCOMPARE(Form1->TimeScan->text(), QString("Не запущено"));
    }

    void openersShowTheirWindowModally_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("caption");
        QTest::newRow("settings menu") << "Settings1"
                                       << "Настройки";
        QTest::newRow("settings toolbar") << "ToolButton9"
                                          << "Настройки";
        QTest::newRow("about") << "About1"
                               << "О программе";
        QTest::newRow("report menu") << "ShowLog1"
                                     << "Отчет сканирования";
        QTest::newRow("report toolbar") << "ToolButton10"
                                        << "Отчет сканирования";
    }
    void openersShowTheirWindowModally()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, caption);
        bool visibleWhileOpen = false;
        // Called while the window is open. trigger() returns after the window has closed, so its
        // visibility can be seen nowhere but in here.
        f->dialogs.whileOpen = [&](const Shown &s) { visibleWhileOpen = s.window && s.window->isVisible(); };
        Form1->findChild<QAction *>(trigger)->trigger();
        QCOMPARE(f->dialogs.texts(Shown::Modal), QStringList({caption}));
        QVERIFY(visibleWhileOpen);
        // The window object must still exist after closing: the program hides its windows and
        // opens them again rather than making new ones.
        QVERIFY(!f->dialogs.shown.last().window->isVisible());
    }

    void escapeLeavesEveryWindowOpen_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("focus"); // the control that has the focus, "" = the window
        QTest::newRow("report") << "ShowLog1"
                                << "";
        QTest::newRow("report, on its list") << "ShowLog1"
                                             << "SLOG";
        QTest::newRow("report, on Закрыть") << "ShowLog1"
                                            << "JvXPButton1";
        QTest::newRow("about") << "About1"
                               << "";
        QTest::newRow("about, on OK") << "About1"
                                      << "JvXPButton1";
        QTest::newRow("settings") << "Settings1"
                                  << "";
    }
    // Qt's dialogs close on Escape by default; the windows here must not. The checks run inside
    // the hook, since the window is open for no longer than that.
    void escapeLeavesEveryWindowOpen()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, focus);
        // Both start as false, so the test fails if no window opened and the hook never ran.
        bool openAfterEscape = false, closedByButton = false;
        f->dialogs.whileOpen = [&](const Shown &s) {
            QDialog *window = qobject_cast<QDialog *>(s.window);
            QVERIFY(window);
            // Lets the events of showing the window arrive before the focus is moved; otherwise
            // they could move it again.
            QCoreApplication::processEvents();
            QWidget *target = focus.isEmpty() ? window : window->findChild<QWidget *>(focus);
            QVERIFY(target);
            target->setFocus();
            // A control that does not use the key passes it on to its parents, so Escape can reach
            // the dialog from any of these starting points.
            QTest::keyClick(target, Qt::Key_Escape);
            // Noted before the button is clicked, as that click closes the window in any case.
            openAfterEscape = window->isVisible();
            // The window's own button still closes it.
            auto *button = window->findChild<QAbstractButton *>("JvXPButton1");
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            closedByButton = !window->isVisible();
        };
        Form1->findChild<QAction *>(trigger)->trigger();
        QVERIFY(openAfterEscape);
        QVERIFY(closedByButton);
    }

    void theReportButtonOpensTheReport()
    {
        // The button is hidden after start-up, see initialStates(), and has to be shown before it
        // can be clicked.
        Form1->LogButton->show();
        QTest::mouseClick(Form1->LogButton, Qt::LeftButton);
        QCOMPARE(f->dialogs.texts(Shown::Modal), QStringList({"Отчет сканирования"}));
    }

    void theAboutBoxClosesWithOk()
    {
        QStringList texts;
        f->dialogs.whileOpen = [&](const Shown &s) {
            // The labels are gathered while the box is open, then its own button closes it from
            // within the hook.
            for (QLabel *l : s.window->findChildren<QLabel *>())
                texts << l->text();
            AboutProg->JvXPButton1->click();
            QVERIFY(!AboutProg->isVisible());
        };
        Form1->About1->trigger();
        // contains() on the list wants a whole label to match, not a part of one. So "2.1" has to
        // be a label of its own, apart from the text before it.
        for (const char *t : {"Антивирус", "Orvex", "Версия -", "2.1", "Количество записей -", "18"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    }

    void hidingInTheTrayAndComingBack()
    {
        Form1->Tray1->trigger();
        QVERIFY(!Form1->isVisible());
        QVERIFY(platform::applicationMinimised());
        // LEDs hold still while hidden; timers keep running.
        const bool lit = Form1->JvLED7->lit();
        // JvLED7 changes every 300 ms. In 1000 ms a running one would change three times, at 300,
        // 600 and 900, and end up opposite; an even number of changes would prove nothing.
        f->advance(1000);
        QCOMPARE(Form1->JvLED7->lit(), lit);
        Form1->N17->trigger();
        QVERIFY(Form1->isVisible());
        QVERIFY(!platform::applicationMinimised());
        // One interval of 300 ms after the window is back, so exactly one change is expected: the
        // LED has started again.
        f->advance(300);
        QCOMPARE(Form1->JvLED7->lit(), !lit);
        // Already shown: nothing changes.
        Form1->N17->trigger();
        QVERIFY(Form1->isVisible());
        // The toolbar's command has to hide the window just as Tray1 did above.
        Form1->ToolButton11->trigger();
        QVERIFY(!Form1->isVisible());
    }

    void minimisingHidesInTheTray()
    {
        Form1->showMinimized();
        // The change of state arrives as an event, and the window hides in answer to it, so the
        // queue has to run first.
        QCoreApplication::processEvents();
        QVERIFY(!Form1->isVisible());
        QVERIFY(Form1->applicationHidden());
        Form1->N17->trigger();
        // Both parts matter: a window shown again but still minimised would not be on the screen.
        QVERIFY(Form1->isVisible() && !Form1->isMinimized());
    }

    void withoutANotificationAreaTheWindowIsOnlyMinimised()
    {
        // Replaces the answer the program gets when it asks for a notification area. Hiding the
        // window now would leave the user no icon to bring it back with.
        platform::services().trayAvailable = [] { return false; };
        Form1->ToolButton11->trigger();
        // Qt counts a minimised window as visible, so this and the next check do not contradict
        // each other.
        QVERIFY(Form1->isVisible());
        QVERIFY(Form1->isMinimized());
        QVERIFY(!Form1->applicationHidden());
        Form1->showNormal();
        // Put back for whatever runs after this, the fixture's own shutdown included.
        platform::services().trayAvailable = [] { return true; };
    }

    void theTrayIconCarriesItsTooltipAndMenu()
    {
        QCOMPARE(Form1->JvTrayIcon1->toolTip(), QString("Антивирус Orvex"));
        // Compares pointers: the icon must show this very menu, whose entries
        // menusHoldTheirItemsInOrder() checks.
        QCOMPARE(Form1->JvTrayIcon1->contextMenu(), Form1->JvPopupMenuTray);
        QVERIFY(!Form1->JvTrayIcon1->icon().isNull());
    }

    // The window manager is handed the window's icon at each of its sizes,
    // and the notification area picks the nearest; a size whose drawing is
    // missing would be scaled from another or left out.
    void theWindowAndTrayIconsAreDrawnAtEachSizeTheDesktopIsGiven()
    {
        const QList<QSize> sizes = {{16, 16}, {32, 32}, {64, 64}, {128, 128}};
        for (const QIcon &icon : {Form1->windowIcon(), Form1->JvTrayIcon1->icon()}) {
            // The sizes must match in number and order, so an extra drawing fails as well as a
            // missing one.
            QCOMPARE(icon.availableSizes(), sizes);
            for (const QSize &size : sizes) {
                const QImage image = icon.pixmap(size).toImage();
                QCOMPARE(image.size(), size);
                // The shield's middle is opaque, its corners clear.
                QCOMPARE(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
                // Looks at the lower left corner. For the 16 by 16 drawing the two points are (8,
                // 8) and (0, 15).
                QCOMPARE(qAlpha(image.pixel(0, size.height() - 1)), 0);
            }
        }
    }

    void viewToggles()
    {
        Form1->Viruses1->addItem("Copy.exe");
        Form1->Extens1->trigger();
        QVERIFY(!Form1->Extens1->isChecked());
        // The number belongs to the text that is shown, while the extension is cut from the
        // display alone: the next click brings it back.
        QCOMPARE(Form1->Viruses1->item(0)->text(), QString("1. Copy"));
        Form1->Extens1->trigger();
        QCOMPARE(Form1->Viruses1->item(0)->text(), QString("1. Copy.exe"));
        // The first click checks "Имя диска" and leaves the option on.
        Form1->NameDrive1->trigger();
        // The action starts unchecked with the option on, so the first click just brings the two
        // into step. The second one unchecks it and really turns the option off.
        QVERIFY(Form1->NameDrive1->isChecked() && Form1->Viruses1->showDrive());
        Form1->NameDrive1->trigger();
        QVERIFY(!Form1->Viruses1->showDrive());
        Form1->StBar1->trigger();
        QVERIFY(Form1->StatusBar1->isHidden());
        Form1->StBar1->trigger();
        QVERIFY(!Form1->StatusBar1->isHidden());
    }

    void theDriveChooserListsTheMappedDrives()
    {
        f->mapDrive('E');
        // Has the chooser read the drives again after E was added. C and D come from the fixture,
        // which makes three.
        Form1->SelDrive->refresh();
        QStringList items;
        for (int i = 0; i < Form1->SelDrive->count(); ++i)
            items << Form1->SelDrive->itemText(i);
        // Checked before the items are taken by index below, which would go out of range in a
        // shorter list.
        QCOMPARE(items.size(), 3);
        // Compares the beginnings only, since an entry may go on after the drive letter.
        QVERIFY(items[0].startsWith("C:") && items[1].startsWith("D:") && items[2].startsWith("E:"));
    }

    void exitEndsTheRunFromEitherState_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("file menu") << false << "Exit1";
        QTest::newRow("tray menu while hidden") << true << "N21";
    }
    void exitEndsTheRunFromEitherState()
    {
        QFETCH(bool, hidden);
        QFETCH(QString, trigger);
        // One known entry, so that the log file written at the end has a content to compare.
        LogF->SLOG->append("entry");
        if (hidden)
            Form1->Tray1->trigger();
        Form1->findChild<QAction *>(trigger)->trigger();
        QVERIFY(!Form1->isVisible());
        QVERIFY(f->dialogs.shown.isEmpty()); // nothing is asked
        // The log is read after this call, because ending the run is what writes it and removes
        // the four windows.
        f->stop();
        QVERIFY(!Form1 && !Options && !AboutProg && !LogF);
        QFile log(f->currentFolder() + "/Logs/Scan.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The line ends in CR LF on this platform too, so the file is read as bytes, without any
        // conversion of line ends.
        QCOMPARE(log.readAll(), QByteArray("entry\r\n"));
    }

    void aFailingEndOfRunStepIsShownAndTheRestGoOn()
    {
        // rmdir() removes empty folders only. That works here because nothing is written to Logs
        // until the run ends.
        QDir(f->currentFolder()).rmdir("Logs");
        f->createFile(f->currentFolder() + "/Logs"); // a file where the folder should be
        f->stop();
        // Exactly one error: the failed log must not set off others in the steps after it.
        QCOMPARE(f->dialogs.errors().size(), 1);
        QVERIFY2(
            f->dialogs.errors().first().startsWith("Cannot create file \"" + f->currentFolder() + "/Logs/Scan.log\". "),
            qPrintable(f->dialogs.errors().first()));
        // The failure must not stop the shutdown halfway: the windows are gone just as after a
        // normal exit.
        QVERIFY(!Form1 && !Options && !AboutProg && !LogF);
    }
};

// One process runs all the tests in turn, so what is kept outside the fixture, such as the
// application's own settings, passes from one to the next.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
