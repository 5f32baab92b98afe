// The interface state carried from one run to the next: what a second start
// restores and what it leaves alone, the error boxes for missing, damaged
// and unwritable files, and files that stay whole when an exit is cut short.

#include "fixture.h"
#include "killedchild.h"
#include "lockedfolder.h"
#include "treesnapshot.h"

#include "platform/colors.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "platform/streaming.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/panels.h"
#include "platform/error.h"
#include "windows/logwindow.h"
#include "windows/optionswindow.h"
#include "settings/statefiles.h"
#include "app/application.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"
#include "windows/pictures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <cerrno>
#include <optional>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::TColor;
namespace clr = platform::clr;

namespace {

// The ten files in the order of writing, under the program folder.
const QStringList StateFiles = {
    "Data/System02.dll",   "Data/StScan.res", "Data/SetColSch.orv", "Interface/Scan.orv", "Interface/Act.orv",
    "Interface/ListV.orv", "Data/Images.iml", "Data/LastScan.orv",  "Data/System01.dll",  "Data/UserSet/Path.upf",
};

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The files and folders under a folder, relative, sorted.
QStringList entriesUnder(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Streams made by hand, for damaged and hostile files.
struct StreamBuilder {
    QByteArray bytes = QByteArray("TPF0\x01", 5);
    StreamBuilder() = default;
    // Goes on from a stream begun elsewhere.
    explicit StreamBuilder(const QByteArray &start) : bytes(start) {}
    StreamBuilder &name(const QByteArray &n)
    {
        bytes += char(n.size());
        bytes += n;
        return *this;
    }
    StreamBuilder &count(int n)
    {
        bytes += char(n);
        return *this;
    }
    StreamBuilder &boolean(const QByteArray &property, bool on)
    {
        name(property);
        bytes += char(on ? 2 : 1);
        return *this;
    }
    StreamBuilder &raw(const QByteArray &b)
    {
        bytes += b;
        return *this;
    }
};

QColor textColour(const QWidget *w)
{
    return w->palette().color(QPalette::WindowText);
}

void chooseLevel(int level)
{
    // The bar is vertical with level 0 at the top: Down moves towards "Выкл.".
    QSlider *bar = Options->JvTrackBar1;
    while (bar->value() < level)
        QTest::keyClick(bar, Qt::Key_Down);
    while (bar->value() > level)
        QTest::keyClick(bar, Qt::Key_Up);
    QCOMPARE(bar->value(), level);
}

// What the protection level's row gives, where the table has one.
struct LevelRow {
    int timer1Interval;
    bool timer1Running;
    int monitorPeriod;
    int indicator;
    QLabel *TOptions::*green;
};

// The child process of the killed exit: a second run that chooses level 2
// and ends with a limit on file sizes, so that the system kills it in the
// middle of writing the first file longer than the limit.
int killedExitChild(const QString &programFolder, qint64 sizeLimit)
{
    ChildServices services(programFolder + QStringLiteral("/no-drives"), programFolder, programFolder);
    OrvexApplication app;
    if (!services.dialogs.errors().isEmpty())
        return 3;
    chooseLevel(2);
    Form1->NameDrive1->trigger();
    Form1->NameDrive1->trigger();
    dieOnWritesPast(sizeLimit);
    app.shutdown();
    return 0; // not reached when the limit was hit
}

// The child of the installed start: this test program, laid out as the
// install lays the program, starts the way the program does and tells
// where it keeps its files.
int installedChild(const QString &startFolder)
{
    ChildServices services(startFolder + QStringLiteral("/no-drives"), QString(), startFolder);
    try {
        platform::settleFolders();
    } catch (const platform::Error &e) {
        std::printf("error: %s\n", e.message().toUtf8().constData());
        return 2;
    }
    OrvexApplication app;
    std::printf("installed: %d\ncurrent: %s\nprogram: %s\n", int(platform::runsInstalled()),
                QDir::currentPath().toUtf8().constData(), platform::programFolder().toUtf8().constData());
    app.shutdown();
    return 0;
}

} // namespace

class StateFilesTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartThenSecondStart();
    void protectionLevelRestoredBeforeTheWindowShows_data();
    void protectionLevelRestoredBeforeTheWindowShows();
    void schemeIsNotRestored();
    void listOptionsAcrossARestart();
    void damagedFilesAtStart_data();
    void damagedFilesAtStart();
    void anotherCurrentFolder();
    void readOnlyProgramFolderAtExit();
    void plantedLinksForOwnFoldersAreRefused_data();
    void plantedLinksForOwnFoldersAreRefused();
    void foldersOfTheUserThatDifferOnlyInCase();
    void programFoldersOfTheUserThatDifferOnlyInCase();
    void scanBarIsWrittenBeforeTheActionsBar();
    void exitKilledMidwayKeepsThePreviousFilesWhole();
    void levelFileThatWouldLockOrHideTheLevel_data();
    void levelFileThatWouldLockOrHideTheLevel();
    void specialFilesAreRefusedAtOnce_data();
    void specialFilesAreRefusedAtOnce();
    void aSecondNameKeepsItsContent_data();
    void aSecondNameKeepsItsContent();
    void textsUpToTheirLimitAreRead_data();
    void textsUpToTheirLimitAreRead();
    void streamsUpToTheLimitAreRead_data();
    void streamsUpToTheLimitAreRead();
    void hostileStreamsAreRefused_data();
    void hostileStreamsAreRefused();
    void perUserFolderOfAnInstalledProgram_data();
    void perUserFolderOfAnInstalledProgram();
    void anInstalledProgramStartsInItsPerUserFolder();
};

