// The whole program on the desktop, in its message loop: ended by the
// system's signals, hidden in and brought back from the notification area,
// and reached from the tray while a box is open.

#include "fixture.h"
#include "killedchild.h"

#include "platform/files.h"
#include "platform/widgets/application.h"
#include "platform/services.h"
#include "windows/logwindow.h"
#include "app/application.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <unistd.h>

namespace {

QByteArray scanLogBytes(const OrvexFixture &f)
{
    QFile log(f.currentFolder() + QStringLiteral("/Logs/Scan.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("<missing>");
}

// Runs the program's message loop until it ends by itself; a loop that does
// not end fails the test instead of hanging it.
int runMessageLoop(const std::function<void()> &first)
{
    QTimer::singleShot(0, qApp, first);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(60000); // generous: a loaded machine under the sanitizers is slow
    return QApplication::exec();
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void endSignals_data();
    void endSignals();
    void endSignalsAtTheFirstStartsBoxes_data();
    void endSignalsAtTheFirstStartsBoxes();
    void endWithAScanRunningAndABoxOpen_data();
    void endWithAScanRunningAndABoxOpen();
    void twoInstancesEndAtOnce();
    void anInstanceStartsWhileAnotherEnds();
    void dialogsAndTheCurrentFolder_data();
    void dialogsAndTheCurrentFolder();
    void aPlaceThatNoProgramPathNames();
    void windowComesBackInItsState_data();
    void windowComesBackInItsState();
    void notificationAreaGoneBringsTheWindowBack();
    void trayWorksWhileABoxIsOpen_data();
    void trayWorksWhileABoxIsOpen();
    void mainWindowTakesNoInputWhileAWindowIsOpen_data();
    void mainWindowTakesNoInputWhileAWindowIsOpen();
};

void DesktopTest::endSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("hidden");  // in the notification area
    QTest::addColumn<bool>("boxOpen"); // a message box waits for its OK
    QTest::newRow("SIGTERM") << SIGTERM << false << false;
    QTest::newRow("SIGHUP") << SIGHUP << false << false;
    QTest::newRow("SIGINT") << SIGINT << false << false;
    QTest::newRow("SIGTERM while hidden") << SIGTERM << true << false;
    QTest::newRow("SIGHUP while hidden, a box open") << SIGHUP << true << true;
    QTest::newRow("SIGINT, a box open") << SIGINT << false << true;
}

// The log of the run reaches Logs\Scan.log, as after "Выход".
void DesktopTest::endSignals()
{
    QFETCH(int, signal);
    QFETCH(bool, hidden);
    QFETCH(bool, boxOpen);
    OrvexFixture f;
    f.start();
    Form1->myComp1->click();
    if (hidden)
        Form1->Tray1->trigger();
    bool boxClosed = false;
    if (boxOpen) {
        // A box is a loop of its own until its OK.
        f.dialogs.whileOpen = [&](const Shown &) {
            QEventLoop box;
            QTimer::singleShot(0, &box, [signal] { ::kill(::getpid(), signal); });
            box.exec();
            boxClosed = true;
        };
    }
    const int rc = runMessageLoop([&] {
        if (boxOpen)
            f.advance(10000); // the scan completes: "Вирусов не обнаружено!"
        else
            ::kill(::getpid(), signal);
    });
    QCOMPARE(rc, 0);
    QCOMPARE(boxClosed, boxOpen);
    QVERIFY(!Form1->isVisible());
    f.stop();
    QVERIFY(!Form1 && !LogF);
    QByteArray expected = "\xD1\xEA\xE0\xED\xE8\xF0\xEE\xE2\xE0\xED\xE8\xE5 \xEA\xEE\xEC\xEF\xFC\xFE\xF2\xE5\xF0\xE0 "
                          "\xED\xE0\xF7\xE0\xF2\xEE \xE2: 22.12.2026 2:48:48\r\n";
    if (boxOpen) // the scan had completed
        QVERIFY2(scanLogBytes(f).startsWith(expected) && scanLogBytes(f).size() > expected.size(),
                 scanLogBytes(f).constData());
    else
        QCOMPARE(scanLogBytes(f), expected);
}

namespace {

// Whether a widget was ever shown.
struct ShowWatch : QObject {
    bool shown = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        shown = shown || event->type() == QEvent::Show;
        return false;
    }
};

// A very first start from the program's own folder, asked to end by
// `signal` while its box number `box` is open: the box waits for nothing but
// that. Prints what it showed and whether the main window came up; returns
// the run's status.
int firstStartInstance(const QString &root, int box, int signal)
{
    const QString app = root + QStringLiteral("/app");
    ChildServices services(root + QStringLiteral("/dosdevices"), app, app);
    int errors = 0;
    services.dialogs.whileOpen = [&](const Shown &s) {
        if (s.kind != Shown::Error || ++errors != box)
            return;
        QEventLoop open;
        QTimer::singleShot(0, &open, [signal] { ::kill(::getpid(), signal); });
        open.exec();
    };
    ShowWatch mainWindow;
    int rc = -1;
    {
        OrvexApplication run;
        Form1->installEventFilter(&mainWindow);
        QTimer guard; // a box left open fails the test instead of hanging it
        QObject::connect(&guard, &QTimer::timeout, qApp, [] { std::_Exit(99); });
        guard.start(60000);
        rc = run.exec();
    }
    for (const Shown &s : services.dialogs.shown)
        std::printf("%s\n", s.text.toUtf8().constData());
    std::printf("main window %s\n", mainWindow.shown ? "shown" : "not shown");
    return rc;
}

} // namespace

void DesktopTest::endSignalsAtTheFirstStartsBoxes_data()
{
    QTest::addColumn<int>("box"); // 1: Interface\ListV.orv, 2: Data\StScan.res
    QTest::addColumn<int>("signal");
    for (int box : {1, 2})
        for (const auto &[name, signal] : {std::pair{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}})
            QTest::addRow("box %d, %s", box, name) << box << signal;
}

// The signal closes the box, the first start's other box does not hold the
// end up, the main window never comes, and the run ends as after "Выход":
// status 0, the log and all ten state files written, no box at the end.
void DesktopTest::endSignalsAtTheFirstStartsBoxes()
{
    QFETCH(int, box);
    QFETCH(int, signal);
    OrvexFixture f(OrvexFixture::ProgramFolder::Empty);
    const QString root = f.root(), app = f.programFolder();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVEX_FIRST_START_INSTANCE", QStringLiteral("%1|%2|%3").arg(root).arg(box).arg(signal));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString missing = QStringLiteral(". No such file or directory.");
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
             "Cannot open file \"" + app + "/Interface/ListV.orv\"" + missing + "\n" + "Cannot open file \"" + app +
                 "/Data/StScan.res\"" + missing + "\n" + "main window not shown\n");
    for (const char *file : {"Data/System02.dll", "Data/StScan.res", "Data/SetColSch.orv", "Interface/Scan.orv",
                             "Interface/Act.orv", "Interface/ListV.orv", "Data/Images.iml", "Data/LastScan.orv",
                             "Data/System01.dll", "Data/UserSet/Path.upf", "Logs/Scan.log"})
        QVERIFY2(QFileInfo(app + "/" + file).isFile(), file);
}

