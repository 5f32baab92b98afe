// The scan log, the report window, "Сохранить отчет" and Logs\Scan.log.

#include "filesizelimit.h"
#include "fixture.h"

#include "platform/files.h"
#include "reporting/reportfile.h"
#include "windows/logwindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

namespace {

// Log texts and their Windows-1251 bytes, written out by hand.
const QString Found = QStringLiteral("Обнаруженные вирусы: ");
// The colon and space end the last hex escape here. An escape takes in every hex digit that
// follows it, so an edit must not put a digit or a letter from a to f straight after one.
const QByteArray FoundBytes = "\xCE\xE1\xED\xE0\xF0\xF3\xE6\xE5\xED\xED\xFB\xE5 \xE2\xE8\xF0\xF3\xF1\xFB: ";
// The stamp has to match the time the fixture presents, because realScanFillsLogWhileWindowOpen
// compares this text with the entry a real scan writes.
const QString Started = QStringLiteral("Сканирование компьютера начато в: 22.12.2026 2:48:48");
const QByteArray StartedBytes =
    "\xD1\xEA\xE0\xED\xE8\xF0\xEE\xE2\xE0\xED\xE8\xE5 \xEA\xEE\xEC\xEF\xFC\xFE\xF2\xE5\xF0\xE0 "
    "\xED\xE0\xF7\xE0\xF2\xEE \xE2: 22.12.2026 2:48:48";
// Carries the same stamp as Started. The virtual time that advance() lets pass does not move the
// wall clock, so a scan starts and ends at the same second.
const QString Finished = QStringLiteral("Сканирование компьютера завершено в: 22.12.2026 2:48:48");
const QByteArray FinishedBytes =
    "\xD1\xEA\xE0\xED\xE8\xF0\xEE\xE2\xE0\xED\xE8\xE5 \xEA\xEE\xEC\xEF\xFC\xFE\xF2\xE5\xF0\xE0 "
    "\xE7\xE0\xE2\xE5\xF0\xF8\xE5\xED\xEE \xE2: 22.12.2026 2:48:48";
const QString Report = QStringLiteral("Отчет: ");
const QByteArray ReportBytes = "\xCE\xF2\xF7\xE5\xF2: ";

// Returns a marker when the file cannot be opened, because an empty report is a valid result: the
// "empty log" row expects no bytes, and a file that was never written must not pass for it.
QByteArray fileBytes(const QString &hostPath)
{
    QFile f(hostPath);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

QString expectedCreateError(const QString &programPath, const QString &reason)
{
    const std::optional<platform::HostPath> host = platform::hostPathOf(programPath);
    return QStringLiteral("Cannot create file \"%1\". %2.").arg(host ? host->keptText() : programPath, reason);
}

// Writes through the list in the report window, so it may be called only after start() has created
// LogF.
void appendAll(const QStringList &entries)
{
    for (const QString &e : entries)
        LogF->SLOG->append(e);
}

} // namespace

// Each test but logWithoutWindows builds its own fixture. start() creates the windows, and stop()
// ends the run, which writes Logs/Scan.log and destroys them. Dialogs are scripted: saveAnswer is
// the path the save dialog returns, whileOpen runs while a dialog is up, and shown records each
// one. The script must be set before the action is triggered.
class ReportTest : public QObject {
    Q_OBJECT
private slots:
    void reportFiles_data();
    void reportFiles();
    void scanLogStaysInStartupFolder();
    void savedNameGetsDefaultExtension_data();
    void savedNameGetsDefaultExtension();
    void saveDialogRequestsAndCancel();
    void saveFailureShowsError_data();
    void saveFailureShowsError();
    void saveIntoALinkedFolder();
    void failedWriteKeepsExistingFile();
    void endOfRunFailureShowsErrorAndGoesOn();
    void reportWindow();
    void realScanFillsLogWhileWindowOpen();
    void logWithoutWindows();
};

// The rule behind the rows: each entry is written in Windows-1251 and followed by one line break,
// whatever the entry itself ends with.
void ReportTest::reportFiles_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("bytes");