void StateFilesTest::firstStartThenSecondStart()
{
    OrvexFixture f(OrvexFixture::ProgramFolder::Empty);
    QDir::setCurrent(f.programFolder()); // a start from the program's own folder
    QList<bool> mainShownAtBox;
    f.dialogs.whileOpen = [&](const Shown &) { mainShownAtBox << (Form1 && Form1->isVisible()); };
    f.start();

    const QString app = f.programFolder();
    QCOMPARE(f.dialogs.errors(),
             (QStringList{"Cannot open file \"" + app + "/Interface/ListV.orv\". No such file or directory.",
                          "Cannot open file \"" + app + "/Data/StScan.res\". No such file or directory."}));
    QCOMPARE(mainShownAtBox, (QList<bool>{false, false}));
    // Then it runs with the design-time state.
    QVERIFY(Form1->isVisible());
    QVERIFY(Form1->Viruses1->showNumbers() && Form1->Viruses1->showExtension() && Form1->Viruses1->showDrive());
    QCOMPARE(Options->JvTrackBar1->value(), 0);
    QCOMPARE(Options->GroupBox3->title(), QStringLiteral("Цветовые схемы"));
    QCOMPARE(Options->GroupBox3->geometry(), QRect(16, 16, 257, 105));

    f.dialogs.shown.clear();
    f.stop();
    QCOMPARE(f.dialogs.errors(), QStringList());
    for (const QString &file : StateFiles)
        QVERIFY2(QFileInfo(app + "/" + file).isFile(), qPrintable(file));
    // The group box file holds the box alone, the page control files the
    // pages and not what stands on them.
    QVERIFY(!bytesOf(app + "/Data/SetColSch.orv").contains("RadioButton"));
    const QByteArray optionsPages = bytesOf(app + "/Data/System02.dll");
    QVERIFY(optionsPages.contains("TabSheet6") && !optionsPages.contains("CheckBox") &&
            !optionsPages.contains("GroupBox"));
    QVERIFY(bytesOf(app + "/Interface/Scan.orv").contains("CryticZones"));
    // The image list holds every picture as the windows show it, though it
    // draws none of them at start.
    const QByteArray images = bytesOf(app + "/Data/Images.iml");
    const qsizetype png = images.indexOf("\x89PNG"), pngEnd = images.indexOf("IEND", png);
    QVERIFY(png >= 0 && pngEnd > png);
    const QImage strip =
        QImage::fromData(images.mid(png, pngEnd + 8 - png), "PNG").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(strip.size(), QSize(16 * pictures::Count, 16));
    for (int i = 0; i < pictures::Count; ++i)
        QVERIFY2(strip.copy(16 * i, 0, 16, 16) ==
                     pictures::picture(i).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                 qPrintable(QString::number(i)));

    // The second start finds everything.
    f.start();
    QCOMPARE(f.dialogs.errors(), QStringList());
    QVERIFY(Form1->Viruses1->showNumbers() && Form1->Viruses1->showExtension() && Form1->Viruses1->showDrive());
    QCOMPARE(Options->GroupBox3->title(), QStringLiteral("Цветовые схемы"));
    QCOMPARE(Options->GroupBox3->geometry(), QRect(16, 16, 257, 105));
}

void StateFilesTest::protectionLevelRestoredBeforeTheWindowShows_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("Высокий") << 0;
    QTest::newRow("Низкий") << 1;
    QTest::newRow("Выкл.") << 2;
}

void StateFilesTest::protectionLevelRestoredBeforeTheWindowShows()
{
    QFETCH(int, level);
    OrvexFixture f;
    f.start();
    chooseLevel(level);
    f.stop();
    // Level 0 is the bar's declared default: nothing is stored for it.
    QCOMPARE(bytesOf(f.programFolder() + "/Data/StScan.res").contains("Position"), level != 0);

    f.create();
    QVERIFY(!Form1->isVisible());
    QCOMPARE(Options->JvTrackBar1->value(), level);
    // Level 0 runs no handler: the design-time settings stand (the row for
    // 0 would give the scan clock 350 ms and the indicator 56).
    const LevelRow rows[] = {
        {42, false, 300, 25, &TOptions::Label3},
        {42, false, 10000, 35, &TOptions::Label4},
        {45, false, 900000, 0, &TOptions::Label5},
    };
    const LevelRow &want = rows[level];
    QCOMPARE(Form1->DefenderScan->interval(), want.monitorPeriod);
    QCOMPARE(Form1->Timer1->interval(), want.timer1Interval);
    QCOMPARE(Form1->Timer1->enabled(), want.timer1Running);
    QCOMPARE(Form1->JvSimIndicator1->value(), want.indicator);
    for (QLabel *TOptions::*label : {&TOptions::Label3, &TOptions::Label4, &TOptions::Label5})
        QCOMPARE(textColour(Options->*label), platform::toQColor(label == want.green ? clr::Green : clr::Blue));
    QCOMPARE(f.dialogs.errors(), QStringList());
}

void StateFilesTest::schemeIsNotRestored()
{
    OrvexFixture f;
    f.start();
    const TColor standardFrom = Form1->JvNavPanelHeader1->colorFrom();
    const platform::TaskPanelColors standardBars = Form1->JvXPBar1->colors();
    Options->RadioButton2->click(); // "Красная"
    QVERIFY(Form1->JvNavPanelHeader1->colorFrom() != standardFrom);
    f.stop();

    f.start();
    QVERIFY(Options->RadioButton1->isChecked());
    QVERIFY(!Options->RadioButton2->isChecked());
    QCOMPARE(Form1->JvNavPanelHeader1->colorFrom(), standardFrom);
    QVERIFY(Form1->JvXPBar1->colors() == standardBars);
    QCOMPARE(f.dialogs.errors(), QStringList());
}