namespace {

const QStringList BoxesOfAnExitWithoutData(const QString &app)
{
    // The program folder lost its Data folder: the settings window's first
    // file fails, then the main window's first file under Data.
    return {"Cannot create file \"" + app + "/Data/System02.dll\". No such file or directory.",
            "Cannot create file \"" + app + "/Data/Images.iml\". No such file or directory."};
}

// A scan that has just begun, with the monitor ticking too.
bool beginAScan()
{
    Form1->myComp1->click();
    Form1->N22->trigger();
    return Form1->Timer1->enabled() && Form1->DefenderScan->enabled();
}

// The same, and a program folder whose Data folder is gone, so that the end
// of run shows boxes.
void beginAScanAndLoseData(const QString &programFolder)
{
    QVERIFY(beginAScan());
    QVERIFY(QDir(programFolder + QStringLiteral("/Data")).removeRecursively());
}

} // namespace

void DesktopTest::endWithAScanRunningAndABoxOpen_data()
{
    QTest::addColumn<int>("signal"); // 0: "Выход"
    QTest::newRow("Выход") << 0;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// While each end-of-run box is open, time runs on far past the end of the
// scan: the scan does not complete, nothing more is logged, the program ends
// and writes every file the boxes leave it.
void DesktopTest::endWithAScanRunningAndABoxOpen()
{
    QFETCH(int, signal);
    OrvexFixture f;
    const QString app = f.programFolder();
    f.start();
    beginAScanAndLoseData(app);
    f.dialogs.shown.clear();
    f.dialogs.whileOpen = [&](const Shown &s) {
        if (s.kind != Shown::Error)
            return;
        // The tray menu is still there: its scan starts nothing now.
        Form1->N25->trigger();
        f.advance(60000);
    };
    const int rc = runMessageLoop([&] {
        if (signal)
            ::kill(::getpid(), signal);
        else
            Form1->Exit1->trigger();
    });
    QCOMPARE(rc, 0);
    f.stop();
    QVERIFY(!Form1 && !Options && !LogF);
    QCOMPARE(f.dialogs.errors(), BoxesOfAnExitWithoutData(app));
    QCOMPARE(f.dialogs.messages(), QStringList());
    for (const char *file : {"Interface/Scan.orv", "Interface/Act.orv", "Interface/ListV.orv"})
        QVERIFY2(QFileInfo(app + "/" + file).isFile(), file);
    // The log holds the start line alone: the end came before the finish.
    QVERIFY2(scanLogBytes(f).endsWith("22.12.2026 2:48:48\r\n") && scanLogBytes(f).count("\r\n") == 1,
             scanLogBytes(f).constData());
}

namespace {

// One of two programs sharing a program folder, each in a folder of its own:
// a scan runs when the end request comes, and the end's boxes let a minute
// pass. Says whether it is ready, then prints what it showed; returns what
// its message loop returned. The test takes the Data folder away once both
// are ready: two programs removing it at once would trip over each other.
int endingInstance(const QString &root, const QString &name)
{
    ChildServices services(root + QStringLiteral("/dosdevices"), root + QStringLiteral("/app"),
                           root + QLatin1Char('/') + name);
    int rc = -1;
    {
        OrvexApplication app;
        app.show();
        const bool scanning = beginAScan();
        services.dialogs.shown.clear();
        services.dialogs.whileOpen = [&](const Shown &s) {
            if (s.kind == Shown::Error)
                services.queue.advance(60000);
        };
        QTimer::singleShot(0, qApp, [scanning] {
            std::fputs(scanning ? "ready\n" : "no scan\n", stdout);
            std::fflush(stdout);
        });
        rc = QApplication::exec();
    }
    for (const Shown &s : services.dialogs.shown)
        std::printf("%s\n", s.text.toUtf8().constData());
    return rc;
}

} // namespace

// A logout ends both at the same moment.
void DesktopTest::twoInstancesEndAtOnce()
{
    OrvexFixture f;
    const QString root = f.root(), app = f.programFolder();
    QList<QProcess *> instances;
    for (const char *name : {"one", "two"}) {
        QVERIFY(QDir(root).mkpath(name));
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVEX_ENDING_INSTANCE", root + QLatin1Char('|') + QLatin1String(name));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {});
        instances << p;
    }
    for (QProcess *p : instances)
        QVERIFY(p->waitForReadyRead(60000) && p->readLine() == "ready\n");
    QVERIFY(QDir(app + QStringLiteral("/Data")).removeRecursively());
    for (QProcess *p : instances)
        ::kill(pid_t(p->processId()), SIGTERM);
    for (QProcess *p : instances) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        const QString shown = QString::fromUtf8(p->readAllStandardOutput());
        QCOMPARE(shown, BoxesOfAnExitWithoutData(app).join('\n') + '\n');
    }
    qDeleteAll(instances);
    for (const char *file : {"Interface/Scan.orv", "Interface/Act.orv", "Interface/ListV.orv"})
        QVERIFY2(QFileInfo(app + "/" + file).isFile(), file);
    for (const char *name : {"one", "two"}) {
        QFile log(root + "/" + QLatin1String(name) + "/Logs/Scan.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count("\r\n"), 1);
    }
}

namespace {

// A second program on the same program folder, in a folder of its own, that
// starts and ends at once through "Выход". Prints what it showed; returns
// what its message loop returned.
int startingInstance(const QString &root, const QString &name)
{
    ChildServices services(root + QStringLiteral("/dosdevices"), root + QStringLiteral("/app"),
                           root + QLatin1Char('/') + name);
    int rc = -1;
    {
        OrvexApplication app;
        app.show();
        QTimer::singleShot(0, qApp, [] { Form1->Exit1->trigger(); });
        rc = QApplication::exec();
    }
    for (const Shown &s : services.dialogs.shown)
        std::printf("%s\n", s.text.toUtf8().constData());
    return rc;
}

} // namespace

// A second program started while the first is putting its new state files in
// place clears away what killed runs left, and only that: the first one's
// files all reach their places, and nothing is left over.
void DesktopTest::anInstanceStartsWhileAnotherEnds()
{
    OrvexFixture f;
    const QString root = f.root(), app = f.programFolder();
    QVERIFY(QDir(root).mkpath("two"));
    f.start();
    int started = 0;
    QString shownBySecond;
    platform::writerSeams().named = [&] {
        // Once, at the first new file that is to replace an old one.
        if (started++)
            return;
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVEX_STARTING_INSTANCE", root + QLatin1String("|two"));
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QCoreApplication::applicationFilePath(), {});
        if (second.waitForFinished(60000) && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0)
            shownBySecond = QString::fromUtf8(second.readAllStandardOutput());
        else
            shownBySecond = QStringLiteral("<did not end normally>");
    };
    f.dialogs.shown.clear();
    f.stop();
    platform::writerSeams() = {};
    QVERIFY(started > 0);
    QCOMPARE(shownBySecond, QString());
    QCOMPARE(f.dialogs.errors().join('\n'), QString());
    for (const char *file :
         {"Data/System02.dll", "Data/StScan.res", "Data/SetColSch.orv", "Interface/Scan.orv", "Interface/Act.orv",
          "Interface/ListV.orv", "Data/Images.iml", "Data/LastScan.orv", "Data/System01.dll", "Data/UserSet/Path.upf"})
        QVERIFY2(QFileInfo(app + "/" + file).isFile(), file);
    for (const char *folder : {"Data", "Data/UserSet", "Interface"})
        QCOMPARE(entriesOf(app + "/" + folder).filter(QLatin1String(platform::kTemporaryMark)), QStringList());
}