    // No entries give a file of zero bytes, not a lone line break.
    QTest::newRow("empty log") << QStringList() << QByteArray();
    // The empty entry still gets its own line break, so the heading is followed by a blank line:
    // one break ends the heading and the next ends the empty entry.
    QTest::newRow("empty detection entry") << QStringList{Started, Found, QString(), Finished}
                                           << StartedBytes + "\r\n" + FoundBytes + "\r\n\r\n" + FinishedBytes + "\r\n";
    // The middle entry already ends in a line break and receives another, which leaves a blank
    // line between Host.exe and the closing line.
    QTest::newRow("two detections") << QStringList{Found, QStringLiteral("Copy.exe\r\nHost.exe\r\n"), Finished}
                                    << FoundBytes + "\r\nCopy.exe\r\nHost.exe\r\n\r\n" + FinishedBytes + "\r\n";
    // Characters the code page lacks become "?", one per character (also for
    // a pair of surrogates); the euro sign is in it (0x88), and a real 0x1A
    // character stays what it is.
    QTest::newRow("outside the code page")
        << QStringList{QStringLiteral("Файл 中 € \U0001F600 Я"), QString(QChar(0xD800)) + QLatin1Char('x'),
                       QString(QChar(0x1A)) + QStringLiteral("中")}
        << QByteArray("\xD4\xE0\xE9\xEB ? \x88 ? \xDF\r\n?x\r\n\x1A?\r\n");
    // Latin-1 letters are not the code page's: "ä" is "?", not its Latin-1
    // byte; the signs the two share keep their byte.
    QTest::newRow("Latin-1 letters") << QStringList{QStringLiteral("ä Ü © « ° é")}
                                     << QByteArray("? ? \xA9 \xAB \xB0 ?\r\n");
}

// Both writers, the end of run and "Сохранить отчет", give the same bytes;
// the end of run replaces the file of the previous run.
void ReportTest::reportFiles()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, bytes);

    OrvexFixture fx;
    const QString scanLog = fx.currentFolder() + QStringLiteral("/Logs/Scan.log");
    // With old text in place, a run that appends or skips the write is noticed, even in the row
    // whose expected file is empty.
    fx.createFile(scanLog, "the previous run's log\r\n");
    fx.start();
    appendAll(entries);
    // The log keeps the text as given. Characters are replaced only when the report bytes are
    // made, so "中" is still in the entries here.
    QCOMPARE(LogF->SLOG->entries(), entries);

    fx.dialogs.saveAnswer = QStringLiteral("D:\\saved.log");
    Form1->SaveLogScan->trigger();
    QCOMPARE(fileBytes(fx.drive('D') + QStringLiteral("/saved.log")), bytes);
    QCOMPARE(LogF->SLOG->entries(), entries); // saving leaves the log as it was

    // The scan log is written by the end of the run, so it can be checked only after this call.
    fx.stop();
    QCOMPARE(fileBytes(scanLog), bytes);
    QVERIFY(fx.dialogs.errors().filter(QStringLiteral("Scan.log")).isEmpty());
}

// A folder the user picks may be reached through a link (a desktop folder
// kept on another disk); the program's own Logs planted as a link may not.
void ReportTest::saveIntoALinkedFolder()
{
    OrvexFixture fx;
    const QString elsewhere = fx.root() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    // The second argument is the link, the first its target: D:\Desktop leads to the folder
    // outside the drive.
    QVERIFY(QFile::link(elsewhere, fx.drive('D') + QStringLiteral("/Desktop")));
    const QString logs = fx.currentFolder() + QStringLiteral("/Logs");
    fx.start();
    LogF->SLOG->append(Report);

    fx.dialogs.saveAnswer = QStringLiteral("D:\\Desktop\\report");
    Form1->SaveLogScan->trigger();
    QCOMPARE(fx.dialogs.errors(), QStringList());
    QCOMPARE(fileBytes(elsewhere + QStringLiteral("/report.log")), ReportBytes + "\r\n");

    // QFile::link does not replace something that exists, so the real Logs folder has to go before
    // a link can take its name. This happens after start(), so the end of the run is what meets
    // the link.
    QVERIFY(QDir(logs).removeRecursively());
    QVERIFY(QFile::link(elsewhere, logs));
    fx.stop();
    // A write that followed the link would have landed here. Exactly one error must report the
    // refusal.
    QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/Scan.log")));
    QCOMPARE(fx.dialogs.errors().filter(QStringLiteral("Scan.log")).size(), 1);
}

