// Work done aside while the window waits: for the rest of the program it is
// one long call. No tick and no click comes in the middle of it; what came
// meanwhile comes after, once; the messages the work shows come in its
// order, each a box in which the timers tick.

#include "fixture.h"

#include "platform/aside.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/handlers.h"
#include "platform/widgets/indicators.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/panels.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <chrono>
#include <csignal>
#include <unistd.h>
#include <condition_variable>
#include <mutex>

using namespace platform;

namespace {

// A gate the work waits at until the window's side opens it. A work that ran
// on the window's own thread would wait for ever: the bound turns that into
// a failure.
class Gate {
public:
    void open()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    bool passed()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_opened.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// The whole program with C:\Copy.exe and C:\Host.exe found by a computer
// scan whose clock is running, Copy.exe picked.
struct Scanning {
    OrvexFixture f;
    QString copy;
    Scanning()
    {
        copy = f.createOnDrive('C', "Copy.exe", "copy");
        f.createOnDrive('C', "Host.exe", "host");
        f.start();
        Form1->myComp1->click();
        f.advance(200);
        PlayListBox *list = Form1->Viruses1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        f.dialogs.shown.clear();
    }
};

enum class Asked { Click, KeyThenClick, ScreenReadersPress };

void ask(Asked how)
{
    switch (how) {
    case Asked::Click:
        QTest::mouseClick(Form1->DelV, Qt::LeftButton);
        break;
    case Asked::KeyThenClick:
        QTest::keyClick(Form1->Viruses1, Qt::Key_Down);
        QTest::mouseClick(Form1->DelV, Qt::LeftButton);
        break;
    case Asked::ScreenReadersPress:
        // What the accessibility bridge does for a screen reader's "press"
        // on a menu item: it comes as a queued call, and triggers at once.
        Form1->N11->trigger();
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Asked)

class AsideTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { resetSeams(); }
    void nothingTicksAndNothingAskedRunsMeanwhile_data();
    void nothingTicksAndNothingAskedRunsMeanwhile();
    void theWorksMessagesComeInItsOrderWithTimersInThem();
    void anErrorOfTheWorkReachesTheHandler();
    void anEndSignalMeanwhileEndsTheRunAfterTheWork();
};

void AsideTest::nothingTicksAndNothingAskedRunsMeanwhile_data()
{
    QTest::addColumn<Asked>("how");
    QTest::addColumn<QString>("deleted");
    QTest::newRow("a click on Удалить") << Asked::Click << "Copy.exe";
    QTest::newRow("Down in the list, then the click") << Asked::KeyThenClick << "Host.exe";
    QTest::newRow("a screen reader's press on the menu item") << Asked::ScreenReadersPress << "Copy.exe";
}

// The window's side, running while the work waits at the gate (queued, as
// the accessibility bridge's questions are), asks for Удалить and lets two
// seconds pass: the clock does not move, nothing asked for is done. After
// the work it is, in the order it came, and the clock's late tick comes
// once.
void AsideTest::nothingTicksAndNothingAskedRunsMeanwhile()
{
    QFETCH(Asked, how);
    QFETCH(QString, deleted);
    Scanning s;
    const int position = Form1->VProgress->position();
    QVERIFY(Form1->Timer1->enabled());
    QVERIFY(position > 0 && position < 15);

    Gate gate;
    bool checked = false;
    int positionMeanwhile = -1;
    QStringList shownMeanwhile;
    bool fileMeanwhile = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ask(how);
            s.f.advance(2000);
            positionMeanwhile = Form1->VProgress->position();
            shownMeanwhile = s.f.dialogs.messages();
            fileMeanwhile = QFileInfo::exists(s.copy);
            checked = true;
            gate.open();
        },
        Qt::QueuedConnection);
    bool workedAside = false;
    runAside([&] { workedAside = QThread::currentThread() != qApp->thread() && gate.passed(); });