namespace {

// Answers the next file dialog the desktop opens: notes the folder it opened
// in and chooses `pick`, as a user would.
void answerNextFileDialog(const QString &pick, QStringList &openedIn)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, pick, &openedIn] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        openedIn << dialog->directory().absolutePath();
        // With the name field focused, the dialog takes a selected name only
        // once it has listed the folder, which it does on a thread of its
        // own: unfocused, it takes the name at once.
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(pick);
        static_cast<QDialog *>(dialog)->accept(); // as the "Save" or "Choose" button
    });
    poll->start(10);
}

// Reads and closes the next box the desktop shows, as a user would.
void answerNextBox(QString &text)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        text = box->text();
        box->accept();
    });
    poll->start(10);
}

} // namespace

void DesktopTest::dialogsAndTheCurrentFolder_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("run from its build folder") << false;
    QTest::newRow("installed") << true;
}

// Run from its build folder, the program's save dialog leaves the current
// folder where the user saved. Installed, its current folder is its own
// per-user folder whatever the dialogs do, and they open in the home folder,
// then where the user last chose.
void DesktopTest::dialogsAndTheCurrentFolder()
{
    QFETCH(bool, installed);
    OrvexFixture f;
    const QString cwd = QDir::currentPath();
    const QString home = f.drive('D') + "/home", reports = home + "/reports";
    QVERIFY(QDir().mkpath(reports));
    platform::DesktopDialogs dialogs;
    if (installed)
        dialogs.keepCurrentFolder(home);
    const platform::SaveFileRequest request{QStringLiteral("Файлы отчета (*.log)"), QStringLiteral("log"), {}};
    QStringList openedIn;

    const auto saved = [&](const platform::SaveFileRequest &r) {
        const std::optional<platform::ChosenFile> chosen = dialogs.saveFile(nullptr, r);
        return chosen ? chosen->name + QStringLiteral(" at ") + QString::fromLocal8Bit(chosen->host.bytes())
                      : QString();
    };
    answerNextFileDialog(reports + "/one.log", openedIn);
    QCOMPARE(saved(request), "D:\\home\\reports\\one.log at " + reports + "/one.log");
    QCOMPARE(QDir::currentPath(), installed ? cwd : reports);

    answerNextFileDialog(home, openedIn);
    QCOMPARE(dialogs.browseFolder(nullptr, QStringLiteral("Папка")), std::optional<QString>("D:\\home"));
    QCOMPARE(QDir::currentPath(), installed ? cwd : reports);

    answerNextFileDialog(reports + "/two.log", openedIn);
    QCOMPARE(saved(request), "D:\\home\\reports\\two.log at " + reports + "/two.log");
    QCOMPARE(QDir::currentPath(), installed ? cwd : reports);

    // Where the toolkit opens them otherwise is its own affair.
    if (installed)
        QCOMPARE(openedIn, (QStringList{home, reports, home}));
}