// The end of the run must write to the Logs folder below the folder that was current at start. The
// test moves the current folder to D:\Reports during a save; a path resolved only at the end would
// then become D:\Reports\Logs\Scan.log.
void ReportTest::scanLogStaysInStartupFolder()
{
    OrvexFixture fx;
    const QString startLog = fx.currentFolder() + QStringLiteral("/Logs/Scan.log");
    const QString reports = fx.drive('D') + QStringLiteral("/Reports");
    // A Logs folder where the dialog leaves the current folder would take
    // the file if the end of run followed the dialog.
    QDir().mkpath(reports + QStringLiteral("/Logs"));
    fx.start();
    LogF->SLOG->append(Report);

    fx.dialogs.saveAnswer = QStringLiteral("D:\\Reports\\one.log");
    // Runs inside the trigger() below, while the save dialog is up, as a dialog that changes the
    // current folder would do.
    fx.dialogs.whileOpen = [&](const Shown &s) {
        if (s.kind == Shown::SaveFile)
            QDir::setCurrent(reports);
    };
    Form1->SaveLogScan->trigger();
    // Confirms that the move took effect, since the checks below prove nothing without it. Both
    // sides are resolved because the system may report the current folder with links followed.
    QCOMPARE(QDir(QDir::currentPath()).canonicalPath(), QDir(reports).canonicalPath());
    QCOMPARE(fileBytes(reports + QStringLiteral("/one.log")), ReportBytes + "\r\n");

    fx.stop();
    QCOMPARE(fileBytes(startLog), ReportBytes + "\r\n");
    QVERIFY(!QFile::exists(reports + QStringLiteral("/Logs/Scan.log")));
}

// The default extension is added only when the last part of the path has none, and both kinds of
// slash separate parts.
void ReportTest::savedNameGetsDefaultExtension_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written"); // relative to drive D's folder

    QTest::newRow("no extension") << QStringLiteral("D:\\report") << QStringLiteral("report.log");
    QTest::newRow("own extension") << QStringLiteral("D:\\report.txt") << QStringLiteral("report.txt");
    // A search for a dot in the whole path would take ".reports\report" for an extension and add
    // nothing.
    QTest::newRow("dot only in the folder")
        << QStringLiteral("D:\\my.reports\\report") << QStringLiteral("my.reports/report.log");
    QTest::newRow("forward slashes") << QStringLiteral("D:/my.reports/report")
                                     << QStringLiteral("my.reports/report.log");
}

void ReportTest::savedNameGetsDefaultExtension()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);

    OrvexFixture fx;
    QDir().mkpath(fx.drive('D') + QStringLiteral("/my.reports"));
    fx.start();
    LogF->SLOG->append(QStringLiteral("Copy.exe\r\n"));
    fx.dialogs.saveAnswer = answer;
    Form1->SaveLogScan->trigger();

    QCOMPARE(fx.dialogs.errors(), QStringList());
    // The entry's own line break and the one added after each entry make two.
    QCOMPARE(fileBytes(fx.drive('D') + QLatin1Char('/') + written), QByteArray("Copy.exe\r\n\r\n"));
    // Applies to the rows where the extension was added. For D:\report the file is report.log, and
    // chopping four characters gives "report", which must not exist beside it.
    if (written.endsWith(QLatin1String(".log")) && !answer.endsWith(QLatin1String(".log"))) {
        const QString bare = written.chopped(4);
        QVERIFY(!QFile::exists(fx.drive('D') + QLatin1Char('/') + bare));
    }
}

void ReportTest::saveDialogRequestsAndCancel()
{
    OrvexFixture fx;
    const QString reports = fx.drive('D') + QStringLiteral("/Reports");
    fx.createFile(reports + QStringLiteral("/first.log"), "an older and much longer report than the new one\r\n");
    fx.start();
    LogF->SLOG->append(Report);

    // Saving onto an existing file replaces it without a question.
    fx.dialogs.saveAnswer = QStringLiteral("D:\\Reports\\first");
    Form1->SaveLogScan->trigger();
    QCOMPARE(fileBytes(reports + QStringLiteral("/first.log")), ReportBytes + "\r\n");

    fx.dialogs.saveAnswer = QStringLiteral("D:\\Reports\\second.log");
    Form1->SaveLogScan->trigger();

    // Cancelled: nothing is written, and the name offered stays the last one.
    fx.dialogs.saveAnswer = std::nullopt;
    LogF->SLOG->append(Found);
    Form1->SaveLogScan->trigger();
    Form1->SaveLogScan->trigger();

    QCOMPARE(fx.dialogs.shown.size(), 4);
    QStringList offered;
    for (const Shown &s : fx.dialogs.shown) {
        QCOMPARE(s.kind, Shown::SaveFile);
        QCOMPARE(s.save.filter, QStringLiteral("Файл отчета (*.log)"));
        QCOMPARE(s.save.defaultExt, QStringLiteral("log"));
        offered << s.save.offered.name;
    }
    QCOMPARE(offered,
             (QStringList{QString(), QStringLiteral("D:\\Reports\\first.log"),
                          QStringLiteral("D:\\Reports\\second.log"), QStringLiteral("D:\\Reports\\second.log")}));
    QCOMPARE(QDir(reports).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("first.log"), QStringLiteral("second.log")}));
    QCOMPARE(fileBytes(reports + QStringLiteral("/second.log")), ReportBytes + "\r\n");
}