void StateFilesTest::listOptionsAcrossARestart()
{
    OrvexFixture f;
    f.createOnDrive('C', "Copy.exe");
    f.start();
    Form1->myComp1->click();
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});
    Form1->Extens1->trigger(); // extensions hidden
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy"});
    Form1->NameDrive1->trigger(); // marked: the drive part stays shown
    Form1->NameDrive1->trigger(); // unmarked: hidden
    QVERIFY(!Form1->Viruses1->showDrive());
    f.stop();

    f.start();
    // Extensions are back, the drive part stays hidden, the menu marks are
    // those of the design whatever the list shows, and the list is empty.
    QVERIFY(Form1->Viruses1->showExtension());
    QVERIFY(Form1->Viruses1->showNumbers());
    QVERIFY(!Form1->Viruses1->showDrive());
    QVERIFY(Form1->Extens1->isChecked());
    QVERIFY(!Form1->NameDrive1->isChecked());
    QCOMPARE(Form1->Viruses1->count(), 0);
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList());
    Form1->myComp1->click();
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{"1. Copy.exe"});
    QCOMPARE(f.dialogs.errors(), QStringList());
}

void StateFilesTest::damagedFilesAtStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("showDrive"); // the list's show-drive after the start

    const QByteArray list = StreamBuilder().name("platform::PlayListBox").name("Viruses1").bytes;
    QTest::newRow("empty list file") << "Interface/ListV.orv" << QByteArray() << "Invalid stream format." << true;
    QTest::newRow("text in the list file")
        << "Interface/ListV.orv" << QByteArray("ShowDrive=0\n") << "Invalid stream format." << true;
    QTest::newRow("another control's file")
        << "Interface/ListV.orv" << StreamBuilder().name("QSlider").name("JvTrackBar1").count(0).count(0).bytes
        << "Stream holds JvTrackBar1 of class QSlider, not Viruses1 of class platform::PlayListBox." << true;
    QTest::newRow("a later version") << "Interface/ListV.orv" << QByteArray("TPF0\x02", 5)
                                     << "Stream version 2 is not supported." << true;
    // What was read before the damage stays applied.
    QTest::newRow("cut short after a value")
        << "Interface/ListV.orv" << StreamBuilder(list).count(2).boolean("ShowDrive", false).bytes
        << "Stream read error." << false;
    QTest::newRow("unknown property after a value")
        << "Interface/ListV.orv"
        << StreamBuilder(list).count(2).boolean("ShowDrive", false).boolean("AutoScan", true).count(0).bytes
        << "Error reading Viruses1.AutoScan: Property AutoScan does not exist." << false;
    QTest::newRow("value of the wrong kind")
        << "Interface/ListV.orv" << StreamBuilder(list).count(1).name("ShowDrive").raw("\x03\x02").count(0).bytes
        << "Error reading Viruses1.ShowDrive: Invalid property value." << true;
    QTest::newRow("count beyond the file")
        << "Interface/ListV.orv" << StreamBuilder(list).raw("\xFF\xFF\xFF\xFF\x0F").bytes << "Invalid stream format."
        << true;
    // A damaged level file skips the scheme group's file, damaged or not.
    QTest::newRow("empty level file") << "Data/StScan.res" << QByteArray() << "Invalid stream format." << true;
}

void StateFilesTest::damagedFilesAtStart()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(bool, showDrive);
    OrvexFixture f;
    f.createFile(f.programFolder() + "/" + file, content);
    f.createFile(f.programFolder() + "/Data/SetColSch.orv", "damaged as well");
    f.start();
    if (file.startsWith("Data/StScan"))
        QCOMPARE(f.dialogs.errors(), QStringList{error});
    else
        QCOMPARE(f.dialogs.errors(), (QStringList{error, "Invalid stream format."}));
    // The program runs on, the list with its design-time options but for
    // what was read before the damage.
    QVERIFY(Form1->isVisible());
    QVERIFY(Form1->Viruses1->showNumbers() && Form1->Viruses1->showExtension());
    QCOMPARE(Form1->Viruses1->showDrive(), showDrive);
    QCOMPARE(Options->JvTrackBar1->value(), 0);
}

void StateFilesTest::anotherCurrentFolder()
{
    OrvexFixture f(OrvexFixture::ProgramFolder::Empty);
    const QString app = f.programFolder(), cwd = f.currentFolder();
    f.start();
    QCOMPARE(f.dialogs.errors().size(), 2);
    QVERIFY(QFileInfo(cwd + "/Data").isDir() && QFileInfo(cwd + "/Logs").isDir());
    QVERIFY(!QFileInfo(app + "/Data").exists());
    Form1->NameDrive1->trigger();
    Form1->NameDrive1->trigger();
    f.dialogs.shown.clear();
    f.stop();

    // The program folder has no Data folder: the settings window fails at its
    // first file, the main window after its three Interface files.
    QCOMPARE(f.dialogs.errors(),
             (QStringList{"Cannot create file \"" + app + "/Data/System02.dll\". No such file or directory.",
                          "Cannot create file \"" + app + "/Data/Images.iml\". No such file or directory."}));
    QCOMPARE(entriesUnder(app),
             (QStringList{"Interface", "Interface/Act.orv", "Interface/ListV.orv", "Interface/Scan.orv"}));
    QVERIFY(!QFileInfo(cwd + "/Interface").exists());

    // The next start, from the same folder, reads the list from the program
    // folder.
    f.dialogs.shown.clear();
    f.start();
    QCOMPARE(f.dialogs.errors(),
             QStringList{"Cannot open file \"" + app + "/Data/StScan.res\". No such file or directory."});
    QVERIFY(!Form1->Viruses1->showDrive());
}

