// The whole program on the desktop, in its message loop: ended by the
// system's signals, hidden in and brought back from the notification area,
// and reached from the tray while a box is open.

#include "fixture.h"

#include "reporting/logwindow.h"
#include "shell/globals.h"
#include "shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <csignal>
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
    guard.start(10000);
    return QApplication::exec();
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void endSignals_data();
    void endSignals();
};

void DesktopTest::endSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("hidden"); // in the notification area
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

QTEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