// A folder named with a character no file name may hold cannot go into the
// folder edit, and the user is told; a report saved there is written where
// the user chose it, and reads as its host path.
void DesktopTest::aPlaceThatNoProgramPathNames()
{
    OrvexFixture f;
    const QString odd = f.drive('D') + "/Projects | 2024";
    QVERIFY(QDir().mkpath(odd));
    platform::DesktopDialogs dialogs;
    QStringList openedIn;

    QString box;
    answerNextFileDialog(odd, openedIn);
    answerNextBox(box);
    QCOMPARE(dialogs.browseFolder(nullptr, QStringLiteral("Папка")), std::nullopt);
    QCOMPARE(box, "Не удается выбрать папку \"" + odd + "\": ее путь нельзя записать через букву диска.");

    answerNextFileDialog(odd + "/one.log", openedIn);
    const platform::SaveFileRequest request{QStringLiteral("Файлы отчета (*.log)"), QStringLiteral("log"), {}};
    const std::optional<platform::ChosenFile> chosen = dialogs.saveFile(nullptr, request);
    QVERIFY(chosen);
    QCOMPARE(chosen->host.bytes(), QFile::encodeName(odd + "/one.log"));
    QCOMPARE(chosen->name, odd + "/one.log");
}

void DesktopTest::windowComesBackInItsState_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("byMinimising"); // else "Свернуть в трей"
    QTest::newRow("normal, tray command") << false << false;
    QTest::newRow("normal, minimised") << false << true;
    QTest::newRow("maximised, tray command") << true << false;
    QTest::newRow("maximised, minimised") << true << true;
}