void StateFilesTest::readOnlyProgramFolderAtExit()
{
    OrvexFixture f;
    const QString app = f.programFolder();
    f.start();
    chooseLevel(1);
    const QByteArray levelBefore = bytesOf(app + "/Data/StScan.res");
    f.stop();
    const QByteArray level1 = bytesOf(app + "/Data/StScan.res");
    QVERIFY(level1 != levelBefore);

    f.start();
    chooseLevel(2);
    Form1->Directory1->setText("C:\\Games");
    const QStringList before = entriesUnder(app);
    QMap<QString, QByteArray> contentBefore;
    for (const QString &file : StateFiles)
        contentBefore[file] = bytesOf(app + "/" + file);
    // No file can be made in the folders, and the first file of each window
    // cannot be replaced; the others could be written, were they reached.
    const QStringList folders = {app + "/Interface", app + "/Data/UserSet", app + "/Data", app};
    for (const char *file : {"Data/System02.dll", "Interface/Scan.orv"})
        QVERIFY(QFile::setPermissions(app + "/" + file, QFileDevice::ReadOwner));
    for (const QString &folder : folders)
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    f.dialogs.shown.clear();
    f.stop();
    const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString &folder : folders)
        QFile::setPermissions(folder, writable | QFileDevice::ExeOwner);
    for (const QString &file : StateFiles)
        QFile::setPermissions(app + "/" + file, writable);

    // The first failing file of each window ends that window's writing.
    QCOMPARE(f.dialogs.errors(),
             (QStringList{"Cannot create file \"" + app + "/Data/System02.dll\". Permission denied.",
                          "Cannot create file \"" + app + "/Interface/Scan.orv\". Permission denied."}));
    QCOMPARE(entriesUnder(app), before);
    for (const QString &file : StateFiles)
        QCOMPARE(bytesOf(app + "/" + file), contentBefore[file]);
    QCOMPARE(bytesOf(app + "/Data/StScan.res"), level1);
}

void StateFilesTest::plantedLinksForOwnFoldersAreRefused_data()
{
    QTest::addColumn<QString>("planted");     // "app/..." or "cwd/...", a link to the user's folder
    QTest::addColumn<bool>("userSetThere");   // the user's folder holds a UserSet with a name like a leftover
    QTest::addColumn<QStringList>("refused"); // in the order of the boxes
    QTest::addColumn<QStringList>("written");
    const QStringList interfaceFiles{"app/Interface/Scan.orv", "app/Interface/Act.orv", "app/Interface/ListV.orv"};
    // A link one level above the folder that holds the file sends it, and
    // the folder made for it, elsewhere just as well.
    QTest::newRow("Data") << "app/Data" << false << QStringList{"app/Data/System02.dll", "app/Data/Images.iml"}
                          << interfaceFiles + QStringList{"cwd/Logs/Scan.log"};
    QTest::newRow("Data, the user's folder holding a UserSet")
        << "app/Data" << true << QStringList{"app/Data/System02.dll", "app/Data/Images.iml"}
        << interfaceFiles + QStringList{"cwd/Logs/Scan.log"};
    QTest::newRow("Data\\UserSet") << "app/Data/UserSet" << false << QStringList{"app/Data/UserSet/Path.upf"}
                                   << interfaceFiles + QStringList{"app/Data/System02.dll", "app/Data/Images.iml",
                                                                   "app/Data/System01.dll", "cwd/Logs/Scan.log"};
    QTest::newRow("Interface") << "app/Interface" << false << QStringList{"app/Interface/Scan.orv"}
                               << QStringList{"app/Data/System02.dll", "app/Data/SetColSch.orv", "cwd/Logs/Scan.log"};
    QTest::newRow("Logs") << "cwd/Logs" << false << QStringList{"cwd/Logs/Scan.log"}
                          << interfaceFiles + QStringList{"app/Data/System02.dll", "app/Data/UserSet/Path.upf"};
}

void StateFilesTest::plantedLinksForOwnFoldersAreRefused()
{
    QFETCH(QString, planted);
    QFETCH(bool, userSetThere);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, written);

    OrvexFixture f;
    const auto host = [&](QString path) {
        return path.replace(0, 3, path.startsWith("app") ? f.programFolder() : f.currentFolder());
    };
    const QString mine = f.root() + "/mine";
    f.createFile(mine + "/thesis.odt", "the user's");
    if (userSetThere)
        f.createFile(mine + "/UserSet/.Path.upf.orvex-abc123", "the user's too");
    QVERIFY(QDir(host(planted)).removeRecursively());
    QVERIFY(QDir().mkpath(QFileInfo(host(planted)).path()));
    QVERIFY(QFile::link(mine, host(planted)));
    const TreeSnapshot before = snapshotOf(QFile::encodeName(f.root()));

    f.start();
    for (const QString &file : written)
        QFile::remove(host(file));
    f.dialogs.shown.clear();
    f.stop();

    QStringList boxes;
    for (const QString &file : refused)
        boxes << "Cannot create file \"" + host(file) + "\". " + platform::systemErrorText(ELOOP) + ".";
    QCOMPARE(f.dialogs.errors(), boxes);
    for (const QString &file : written)
        QVERIFY2(QFileInfo(host(file)).isFile() && !QFileInfo(host(file)).isSymLink(), qPrintable(file));
    // Nothing but the program's own files changed, and nothing behind the
    // link: no folder made, no file written, none tidied away.
    const auto elsewhere = [&](const TreeSnapshot &s) {
        TreeSnapshot rest = without(s, QFile::encodeName(f.programFolder()));
        for (const char *own : {"/Data", "/Logs"})
            rest = without(rest, QFile::encodeName(f.currentFolder() + own));
        return rest;
    };
    QCOMPARE(elsewhere(snapshotOf(QFile::encodeName(f.root()))), elsewhere(before));
    QVERIFY(QFileInfo(host(planted)).isSymLink());
}