// The reasons are the Unix texts for a missing path and for a path that runs through a plain file,
// so the rows depend on that wording.
void ReportTest::saveFailureShowsError_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder") << QStringLiteral("D:\\missing\\r.log")
                                    << QStringLiteral("No such file or directory");
    QTest::newRow("parent is a file") << QStringLiteral("D:\\plain.txt\\r.log") << QStringLiteral("Not a directory");
}

void ReportTest::saveFailureShowsError()
{
    QFETCH(QString, answer);
    QFETCH(QString, reason);

    OrvexFixture fx;
    fx.createOnDrive('D', QStringLiteral("plain.txt"), "keep me");
    fx.start();
    appendAll({Started, Found});
    fx.dialogs.saveAnswer = QStringLiteral("C:\\earlier.log");
    Form1->SaveLogScan->trigger();
    QCOMPARE(fx.dialogs.errors(), QStringList{});
    fx.dialogs.saveAnswer = answer;
    Form1->SaveLogScan->trigger();

    QCOMPARE(fx.dialogs.errors(), QStringList{expectedCreateError(answer, reason)});
    QCOMPARE(LogF->SLOG->entries(), (QStringList{Started, Found}));
    QCOMPARE(fileBytes(fx.drive('D') + QStringLiteral("/plain.txt")), QByteArray("keep me"));
    QCOMPARE(QDir(fx.drive('D')).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("plain.txt")});

    // The program goes on: the next save works.
    fx.dialogs.saveAnswer = QStringLiteral("D:\\after");
    Form1->SaveLogScan->trigger();
    QCOMPARE(fileBytes(fx.drive('D') + QStringLiteral("/after.log")), StartedBytes + "\r\n" + FoundBytes + "\r\n");
    // The dialog offered the earlier name, then the one that failed, not the
    // earlier one again.
    QStringList offered;
    for (const Shown &s : fx.dialogs.shown)
        if (s.kind == Shown::SaveFile)
            offered << s.save.offered.name;
    QCOMPARE(offered, (QStringList{QString(), QStringLiteral("C:\\earlier.log"), answer}));
}

// A write that fails part way (the file size limit stands in for a full
// disk) leaves the existing report whole and no partial file behind.
void ReportTest::failedWriteKeepsExistingFile()
{
    OrvexFixture fx;
    const QString reports = fx.drive('D') + QStringLiteral("/Reports");
    const QByteArray old = "old report\r\n";
    fx.createFile(reports + QStringLiteral("/keep.log"), old);
    fx.start();
    appendAll({Started, Found, QStringLiteral("Copy.exe\r\n"), Finished});
    // The report must be larger than the 16 bytes allowed below, or the write would succeed and
    // the test would prove nothing.
    QVERIFY(reportFileBytes(LogF->SLOG->entries()).size() > 64);

    fx.dialogs.saveAnswer = QStringLiteral("D:\\Reports\\keep.log");
    {
        // The block confines the limit to the one save.
        FileSizeLimit limit(16);
        // Without a working limit the save would succeed and overwrite the old report, so the
        // cause is checked first.
        QVERIFY(limit.ok());
        Form1->SaveLogScan->trigger();
    }

    QCOMPARE(fx.dialogs.errors(),
             QStringList{expectedCreateError(*fx.dialogs.saveAnswer, QStringLiteral("File too large"))});
    QCOMPARE(fileBytes(reports + QStringLiteral("/keep.log")), old);
    // Only the old report may remain; the listing includes hidden names, where a partial file
    // could sit.
    QCOMPARE(QDir(reports).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("keep.log")});
    QCOMPARE(LogF->SLOG->entryCount(), 4);
}