void DesktopTest::windowComesBackInItsState()
{
    QFETCH(bool, maximised);
    QFETCH(bool, byMinimising);
    OrvexFixture f;
    f.start();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QSize normalSize = Form1->size();
    if (maximised) {
        Form1->showMaximized();
        QCoreApplication::processEvents();
        QVERIFY(Form1->isMaximized());
    }
    const QRect before = Form1->geometry();
    if (byMinimising) {
        Form1->showMinimized();
        QCoreApplication::processEvents();
    } else {
        Form1->Tray1->trigger();
    }
    QVERIFY(!Form1->isVisible());
    QVERIFY(Form1->applicationHidden());

    Form1->N17->trigger();
    QCoreApplication::processEvents();
    QVERIFY(Form1->isVisible());
    QVERIFY(!Form1->isMinimized());
    QCOMPARE(Form1->isMaximized(), maximised);
    QCOMPARE(Form1->geometry(), before);
    if (!maximised)
        QCOMPARE(Form1->size(), normalSize);
}

// With the notification area gone there is no tray menu to come back by.
void DesktopTest::notificationAreaGoneBringsTheWindowBack()
{
    OrvexFixture f;
    bool trayThere = true;
    platform::services().trayAvailable = [&] { return trayThere; };
    f.start();
    Form1->showMaximized();
    QCoreApplication::processEvents();
    Form1->Tray1->trigger();
    f.advance(5000);
    QVERIFY(!Form1->isVisible()); // the notification area is still there

    trayThere = false;
    f.advance(1000);
    QVERIFY(Form1->isVisible());
    QVERIFY(Form1->isMaximized());
    QVERIFY(!Form1->applicationHidden());
    QVERIFY(!platform::applicationMinimised());

    // Shown, the window stays as it is, and the tray command only minimises.
    f.advance(5000);
    QVERIFY(Form1->isVisible());
    Form1->Tray1->trigger();
    QVERIFY(Form1->isVisible() && Form1->isMinimized());
    platform::services().trayAvailable = [] { return true; };
}

namespace {

// Stands in for the icon in the notification area: a window of the program's
// own that opens the tray menu on a right click, as the desktop's tray icons do.
class TrayIconWindow : public QWidget {
public:
    explicit TrayIconWindow(QMenu *menu) : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_menu(menu)
    {
        resize(22, 22);
        move(600, 0);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton)
            m_menu->popup(mapToGlobal(event->position().toPoint()));
    }

private:
    QMenu *m_menu;
};

// A right click on the icon, then a left click on a menu item, through the
// desktop's windows (where a modal box would hold them up).
bool chooseFromTray(TrayIconWindow &icon, QAction *item)
{
    QTest::mouseClick(icon.windowHandle(), Qt::RightButton, {}, QPoint(10, 10));
    QMenu *menu = Form1->JvPopupMenuTray;
    if (!QTest::qWaitForWindowExposed(menu, 1000))
        return false;
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return true;
}

} // namespace