// Logs and Data are made by exactly these names: a LOGS or a DATA of the
// user's is another folder, and the log does not go into it.
void StateFilesTest::foldersOfTheUserThatDifferOnlyInCase()
{
    OrvexFixture f;
    const QString cwd = f.currentFolder();
    f.createFile(cwd + "/LOGS/Scan.log", "the user's log");
    f.createFile(cwd + "/DATA/notes.txt", "the user's notes");
    const QByteArray root = QFile::encodeName(f.root());
    const TreeSnapshot before = snapshotOf(root);
    f.start();
    f.stop();

    QVERIFY(QFileInfo(cwd + "/Data").isDir());
    QVERIFY(QFileInfo(cwd + "/Logs/Scan.log").isFile());
    const auto theUsers = [&](const TreeSnapshot &s) {
        TreeSnapshot rest = without(s, QFile::encodeName(f.programFolder()));
        for (const char *own : {"/Data", "/Logs"})
            rest = without(rest, QFile::encodeName(cwd + own));
        return rest;
    };
    QCOMPARE(theUsers(snapshotOf(root)), theUsers(before));
}

// In the program folder too: an INTERFACE of the user's is neither read at
// start nor written at exit, and Interface is made beside it.
void StateFilesTest::programFoldersOfTheUserThatDifferOnlyInCase()
{
    OrvexFixture f;
    const QString app = f.programFolder();
    QVERIFY(QDir(app).rename("Interface", "INTERFACE"));
    const QByteArray theUsers = QFile::encodeName(app + "/INTERFACE");
    const TreeSnapshot before = snapshotOf(theUsers);
    f.start();
    QCOMPARE(f.dialogs.errors(),
             QStringList{"Cannot open file \"" + app + "/Interface/ListV.orv\". No such file or directory."});
    f.stop();

    QCOMPARE(snapshotOf(theUsers), before);
    QVERIFY(bytesOf(app + "/Interface/Scan.orv").startsWith("TPF0"));
}

// With the scan bar's file read-only, the first box of the main window names
// it and the actions bar, changed by the scheme, is not written after it.
void StateFilesTest::scanBarIsWrittenBeforeTheActionsBar()
{
    OrvexFixture f;
    const QString app = f.programFolder();
    f.start();
    f.stop();
    const QByteArray actionsBefore = bytesOf(app + "/Interface/Act.orv");
    QVERIFY(actionsBefore.startsWith("TPF0"));

    f.start();
    Options->RadioButton2->click(); // "Красная" recolours both bars
    QVERIFY(QFile::setPermissions(app + "/Interface/Scan.orv", QFileDevice::ReadOwner));
    f.dialogs.shown.clear();
    f.stop();
    QFile::setPermissions(app + "/Interface/Scan.orv", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(f.dialogs.errors(),
             QStringList{"Cannot create file \"" + app + "/Interface/Scan.orv\". Permission denied."});
    QCOMPARE(bytesOf(app + "/Interface/Act.orv"), actionsBefore);

    // Unhindered, the same exit does change it.
    f.start();
    Options->RadioButton2->click();
    f.stop();
    QVERIFY(bytesOf(app + "/Interface/Act.orv") != actionsBefore);
}

void StateFilesTest::exitKilledMidwayKeepsThePreviousFilesWhole()
{
    OrvexFixture f;
    const QString app = f.programFolder();
    QDir::setCurrent(app);
    f.start();
    chooseLevel(1);
    f.stop();
    QMap<QString, QByteArray> first;
    for (const QString &file : StateFiles)
        first[file] = bytesOf(app + "/" + file);
    const QStringList entriesAfterFirst = entriesUnder(app);

    // The limit falls inside the image list's file, the first of the main
    // window's files that is longer than a few hundred bytes.
    const qint64 limit = first["Data/Images.iml"].size() / 2;
    for (const QString &file : StateFiles.mid(0, StateFiles.indexOf("Data/Images.iml")))
        QVERIFY2(first[file].size() < limit, qPrintable(file));

    QVERIFY(
        runChildUntilKilled({{"ORVEX_KILLED_EXIT_CHILD", app}, {"ORVEX_KILLED_EXIT_LIMIT", QString::number(limit)}}));

    // The files written before the kill are the second run's, the one being
    // written and those after it the first run's, every one of them whole;
    // no half-written file lies about.
    QVERIFY(bytesOf(app + "/Data/StScan.res") != first["Data/StScan.res"]);
    for (const QString &file : StateFiles.mid(StateFiles.indexOf("Data/Images.iml")))
        QCOMPARE(bytesOf(app + "/" + file), first[file]);
    QCOMPARE(entriesUnder(app), entriesAfterFirst);

    f.start();
    QCOMPARE(f.dialogs.errors(), QStringList());
    QCOMPARE(Options->JvTrackBar1->value(), 2);
    QVERIFY(!Form1->Viruses1->showDrive());
}

void StateFilesTest::levelFileThatWouldLockOrHideTheLevel_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("error"); // empty: taken
    QTest::addColumn<int>("level");
    const QByteArray bar = StreamBuilder().name("QSlider").name("JvTrackBar1").bytes;
    const auto with = [&](const QByteArray &property, const QByteArray &value) {
        return StreamBuilder(bar).count(1).name(property).raw(value).count(0).bytes;
    };
    const QString invalid = QStringLiteral("Error reading JvTrackBar1.%1: Invalid property value.");
    QTest::newRow("what the program writes")
        << StreamBuilder(bar).count(2).name("Max").raw("\x03\x04").name("Position").raw("\x03\x04").count(0).bytes
        << QString() << 2;
    QTest::newRow("range from -5") << with("Min", "\x03\x09") << invalid.arg("Min") << 0;
    QTest::newRow("range from 1") << with("Min", "\x03\x02") << invalid.arg("Min") << 0;
    QTest::newRow("range up to 5") << with("Max", "\x03\x0A") << invalid.arg("Max") << 0;
    QTest::newRow("range up to 1") << with("Max", "\x03\x02") << invalid.arg("Max") << 0;
    QTest::newRow("level 3") << with("Position", "\x03\x06") << invalid.arg("Position") << 0;
    QTest::newRow("level -1") << with("Position", "\x03\x01") << invalid.arg("Position") << 0;
    QTest::newRow("hidden") << StreamBuilder(bar).count(1).boolean("Visible", false).count(0).bytes
                            << invalid.arg("Visible") << 0;
    QTest::newRow("locked") << StreamBuilder(bar).count(1).boolean("Enabled", false).count(0).bytes
                            << invalid.arg("Enabled") << 0;
    QTest::newRow("hidden before a level") << StreamBuilder(bar)
                                                  .count(3)
                                                  .boolean("Visible", false)
                                                  .name("Max")
                                                  .raw("\x03\x04")
                                                  .name("Position")
                                                  .raw("\x03\x04")
                                                  .count(0)
                                                  .bytes
                                           << invalid.arg("Visible") << 0;
}

