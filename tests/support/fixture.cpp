/*
 * Builds a whole program environment in a temporary folder and answers its dialogs from preset
 * values. The constructor lays out folders and drive links and points the global platform services
 * at the fixture's own queue, clock and dialogs, so these are in place before start() or create()
 * makes the application. Dialog calls are recorded in open(), which then hands control to
 * whileOpen. Teardown stops the application before it puts the current folder and the services
 * back.
 */
#include "fixture.h"

#include "platform/fileoperations.h"
#include "platform/files.h"
#include "platform/streaming.h"
#include "platform/widgets/lists.h"
#include "platform/services.h"
#include "app/application.h"
#include "treatment/treatment.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QSlider>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>

namespace {
// Before main, while this is the only thread: a thread keeps the table it
// was started with.
const bool g_ownMountTable = [] {
    // A new mount namespace copies the mounts along with their propagation type, so under a shared
    // root, mounts would still travel both ways until the tree is made private. If unshare is
    // refused, the && skips the mount call, which would otherwise change the host's own table.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();
} // namespace

bool hasOwnMountTable()
{
    return g_ownMountTable;
}

QStringList shownRows(const platform::PlayListBox &list)
{
    // The widget's own rows, not the names it keeps (PlayListBox::count).
    QStringList out;
    for (int i = 0; i < list.QListWidget::count(); ++i)
        out << list.item(i)->text();
    return out;
}

QStringList ScriptedDialogs::texts(Shown::Kind kind) const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

void ScriptedDialogs::open(const Shown &s)
{
    // Recorded before the callback, so whileOpen finds the box it is called for as the last entry
    // of shown.
    shown << s;
    if (whileOpen)
        whileOpen(s);
}

void ScriptedDialogs::showMessage(QWidget *, const QString &text)
{
    open({Shown::Message, text, nullptr, {}});
}

void ScriptedDialogs::showError(QWidget *, const QString &text)
{
    open({Shown::Error, platform::errorBoxText(text), nullptr, {}});
}

std::optional<QString> ScriptedDialogs::browseFolder(QWidget *, const QString &title)
{
    open({Shown::BrowseFolder, title, nullptr, {}});
    return browseAnswer;
}

std::optional<platform::ChosenFile> ScriptedDialogs::saveFile(QWidget *, const platform::SaveFileRequest &request)
{
    open({Shown::SaveFile, request.offered.name, nullptr, request});
    // Read after open(), so whileOpen can still set or clear the answer for this very dialog.
    if (!saveAnswer)
        return std::nullopt;
    // When hostPathOf has no value for the typed path, the result is still a chosen file, with a
    // default HostPath, and not a cancelled dialog.
    return platform::ChosenFile{*saveAnswer, platform::hostPathOf(*saveAnswer).value_or(platform::HostPath())};
}

void ScriptedDialogs::showModal(QDialog *window)
{
    // show() starts no event loop of its own, so the call lasts only as long as whileOpen does.
    window->show();
    open({Shown::Modal, window->windowTitle(), window, {}});
    if (window->isVisible())
        window->close();
}

std::unique_ptr<platform::ProgressWindow> ScriptedDialogs::openProgress(QWidget *, const QString &title)
{
    class Window : public platform::ProgressWindow {
    public:
        explicit Window(Progress &state) : m_state(state) { m_state.open = true; }
        ~Window() override { m_state.open = false; }
        void update(const QString &label, int permille) override
        {
            m_state.label = label;
            m_state.permille = permille;
        }
        bool cancelled() const override { return m_state.cancel; }

    private:
        Progress &m_state;
    };
    // Reset before the Window exists, because its constructor sets open. This also drops an
    // earlier cancel, so a test has to set cancel while the window is open.
    progress = Progress{};
    progress.title = title;
    return std::make_unique<Window>(progress);
}

QByteArray contentOf(const QString &host)
{
    QFile f(host);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

QStringList entriesOf(const QString &folder)
{
    // QDir::System brings in broken links, FIFOs and sockets, which the listing would otherwise
    // leave out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void resetSeams()
{
    platform::services() = {};
    platform::shellSeams() = {};
}

OrvexFixture::OrvexFixture(ProgramFolder startWith)
{
    resetSeams();
    Q_ASSERT(m_dir.isValid());
    m_previousCwd = QDir::currentPath();
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("dosdevices"));
    root.mkpath(QStringLiteral("app"));
    root.mkpath(QStringLiteral("cwd"));
    mapDrive('C');
    mapDrive('D');
    QDir::setCurrent(currentFolder());

    platform::Services &s = platform::services();
    s.timers = &queue;
    s.dialogs = &dialogs;
    s.clock = &clock;
    s.locale = QLocale(QLocale::Russian, QLocale::Russia);
    s.driveMap = root.filePath(QStringLiteral("dosdevices"));
    s.programFolder = programFolder();
    s.trayAvailable = [] { return true; };

    if (startWith == ProgramFolder::EarlierRun) {
        const QString app = this->programFolder();
        createFile(app + QStringLiteral("/Interface/ListV.orv"),
                   platform::emptyComponentStream(platform::PlayListBox::staticMetaObject, QStringLiteral("Viruses1")));
        createFile(app + QStringLiteral("/Data/StScan.res"),
                   platform::emptyComponentStream(QSlider::staticMetaObject, QStringLiteral("JvTrackBar1")));
        createFile(app + QStringLiteral("/Data/SetColSch.orv"),
                   platform::emptyComponentStream(QGroupBox::staticMetaObject, QStringLiteral("GroupBox3")));
    }
}

OrvexFixture::~OrvexFixture()
{
    // The application ends while its services and folders still exist. m_dir is destroyed only
    // after this body, when the current folder no longer lies inside it.
    stop();
    QDir::setCurrent(m_previousCwd);
    resetSeams();
}

void OrvexFixture::start()
{
    create();
    m_app->show();
}

void OrvexFixture::create()
{
    m_app = std::make_unique<OrvexApplication>();
}

void OrvexFixture::stop()
{
    // Does nothing without an application, so a test may call stop() itself before the destructor
    // does.
    if (m_app)
        m_app->shutdown();
    m_app.reset();
}

QString OrvexFixture::drive(QChar letter) const
{
    return m_dir.filePath(QStringLiteral("drive_") + letter.toLower());
}

QString OrvexFixture::mapDrive(QChar letter)
{
    QString target = drive(letter);
    QDir().mkpath(target);
    // For 'C' the link is dosdevices/c: and leads to drive_c. QFile::link does not replace an
    // existing name, so the old link goes first; mapping a letter again keeps the files already on
    // that drive.
    const QString link = m_dir.filePath(QStringLiteral("dosdevices/") + letter.toLower() + QLatin1Char(':'));
    QFile::remove(link);
    QFile::link(target, link);
    return target;
}

void OrvexFixture::unmapDrive(QChar letter)
{
    QFile::remove(m_dir.filePath(QStringLiteral("dosdevices/") + letter.toLower() + QLatin1Char(':')));
}

QString OrvexFixture::createFile(const QString &hostPath, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(hostPath).absolutePath());
    QFile f(hostPath);
    // A failed or short write ends the test program, since a test running on without its file
    // could pass for the wrong reason.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot create %s", qPrintable(hostPath));
    return hostPath;
}

QString OrvexFixture::createOnDrive(QChar letter, const QString &relative, const QByteArray &content)
{
    return createFile(drive(letter) + QLatin1Char('/') + relative, content);
}

QString OrvexFixture::programFolder() const
{
    return m_dir.filePath(QStringLiteral("app"));
}

QString OrvexFixture::currentFolder() const
{
    return m_dir.filePath(QStringLiteral("cwd"));
}