void DesktopTest::trayWorksWhileABoxIsOpen_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("message box") << "Вирусов не обнаружено!";
    QTest::newRow("report window") << "Отчет сканирования";
}

// Hidden in the tray with a box or window open, the program can still be
// opened from the tray, and ended from it through the usual end of run.
void DesktopTest::trayWorksWhileABoxIsOpen()
{
    QFETCH(QString, box);
    OrvexFixture f;
    platform::DesktopDialogs desktop;
    platform::services().dialogs = &desktop;
    f.start();
    TrayIconWindow icon(Form1->JvPopupMenuTray);
    icon.show();
    QVERIFY(QTest::qWaitForWindowExposed(&icon));

    QString seenOpen;
    bool shownFromTray = false, stillOpen = false;
    const int rc = runMessageLoop([&] {
        QTimer::singleShot(0, qApp, [&] {
            // Inside the box's own loop.
            QWidget *modal = QApplication::activeModalWidget();
            if (modal) {
                seenOpen = modal->windowTitle();
                for (QLabel *l : modal->findChildren<QLabel *>())
                    seenOpen += QLatin1Char('|') + l->text();
            }
            if (!chooseFromTray(icon, Form1->N17))
                return;
            QCoreApplication::processEvents();
            shownFromTray = Form1->isVisible();
            stillOpen = modal && modal->isVisible();
            chooseFromTray(icon, Form1->N21);
        });
        if (box == QStringLiteral("Отчет сканирования")) {
            Form1->ShowLog1->trigger();
        } else {
            Form1->Tray1->trigger();
            Form1->myComp1->click();
            f.advance(10000); // the scan completes with nothing found
        }
    });
    platform::services().dialogs = &f.dialogs;
    QCOMPARE(rc, 0);
    QVERIFY2(seenOpen.contains(box), qPrintable(seenOpen));
    QVERIFY(shownFromTray);
    QVERIFY(stillOpen);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!Form1->isVisible());
    f.stop();
    QVERIFY(!Form1 && !LogF);
    // The end of run wrote the log: the completed scan's four entries, or
    // nothing when no scan ran.
    const QByteArray log = scanLogBytes(f);
    if (box == QStringLiteral("Отчет сканирования"))
        QCOMPARE(log, QByteArray());
    else
        QVERIFY2(log.count("\r\n") == 4 && log.endsWith("\xE2: 22.12.2026 2:48:48\r\n"), log.constData());
}

void DesktopTest::mainWindowTakesNoInputWhileAWindowIsOpen_data()
{
    QTest::addColumn<QString>("opener");
    QTest::newRow("settings") << "Settings1";
    QTest::newRow("about") << "About1";
    QTest::newRow("report") << "ShowLog1";
}

// Held up by its owner alone, a window still holds up the main window.
void DesktopTest::mainWindowTakesNoInputWhileAWindowIsOpen()
{
    QFETCH(QString, opener);
    OrvexFixture f;
    platform::DesktopDialogs desktop;
    platform::services().dialogs = &desktop;
    f.start();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QWidget *item = Form1->myComp1;
    const QPoint onItem = item->mapTo(Form1, item->rect().center());
    bool opened = false;
    QTimer::singleShot(0, qApp, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        opened = modal && modal->isVisible();
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, onItem);
        if (modal)
            modal->close();
    });
    Form1->findChild<QAction *>(opener)->trigger();
    platform::services().dialogs = &f.dialogs;
    QVERIFY(opened);
    QVERIFY(!Form1->Timer1->enabled());
    QCOMPARE(LogF->SLOG->entryCount(), 0);
    // Once it is closed, the same click scans.
    QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, onItem);
    QVERIFY(Form1->Timer1->enabled());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList instance = qEnvironmentVariable("ORVEX_ENDING_INSTANCE").split(QLatin1Char('|'));
    if (instance.size() == 2)
        return endingInstance(instance.at(0), instance.at(1));
    const QStringList first = qEnvironmentVariable("ORVEX_FIRST_START_INSTANCE").split(QLatin1Char('|'));
    if (first.size() == 3)
        return firstStartInstance(first.at(0), first.at(1).toInt(), first.at(2).toInt());
    const QStringList starting = qEnvironmentVariable("ORVEX_STARTING_INSTANCE").split(QLatin1Char('|'));
    if (starting.size() == 2)
        return startingInstance(starting.at(0), starting.at(1));
    DesktopTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_desktop.moc"