// The bar always offers the three levels; a file that says otherwise gets
// the box, the bar keeps its design, and what is written back is sound.
void StateFilesTest::levelFileThatWouldLockOrHideTheLevel()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, error);
    QFETCH(int, level);
    OrvexFixture f;
    f.createFile(f.programFolder() + "/Data/StScan.res", stream);
    for (int run = 0; run < 2; ++run) {
        f.start();
        QCOMPARE(f.dialogs.errors(), run == 0 && !error.isEmpty() ? QStringList{error} : QStringList());
        const QSlider *bar = Options->JvTrackBar1;
        QCOMPARE(bar->value(), level);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 2);
        QVERIFY(!bar->isHidden() && bar->isEnabled());
        f.dialogs.shown.clear();
        f.stop();
    }
}

void StateFilesTest::specialFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("file"); // under the fixture's root
    QTest::addColumn<bool>("fifo");    // else a folder
    QTest::addColumn<QStringList>("atStart");
    QTest::addColumn<QStringList>("atExit");
    const QString unreadable = QStringLiteral("Cannot open file \"%1\". %2.");
    const QString unwritable = QStringLiteral("Cannot create file \"%1\". %2.");
    const QString fifo = QStringLiteral("No such device or address"), folder = QStringLiteral("Is a directory");
    // A named pipe would hold up the open until some other program wrote
    // to it; a folder must not stay open for the run.
    QTest::newRow("pipe as the list file")
        << "app/Interface/ListV.orv" << true << QStringList{unreadable.arg("%R/app/Interface/ListV.orv", fifo)}
        << QStringList{unwritable.arg("%R/app/Interface/ListV.orv", fifo)};
    QTest::newRow("pipe as the level file")
        << "app/Data/StScan.res" << true << QStringList{unreadable.arg("%R/app/Data/StScan.res", fifo)}
        << QStringList{unwritable.arg("%R/app/Data/StScan.res", fifo)};
    QTest::newRow("folder as the list file")
        << "app/Interface/ListV.orv" << false << QStringList{unreadable.arg("%R/app/Interface/ListV.orv", folder)}
        << QStringList{unwritable.arg("%R/app/Interface/ListV.orv", folder)};
    QTest::newRow("folder as the level file")
        << "app/Data/StScan.res" << false << QStringList{unreadable.arg("%R/app/Data/StScan.res", folder)}
        << QStringList{unwritable.arg("%R/app/Data/StScan.res", folder)};
    QTest::newRow("pipe as a file written only") << "app/Data/LastScan.orv" << true << QStringList()
                                                 << QStringList{unwritable.arg("%R/app/Data/LastScan.orv", fifo)};
    QTest::newRow("pipe as the report file")
        << "cwd/Logs/Scan.log" << true << QStringList() << QStringList{unwritable.arg("%R/cwd/Logs/Scan.log", fifo)};
}

// Refused with a box at once, left where it stands, and never held open.
void StateFilesTest::specialFilesAreRefusedAtOnce()
{
    QFETCH(QString, file);
    QFETCH(bool, fifo);
    QFETCH(QStringList, atStart);
    QFETCH(QStringList, atExit);
    OrvexFixture f;
    const QString path = f.root() + "/" + file;
    QFile::remove(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else
        QVERIFY(QDir().mkpath(path));
    atStart.replaceInStrings("%R", f.root());
    atExit.replaceInStrings("%R", f.root());
    f.start();
    QCOMPARE(f.dialogs.errors(), atStart);
    QVERIFY(Form1->isVisible());
    QCOMPARE(Options->JvTrackBar1->value(), 0);
    const auto heldOpen = [&] {
        QStringList held;
        const QDir fds("/proc/self/fd");
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (QFile::symLinkTarget(fds.filePath(fd)) == QFileInfo(path).canonicalFilePath())
                held << fd;
        return held;
    };
    QCOMPARE(heldOpen(), QStringList());
    // The file written after a refused one is left as it was.
    const qsizetype refused = StateFiles.indexOf(file.mid(4));
    const QString next = refused >= 0 && refused + 1 < StateFiles.size()
                             ? f.programFolder() + "/" + StateFiles.at(refused + 1)
                             : QString();
    const QByteArray nextBefore = bytesOf(next);
    f.dialogs.shown.clear();
    f.stop();
    QCOMPARE(f.dialogs.errors(), atExit);
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(S_ISFIFO(st.st_mode), fifo);
    QCOMPARE(S_ISDIR(st.st_mode), !fifo);
    if (!next.isEmpty())
        QCOMPARE(bytesOf(next), nextBefore);
}

void StateFilesTest::aSecondNameKeepsItsContent_data()
{
    QTest::addColumn<QString>("file"); // under the fixture's root
    // A folder that takes no new file leaves only the old file to rewrite,
    // which would change the other name too: refused then.
    QTest::addColumn<bool>("folderLocked");
    QTest::newRow("level file") << "app/Data/StScan.res" << false;
    QTest::newRow("scan log") << "cwd/Logs/Scan.log" << false;
    QTest::newRow("level file in a locked folder") << "app/Data/StScan.res" << true;
    QTest::newRow("scan log in a locked folder") << "cwd/Logs/Scan.log" << true;
}

// A file the end of run rewrites, given a second name elsewhere by the
// user (a backup made with ln): the other name keeps what it had.
void StateFilesTest::aSecondNameKeepsItsContent()
{
    QFETCH(QString, file);
    QFETCH(bool, folderLocked);
    OrvexFixture f;
    f.start();
    f.stop();
    const QString path = f.root() + "/" + file, other = f.root() + "/backup";
    const QByteArray first = bytesOf(path);
    QVERIFY(first != "<missing>");
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);

    f.start();
    chooseLevel(2);
    Form1->myComp1->click();
    f.advance(10000);
    f.dialogs.whileOpen = nullptr;
    f.dialogs.shown.clear();
    {
        std::optional<LockedFolder> lock;
        if (folderLocked) {
            lock.emplace(QFileInfo(path).absolutePath());
            if (!lock->locked())
                QSKIP("no way to lock a folder here");
        }
        f.stop();
    }
    QCOMPARE(bytesOf(other), first);
    if (folderLocked) {
        QCOMPARE(bytesOf(path), first);
        QCOMPARE(f.dialogs.errors().size(), 1);
        QVERIFY2(f.dialogs.errors().at(0).startsWith("Cannot create file \"" + path + "\"."),
                 qPrintable(f.dialogs.errors().at(0)));
    } else {
        QCOMPARE(f.dialogs.errors(), QStringList());
        QVERIFY(bytesOf(path) != first);
    }
}

