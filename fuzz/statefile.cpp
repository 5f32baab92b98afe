// Fuzz target: the state-file reader, reading each input into the three
// controls whose state files are read back at start (the detection list, the
// protection-level bar and the colour-scheme group), in the program's real
// windows, so that a restored value runs whatever handler it would run.
//
// With ORVEX_FUZZ_SEEDS=<folder> it instead writes seeds: the state files
// that real ends of run leave, for a few different states, and exits.

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/services.h"
#include "platform/streaming.h"
#include "platform/timers.h"
#include "windows/optionswindow.h"
#include "app/application.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QSlider>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

class QuietDialogs : public platform::Dialogs {
public:
    void showMessage(QWidget *, const QString &) override {}
    void showError(QWidget *, const QString &) override {}
    std::optional<QString> browseFolder(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<platform::ChosenFile> saveFile(QWidget *, const platform::SaveFileRequest &) override
    {
        return std::nullopt;
    }
    using platform::Dialogs::showModal;
    void showModal(QDialog *) override {}
};

class FixedClock : public platform::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 22), QTime(2, 48, 48)); }
};

void installServices(const QString &programFolder)
{
    static platform::TimerQueue queue(platform::TimerQueue::Mode::Virtual);
    static QuietDialogs dialogs;
    static FixedClock clock;
    platform::Services &s = platform::services();
    s.timers = &queue;
    s.dialogs = &dialogs;
    s.clock = &clock;
    s.locale = QLocale(QLocale::Russian, QLocale::Russia);
    s.driveMap = programFolder + QStringLiteral("/no-drives");
    s.programFolder = programFolder;
    s.trayAvailable = [] { return true; };
    QDir::setCurrent(programFolder);
}

// One run per state: each leaves its ten files in a folder of its own.
void writeSeeds(const QString &folder)
{
    struct State {
        const char *name;
        int level;
        bool hideDrive;
        bool hideExtension;
        const char *path;
    };
    const State states[] = {
        {"design", 0, false, false, ""},
        {"low-no-drive", 1, true, false, "C:\\Games"},
        {"off-no-extension", 2, false, true, "D:\\"},
    };
    for (const State &state : states) {
        const QString run = QDir(folder).filePath(QString::fromLatin1(state.name));
        QDir().mkpath(run + QStringLiteral("/Data"));
        installServices(run);
        OrvexApplication app;
        Options->JvTrackBar1->setValue(state.level);
        if (state.hideDrive) {
            Form1->NameDrive1->trigger();
            Form1->NameDrive1->trigger();
        }
        if (state.hideExtension)
            Form1->Extens1->trigger();
        Form1->Directory1->setText(QString::fromLatin1(state.path));
        app.shutdown();
    }
}

QObject *targets[3];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the process ends by exit(), after the statics that
    // the application's destructor would still need are gone.
    new QApplication(*argc, *argv);
    const QByteArray seeds = qgetenv("ORVEX_FUZZ_SEEDS");
    if (!seeds.isEmpty()) {
        writeSeeds(QString::fromLocal8Bit(seeds));
        std::_Exit(0);
    }
    // Start-up reads from an empty program folder (its error boxes go
    // nowhere); the run is never ended, so nothing is written.
    static QTemporaryDir empty;
    installServices(empty.path());
    // Held, so that leak detection knows it is kept on purpose.
    static const OrvexApplication *const application = new OrvexApplication;
    Q_UNUSED(application);
    targets[0] = Form1->Viruses1;
    targets[1] = Options->JvTrackBar1;
    targets[2] = Options->GroupBox3;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (QObject *target : targets) {
        try {
            platform::readComponent(input, *target);
        } catch (const platform::Error &) {
            // A damaged stream is refused; that is all there is to it.
        }
    }
    return 0;
}