    QVERIFY(workedAside && checked);
    QCOMPARE(positionMeanwhile, position);
    QCOMPARE(shownMeanwhile, QStringList());
    QVERIFY(fileMeanwhile);
    // Back from the work, before the loop runs again: still nothing.
    QCOMPARE(Form1->VProgress->position(), position);
    QCOMPARE(Form1->Viruses1->selectedIndex(), 0);

    QCoreApplication::processEvents();
    QCOMPARE(s.f.dialogs.messages(), QStringList{"Зараженный файл: " + deleted + " удален!"});
    QCOMPARE(QFileInfo::exists(s.copy), deleted != "Copy.exe");
    QCOMPARE(shownRows(*Form1->Viruses1), QStringList{deleted == "Copy.exe" ? "1. Host.exe" : "1. Copy.exe"});
    // The two seconds went by without a tick: one late tick, not fifty.
    s.f.advance(0);
    QCOMPARE(Form1->VProgress->position(), position + 1);
}

// Удалить on a folder whose hidden subfolders cannot go: each is named in a
// box while the walk waits at it, so the file between them is still there in
// the first box and gone in the second; a running scan goes on in each box.
void AsideTest::theWorksMessagesComeInItsOrderWithTimersInThem()
{
    Scanning s;
    QVERIFY(QFile::remove(s.copy));
    for (const char *sub : {"a", "z"})
        QVERIFY(QDir().mkpath(s.copy + "/" + sub));
    const QString middle = s.f.createFile(s.copy + "/m.txt", "m");
    if (!FileSetAttr(s.copy + "/a", faHidden) || !FileSetAttr(s.copy + "/z", faHidden))
        QSKIP("cannot mark a folder hidden here");

    QStringList seen;
    s.f.dialogs.whileOpen = [&](const Shown &shown) {
        const int before = Form1->VProgress->position();
        s.f.advance(500);
        seen << QStringLiteral("%1 | file %2 | clock %3")
                    .arg(shown.text, QFileInfo::exists(middle) ? "there" : "gone",
                         Form1->VProgress->position() > before ? "ran" : "held");
    };
    Form1->DelV->click();

    QCOMPARE(seen, (QStringList{"Could NOT delete C:\\Copy.exe\\a | file there | clock ran",
                                "Could NOT delete C:\\Copy.exe\\z | file gone | clock ran",
                                "Не удалось удалить Файл | file gone | clock ran"}));
    QCOMPARE(shownRows(*Form1->Viruses1), (QStringList{"1. Copy.exe", "2. Host.exe"}));
}

// What the work throws is thrown where it was called, on the window's
// thread, and a handler shows it as ever.
void AsideTest::anErrorOfTheWorkReachesTheHandler()
{
    Scanning s;
    runHandler(Form1, [] { runAside([] { throw Error(QStringLiteral("Cannot open file \"C:\\x\". Нет доступа")); }); });
    QCOMPARE(s.f.dialogs.errors(), QStringList{"Cannot open file \"C:\\x\". Нет доступа."});
    QVERIFY(Form1->Timer1->enabled());
}

// A logout while the work runs: the program ends as "Выход" ends it, once
// the work is done, not in the middle of it.
void AsideTest::anEndSignalMeanwhileEndsTheRunAfterTheWork()
{
    Scanning s;
    QVERIFY(Form1->isVisible());
    bool shownMeanwhile = false;
    runAside([&] {
        ::kill(::getpid(), SIGTERM);
        // Each a turn of the window's wait: time for the signal's news to
        // come, were it let through.
        for (int i = 0; i < 5; ++i)
            onUiThread([] {});
        onUiThread([&] { shownMeanwhile = Form1->isVisible(); });
    });
    QVERIFY(shownMeanwhile);
    QVERIFY(Form1->isVisible());
    // Its news is there to be read at the next turn.
    for (int i = 0; i < 10 && Form1->isVisible(); ++i)
        QCoreApplication::processEvents();
    QVERIFY(!Form1->isVisible());
}

QTEST_MAIN(AsideTest)
#include "tst_aside.moc"