void StateFilesTest::textsUpToTheirLimitAreRead_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("taken");
    // The limit counts characters, not the bytes that hold them.
    QTest::newRow("1024 letters") << QString(1024, QLatin1Char('a')) << true;
    QTest::newRow("1025 letters") << QString(1025, QLatin1Char('a')) << false;
    QTest::newRow("1024 Cyrillic letters") << QString(1024, QChar(0x044F)) << true;
    QTest::newRow("1025 Cyrillic letters") << QString(1025, QChar(0x044F)) << false;
}

// The scheme group's caption in the scheme file, read back at start: a text
// one character over its limit is refused with the box, and the caption
// keeps its design.
void StateFilesTest::textsUpToTheirLimitAreRead()
{
    QFETCH(QString, caption);
    QFETCH(bool, taken);
    const QByteArray text = caption.toUtf8();
    QByteArray length;
    for (quint64 n = quint64(text.size()); n != 0 || length.isEmpty(); n >>= 7)
        length += char((n & 0x7F) | (n >= 0x80 ? 0x80 : 0));
    const QByteArray stream = StreamBuilder()
                                  .name("QGroupBox")
                                  .name("GroupBox3")
                                  .count(1)
                                  .name("Caption")
                                  .raw("\x04" + length + text)
                                  .count(0)
                                  .bytes;
    OrvexFixture f;
    f.createFile(f.programFolder() + "/Data/SetColSch.orv", stream);
    f.create();
    const QString design = QStringLiteral("Цветовые схемы");
    QCOMPARE(f.dialogs.errors(),
             taken ? QStringList() : QStringList{"Error reading GroupBox3.Caption: Invalid property value."});
    QCOMPARE(Options->GroupBox3->title(), taken ? caption : design);
}

void StateFilesTest::streamsUpToTheLimitAreRead_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("taken");
    QTest::newRow("4 MiB") << platform::MaxStreamSize << true;
    QTest::newRow("4 MiB and 1 byte") << platform::MaxStreamSize + 1 << false;
}

// A list file of a given size that is a sound stream all through: a font
// name to fill it, then show-drive off over and over.
void StateFilesTest::streamsUpToTheLimitAreRead()
{
    QFETCH(qint64, size);
    QFETCH(bool, taken);
    const QByteArray head = StreamBuilder().name("platform::PlayListBox").name("Viruses1").bytes;
    const QByteArray drive = StreamBuilder().boolean("ShowDrive", false).bytes.mid(5);
    const auto varint = [](quint64 n) {
        QByteArray out;
        for (; n >= 0x80; n >>= 7)
            out += char(0x80 | (n & 0x7F));
        return out + char(n);
    };
    const qint64 fontFrame = 1 + 9 + 1 + 1; // name, tag, length of at most 127
    const qint64 count = (size - head.size() - 3 - fontFrame - 1 - 60) / drive.size();
    const qint64 faceLength = size - head.size() - varint(count + 1).size() - count * drive.size() - fontFrame - 1;
    QVERIFY(faceLength > 0 && faceLength < 128);
    QByteArray stream = head + varint(count + 1) +
                        "\x09"
                        "Font.Name\x04" +
                        char(faceLength) + QByteArray(faceLength, 'A');
    for (qint64 i = 0; i < count; ++i)
        stream += drive;
    stream += '\0';
    QCOMPARE(stream.size(), size);

    OrvexFixture f;
    f.createFile(f.programFolder() + "/Interface/ListV.orv", stream);
    f.start();
    QCOMPARE(f.dialogs.errors(), taken ? QStringList() : QStringList{"Invalid stream format."});
    QCOMPARE(Form1->Viruses1->showDrive(), !taken);
}