void ReportTest::endOfRunFailureShowsErrorAndGoesOn()
{
    OrvexFixture fx;
    fx.start();
    LogF->SLOG->append(Report);
    const QString logs = fx.currentFolder() + QStringLiteral("/Logs");
    // Removed after start(), so that the folder is absent when the run ends. The expected error
    // shows that the end of the run does not create it again.
    QVERIFY(QDir(logs).removeRecursively());

    fx.stop();
    // This is a host path already, not one with a drive letter.
    const QString expected =
        expectedCreateError(logs + QStringLiteral("/Scan.log"), QStringLiteral("No such file or directory"));
    QCOMPARE(fx.dialogs.errors().filter(QStringLiteral("Scan.log")), QStringList{expected});
    // The other windows were still torn down.
    QVERIFY(!LogF && !AboutProg && !Options && !Form1);
}

void ReportTest::reportWindow()
{
    OrvexFixture fx;
    fx.start();
    appendAll({Started, Found, QStringLiteral("Copy.exe\r\nHost.exe\r\n")});

    struct Seen {
        bool modal = false;
        int countAtOpen = -1, countAfterAppend = -1;
        QString detectionRow;
        int rowHeight = -1;
        int scrollBefore = -1, scrollAfter = -1;
        bool visibleBeforeClose = false, visibleAfterClose = true;
        QPoint windowCentre;
    } seen;
    const QString longEntry = QStringLiteral("Сканирование ") + QString(300, QLatin1Char('x'));

    fx.dialogs.whileOpen = [&](const Shown &s) {
        if (s.kind != Shown::Modal || s.window != LogF)
            return;
        seen.modal = true;
        seen.countAtOpen = LogF->SLOG->count();
        seen.detectionRow = LogF->SLOG->item(2)->text();
        QCoreApplication::processEvents();
        seen.rowHeight = LogF->SLOG->visualItemRect(LogF->SLOG->item(0)).height();
        seen.scrollBefore = LogF->SLOG->horizontalScrollBar()->maximum();
        LogF->SLOG->append(longEntry);
        LogF->SLOG->append(Found); // a shorter row after the widest
        QCoreApplication::processEvents();
        seen.countAfterAppend = LogF->SLOG->count();
        seen.scrollAfter = LogF->SLOG->horizontalScrollBar()->maximum();
        seen.windowCentre = LogF->frameGeometry().center();
        seen.visibleBeforeClose = LogF->isVisible();
        LogF->JvXPButton1->click();
        seen.visibleAfterClose = LogF->isVisible();
    };
    Form1->ShowLog1->trigger();

    QVERIFY(seen.modal);
    QCOMPARE(fx.dialogs.shown.constLast().text, QStringLiteral("Отчет сканирования"));
    QCOMPARE(seen.countAtOpen, 3);
    QCOMPARE(seen.countAfterAppend, 5);
    QVERIFY(!seen.detectionRow.contains(QLatin1Char('\n')) && !seen.detectionRow.contains(QLatin1Char('\r')));
    QVERIFY(seen.detectionRow.contains(QLatin1String("Copy.exe")) &&
            seen.detectionRow.contains(QLatin1String("Host.exe")));
    QCOMPARE(seen.rowHeight, 13);
    // The scroll range follows the widest row, long past the list's width.
    QVERIFY(seen.scrollAfter > seen.scrollBefore + 1000);
    QVERIFY(seen.visibleBeforeClose);
    QVERIFY(!seen.visibleAfterClose);
    // The entries stay as appended; only the row shows the breaks as marks.
    QCOMPARE(LogF->SLOG->entries().at(2), QStringLiteral("Copy.exe\r\nHost.exe\r\n"));

    // Layout of the window.
    QCOMPARE(LogF->objectName(), QStringLiteral("LogF"));
    QCOMPARE(LogF->minimumSize(), QSize(391, 275));
    QCOMPARE(LogF->maximumSize(), QSize(391, 275));
    QCOMPARE(LogF->SLOG->objectName(), QStringLiteral("SLOG"));
    const QRect button = LogF->JvXPButton1->geometry();
    QCOMPARE(LogF->JvXPButton1->objectName(), QStringLiteral("JvXPButton1"));
    QCOMPARE(LogF->JvXPButton1->text(), QStringLiteral("Закрыть"));
    QVERIFY(qAbs(button.center().x() - 391 / 2) <= 1);
    QVERIFY(button.top() >= 241 && button.bottom() < 275);
    QCOMPARE(LogF->font().family(), QStringLiteral("MS Sans Serif"));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((seen.windowCentre - screenCentre).manhattanLength() <= 24,
             qPrintable(QStringLiteral("window centre %1,%2").arg(seen.windowCentre.x()).arg(seen.windowCentre.y())));

    // Shown again, it is the same window with the same log.
    fx.dialogs.whileOpen = [&](const Shown &s) {
        if (s.kind == Shown::Modal && s.window == LogF)
            seen.countAtOpen = LogF->SLOG->count();
    };
    Form1->ShowLog1->trigger();
    QCOMPARE(seen.countAtOpen, 5);
    QVERIFY(!LogF->isVisible());
}

