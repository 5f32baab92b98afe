// The fixture itself: one test in a process must not see what an earlier one
// installed, nor folders that went with it.

#include "fixture.h"

#include "platform/files.h"
#include "platform/fileoperations.h"
#include "platform/services.h"
#include "app/application.h"
#include "treatment/treatment.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

class FixtureTest : public QObject {
    Q_OBJECT

private slots:
    void aSecondFixtureSeesNothingOfTheFirst();
};

void FixtureTest::aSecondFixtureSeesNothingOfTheFirst()
{
    QString firstRoot;
    {
        OrvexFixture first;
        firstRoot = first.root();
        first.start();
        platform::shellSeams().requested = [](const platform::ShellFileRequest &) {};
        platform::shellSeams().moveEntry = [](const platform::HostPath &, const platform::HostPath &) {
            return platform::FileError();
        };
        platform::shellSeams().blockCopied = [] {};
        platform::services().locale = QLocale(QLocale::English, QLocale::UnitedStates);
        platform::services().trayAvailable = [] { return false; };
    }
    QVERIFY(!QFileInfo::exists(firstRoot));

    // Between tests: as a process that never had a fixture.
    const platform::Services &s = platform::services();
    QVERIFY(!s.timers);
    QVERIFY(!s.dialogs);
    QVERIFY(!s.clock);
    QCOMPARE(s.locale, QLocale());
    QCOMPARE(s.driveMap, QString());
    QCOMPARE(s.programFolder, QString());
    QVERIFY(!s.trayAvailable);
    QVERIFY(!platform::shellSeams().requested);
    QVERIFY(!platform::shellSeams().moveEntry);
    QVERIFY(!platform::shellSeams().blockCopied);

    OrvexFixture second;
    QVERIFY(second.root() != firstRoot);
    QVERIFY(!platform::shellSeams().requested);
    QCOMPARE(s.locale, QLocale(QLocale::Russian, QLocale::Russia));
    QVERIFY(s.trayAvailable && s.trayAvailable());
    // Its drives, its program folder and the current folder are its own.
    QVERIFY(platform::hostPathOf(QStringLiteral("C:\\Windows"))
                .value_or(platform::HostPath())
                .keptText()
                .startsWith(second.root()));
    QCOMPARE(s.programFolder, second.programFolder());
    QCOMPARE(QDir::currentPath(), second.currentFolder());
    second.start();
    second.stop();
    QVERIFY(QFileInfo::exists(second.programFolder() + QStringLiteral("/Interface/ListV.orv")));
    QVERIFY(!QFileInfo::exists(firstRoot));
}

QTEST_MAIN(FixtureTest)
#include "tst_fixture.moc"