void StateFilesTest::hostileStreamsAreRefused_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("error");
    const QByteArray list = StreamBuilder().name("platform::PlayListBox").name("Viruses1").bytes;
    const auto property = [&](const QByteArray &name, const QByteArray &value) {
        return StreamBuilder(list).count(1).name(name).raw(value).count(0).bytes;
    };
    const QString invalid = QStringLiteral("Error reading Viruses1.%1: Invalid property value");
    QTest::newRow("count in more than ten bytes")
        << StreamBuilder(list).raw(QByteArray(11, '\x80')).bytes << "Invalid stream format";
    QTest::newRow("length beyond the end") << property("Font.Name", "\x04\xFF\xFF\x03Ari") << "Stream read error";
    QTest::newRow("empty name") << StreamBuilder(list).count(1).raw(QByteArray(1, '\0')).bytes
                                << "Invalid stream format";
    QTest::newRow("name with a blank") << StreamBuilder(list).count(1).name("Show Drive").raw("\x01").count(0).bytes
                                       << "Invalid stream format";
    QTest::newRow("unknown kind of value") << property("ShowDrive", "\x09") << "Invalid stream format";
    QTest::newRow("text not in UTF-8") << property("Font.Name", "\x04\x02\xC3\x28") << invalid.arg("Font.Name");
    QTest::newRow("empty face") << property("Font.Name", QByteArray("\x04\x00", 2)) << invalid.arg("Font.Name");
    QTest::newRow("font of 100000 points") << property("Font.Size", "\x03\xC0\x9A\x0C") << invalid.arg("Font.Size");
    QTest::newRow("colour that is none") << property("Color", "\x03\xF0\xAC\xD1\x91\x02") << invalid.arg("Color");
    QTest::newRow("negative width") << property("Width", "\x03\x09") << invalid.arg("Width");
    QTest::newRow("rows higher than 255") << property("ItemHeight", "\x03\x80\x04") << invalid.arg("ItemHeight");
    // Ten groups of seven bits hold 64 bits: a tenth byte above 1 carries
    // bits that fit nowhere, and is no 0.
    QTest::newRow("tenth number byte 2") << property("ItemHeight", "\x03" + QByteArray(9, '\x80') + "\x02")
                                         << "Invalid stream format";
    QTest::newRow("tenth number byte 3") << property("ItemHeight", "\x03" + QByteArray(9, '\x80') + "\x03")
                                         << "Invalid stream format";
    QTest::newRow("child the list does not own")
        << StreamBuilder(list).count(0).count(1).name("QSlider").name("JvTrackBar1").count(0).count(0).bytes
        << "Error reading Viruses1: component JvTrackBar1 of class QSlider not found";
    QTest::newRow("bytes after the component")
        << StreamBuilder(list).count(0).count(0).raw(QByteArray(1, 0)).bytes << "Invalid stream format";
}

void StateFilesTest::hostileStreamsAreRefused()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, error);
    platform::PlayListBox list;
    list.setObjectName("Viruses1");
    const QFont font = list.font();
    const QRect bounds = list.geometry();
    try {
        platform::readComponent(stream, list);
        QFAIL("the stream was taken");
    } catch (const platform::Error &e) {
        QCOMPARE(e.message(), error);
    }
    QCOMPARE(list.font(), font);
    QCOMPARE(list.geometry(), bounds);
}

void StateFilesTest::perUserFolderOfAnInstalledProgram_data()
{
    QTest::addColumn<QByteArray>("xdgDataHome");
    QTest::addColumn<QString>("folder"); // "~" for the home folder
    QTest::newRow("XDG_DATA_HOME set") << QByteArray("/srv/data/") << "/srv/data/Orvex";
    QTest::newRow("unset") << QByteArray() << "~/.local/share/Orvex";
    // Relative values do not count: the folder must not move with the
    // folder the program happens to start in.
    QTest::newRow("relative") << QByteArray("data") << "~/.local/share/Orvex";
}

void StateFilesTest::perUserFolderOfAnInstalledProgram()
{
    QFETCH(QByteArray, xdgDataHome);
    QFETCH(QString, folder);
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    if (xdgDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgDataHome);
    const QString found = platform::perUserFolder();
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(found, folder.replace("~", QDir::homePath()));
    // The tests run from the build folder, which no install marked.
    QVERIFY(!platform::runsInstalled());
}

// With the install's marker beside it, the program moves into its per-user
// folder before its first window, and keeps its files there.
void StateFilesTest::anInstalledProgramStartsInItsPerUserFolder()
{
    OrvexFixture f;
    const QString root = f.root();
    QVERIFY(QDir(root).mkpath("bin") && QDir(root).mkpath("share/orvex") && QDir(root).mkpath("start"));
    f.createFile(root + "/share/orvex/installed", "");
    const QString exe = root + "/bin/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (::link(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(),
               QFile::encodeName(exe).constData()) != 0)
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), exe));
    const QString data = root + "/data";

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORVEX_INSTALLED_CHILD", root + "/start");
    env.insert("XDG_DATA_HOME", data);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(exe, {});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
             "installed: 1\ncurrent: " + data + "/Orvex\nprogram: " + data + "/Orvex/\n");
    QCOMPARE(child.exitCode(), 0);
    // Its folders and files are there, and none in the folder it started in.
    for (const char *file : {"Data", "Logs/Scan.log", "Interface/ListV.orv", "Data/StScan.res"})
        QVERIFY2(QFileInfo::exists(data + "/Orvex/" + file), file);
    QCOMPARE(entriesUnder(root + "/start"), QStringList());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QString installedStart = qEnvironmentVariable("ORVEX_INSTALLED_CHILD");
    if (!installedStart.isEmpty())
        return installedChild(installedStart);
    const QString childFolder = qEnvironmentVariable("ORVEX_KILLED_EXIT_CHILD");
    if (!childFolder.isEmpty())
        return killedExitChild(childFolder, qEnvironmentVariable("ORVEX_KILLED_EXIT_LIMIT").toLongLong());
    StateFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statefiles.moc"