// A whole-computer scan runs to completion while the report window is open;
// its entries appear there and land in the saved report.
void ReportTest::realScanFillsLogWhileWindowOpen()
{
    OrvexFixture fx;
    fx.createOnDrive('C', QStringLiteral("Copy.exe"));
    fx.createOnDrive('C', QStringLiteral("Host.exe"));
    fx.start();

    Form1->myComp1->click();
    // The click writes the start line at once. The other entries wait for the scan clock, which
    // moves only with advance().
    QCOMPARE(LogF->SLOG->entries(), QStringList{Started});

    int countAtOpen = -1, countAfterScan = -1;
    fx.dialogs.whileOpen = [&](const Shown &s) {
        if (s.kind != Shown::Modal || s.window != LogF)
            return;
        countAtOpen = LogF->SLOG->count();
        // Ten seconds of virtual time are enough: a whole-computer scan at its normal pace takes
        // 5360 ms.
        fx.advance(10000);
        countAfterScan = LogF->SLOG->count();
    };
    Form1->ShowLog1->trigger();
    QCOMPARE(countAtOpen, 1);
    // Start line, heading, one entry for both files, closing line.
    QCOMPARE(countAfterScan, 4);
    QCOMPARE(LogF->SLOG->entries(),
             (QStringList{Started, Found, QStringLiteral("Copy.exe\r\nHost.exe\r\n"), Finished}));

    fx.dialogs.whileOpen = nullptr;
    fx.dialogs.saveAnswer = QStringLiteral("D:\\scan");
    Form1->SaveLogScan->trigger();
    QCOMPARE(fileBytes(fx.drive('D') + QStringLiteral("/scan.log")),
             StartedBytes + "\r\n" + FoundBytes + "\r\nCopy.exe\r\nHost.exe\r\n\r\n" + FinishedBytes + "\r\n");
}

// The macro needs only the class declaration, so the test defined after it runs like the others.
QTEST_MAIN(ReportTest)
// The scan log works with no window built; its list, given it later, shows
// one row per entry already there and follows what is appended and cleared,
// while the entries stay as given, line breaks and all.
void ReportTest::logWithoutWindows()
{
    // The log must not depend on the report window, so the test first makes sure that none exists.
    QVERIFY(!LogF);
    ScanLog log;
    log.append(Started);
    log.append(QStringLiteral("Copy.exe\r\nHost.exe\r\n"));
    ScanLogList list;
    // The list is given the log's address. The log is declared first and therefore destroyed last,
    // so it outlives the list that follows it.
    list.display(&log);
    const auto rows = [&list] {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    };
    // In a row each line break becomes a pilcrow and a space, the one at the end included, so an
    // entry stays on one line.
    QCOMPARE(rows(), (QStringList{Started, QStringLiteral("Copy.exe\u00B6 Host.exe\u00B6 ")}));
    log.append(Finished);
    QCOMPARE(rows().size(), 3);
    QCOMPARE(rows().last(), Finished);
    // The report is made from the entries, not from the rows, so real line breaks reach the file
    // and no pilcrow does.
    QCOMPARE(reportFileBytes(log.entries()),
             StartedBytes + "\r\nCopy.exe\r\nHost.exe\r\n\r\n" + FinishedBytes + "\r\n");
    // Clearing the log is enough; the attached list empties its rows and its entry count with it.
    log.clear();
    QCOMPARE(rows(), QStringList());
    QCOMPARE(list.entryCount(), 0);
}

#include "tst_report.moc"
