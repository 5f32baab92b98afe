// The scan clock. Every position-dependent action compares for equality, so
// a poller that misses a position between two of its runs simply says
// nothing for it.

#include "scanning/scanclock.h"

#include "detection/detectionlist.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/timestamps.h"
#include "platform/widgets/indicators.h"
#include "windows/logwindow.h"
#include "windows/patterns.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QLabel>

namespace scanning {

using View = ClockView;

ScanClock::ScanClock(std::unique_ptr<ClockView> view, QObject *parent) : QObject(parent), m_view(std::move(view)) {}

// The refresh step runs a hundred times a second for the whole run: touch a
// label only when its text really changes, so an idle window never repaints.
void ScanClock::showText(View::Text which, const QString &text)
{
    if (m_view->text(which) != text)
        m_view->setText(which, text);
}

// There is deliberately no check for a scan already running: a new command
// simply starts over from 0 and the earlier scan is left without a finish
// line.
void ScanClock::begin(const QString &logPrefix, bool playEnabled)
{
    // The tray menu outlives the report window by a moment at the end of run.
    if (EndOfRunBegun)
        return;
    // The label and the log line take a time stamp each.
    m_view->setText(View::StartedAt, QStringLiteral("Запущено в: ") + platform::timeStampText());
    m_view->log(logPrefix + platform::timeStampText());
    m_view->enable(View::Play, playEnabled);
    m_view->enable(View::Stop, true);
    m_view->enable(View::Pause, true);
    m_view->setPosition(0);
    m_view->setRunning(View::Pace, true);
    m_view->detections().clear();
}

void ScanClock::tick()
{
    m_view->setPosition(m_view->position() + 1);
    const int position = m_view->position();
    m_view->mirror(position);
    if (position == 15)
        m_view->setPace(100);
    if (position == 35)
        m_view->setPace(42);
    if (position == 100)
        complete();
}

void ScanClock::complete()
{
    // The program is ending: no finish texts, no log lines, no box.
    if (EndOfRunBegun) {
        m_view->setRunning(View::Pace, false);
        return;
    }
    m_view->setRunning(View::Pace, false);
    m_view->setRunning(View::FocusTexts, false);
    // The two mirrors keep showing 100 until the next tick.
    m_view->setPosition(0);
    // The lamps freeze lit or dark, as they last were.
    m_view->darkenAreaLamps();
    m_view->setText(View::Status, QStringLiteral("Сканирование завершено"));
    m_view->setText(View::Focus, QStringLiteral("Сканирование дисков завершено"));
    m_view->setText(View::StartedAt, QStringLiteral("Сканирование завершено в: ") + platform::timeStampText());

    m_view->log(QStringLiteral("Обнаруженные вирусы: "));
    QString found;
    for (const QString &name : m_view->detections().names())
        found += name + QStringLiteral("\r\n");
    m_view->log(found);

    m_view->showLogButton(true);
    m_view->setPace(42);
    m_view->enable(View::Play, false);
    m_view->enable(View::Stop, false);
    m_view->enable(View::Pause, false);
    m_view->log(QStringLiteral("Сканирование компьютера завершено в: ") + platform::timeStampText());

    // The box is modal, but the timers keep ticking while it is open.
    if (m_view->detections().count() == 0)
        platform::dialogs().showMessage(m_view->owner(), QStringLiteral("Вирусов не обнаружено!"));
}

// Scan-focus texts; only the whole-computer scan starts this poller, and only
// the completion step stops it, so it outlives a stopped scan.
void ScanClock::showFocusText()
{
    switch (m_view->position()) {
    case 1:
        showText(View::Focus, QStringLiteral("Подготовка к сканированию..."));
        break;
    case 10:
        showText(View::Focus, QStringLiteral("Диск C"));
        break;
    case 43:
        showText(View::Focus, QStringLiteral("Диск D"));
        break;
    case 89:
        showText(View::Focus, QStringLiteral("Windows\\System32"));
        break;
    default:
        break;
    }
}

// The refresh step's rule for the folder page's button, run also the moment
// the folder text changes: keys that arrive together (a path typed fast or
// pasted, then Tab) are all taken before the next refresh, and the Tab would
// pass over a button still disabled.
void ScanClock::followFolder()
{
    const bool noFolder = m_view->folderText().isEmpty();
    if (m_view->folderScanOffered() == noFolder)
        m_view->offerFolderScan(!noFolder);
}

// The refresh step: runs from start to exit, scan or no scan.
void ScanClock::refresh()
{
    const detection::DetectionList &detections = m_view->detections();
    const bool anyDetection = detections.count() > 0;
    if (m_view->infoOffered() != anyDetection)
        m_view->offerInfo(anyDetection);

    followFolder();
    const bool noFolder = m_view->folderText().isEmpty();

    // Threat name and stage texts only while the folder edit is empty; once
    // a folder is typed, the threat name stays what it shows (it is never
    // cleared).
    if (!noFolder)
        return;

    // The list keeps its one selected row at hand; no pass over the rows.
    const int selected = m_view->selectedRow();
    if (selected >= 0 && selected < detections.count()) {
        // A name the threat table knows gets its own threat name; any other
        // selected detection is called by the family name.
        const QStringView threat = threatNameOf(detections.names().at(selected));
        showText(View::ThreatName, (threat.isEmpty() ? QStringView(u"Win32.Perlovga") : threat).toString());
    }

    switch (m_view->position()) {
    case 1:
        showText(View::Status, QStringLiteral("Подготовка к сканированию"));
        if (m_view->logButtonShown())
            m_view->showLogButton(false);
        break;
    case 2:
        showText(View::Status, QStringLiteral("Сканирование"));
        break;
    case 79:
        showText(View::Status, QStringLiteral("Обработка..."));
        break;
    case 85:
        showText(View::Status, QStringLiteral("Сканирование: Локальные диски"));
        break;
    case 95:
        showText(View::Status, QStringLiteral("Завершение сканирования"));
        break;
    case 98:
        showText(View::Status, QStringLiteral("Создание отчета"));
        break;
    default:
        break;
    }
}

// The folder scan's own pace: slow through 66..80, fast after. Like the
// focus texts it keeps running after a stop, until it has seen 80.
void ScanClock::paceFolderScan()
{
    const int position = m_view->position();
    if (position == 65)
        m_view->setPace(300);
    if (position == 80) {
        m_view->setPace(15);
        m_view->setRunning(View::FolderPace, false);
    }
}

void ScanClock::pause()
{
    m_view->setRunning(View::Pace, false);
    m_view->setText(View::Status, QStringLiteral("Сканирование приостановлено"));
    m_view->enable(View::Pause, false);
    m_view->enable(View::Stop, true);
    m_view->enable(View::Play, true);
}

// Also after a stop or a completion: the clock then runs from 0 again and
// the completion step repeats for the detections as they are.
void ScanClock::play()
{
    m_view->setRunning(View::Pace, true);
    m_view->setText(View::Status, QStringLiteral("Сканирование..."));
    m_view->enable(View::Play, false);
    m_view->enable(View::Stop, true);
    m_view->enable(View::Pause, true);
}

// A stop only halts the clock: lamps, pollers, texts, mirrors, detections
// and the log stay as they are.
void ScanClock::stop()
{
    m_view->setRunning(View::Pace, false);
    m_view->setPosition(0);
    m_view->setText(View::Status, QStringLiteral("Сканирование отменено пользователем"));
    m_view->enable(View::Stop, false);
    m_view->enable(View::Play, false);
    m_view->enable(View::Pause, false);
}

namespace {

// The main window's controls, as the scan clock sees them.
class FormView : public ClockView {
public:
    explicit FormView(TForm1 &form) : m_form(form) {}
    int position() const override { return m_form.VProgress->position(); }
    void setPosition(int position) override { m_form.VProgress->setPosition(position); }
    void mirror(int position) override
    {
        m_form.Gauge1->setPosition(position);
        m_form.SpecialProgress1->setPosition(position);
    }
    void setPace(int ms) override { m_form.Timer1->setInterval(ms); }
    void setRunning(Timer timer, bool on) override { timerOf(timer).setEnabled(on); }
    QString text(Text which) const override { return labelOf(which).text(); }
    void setText(Text which, const QString &text) override { labelOf(which).setText(text); }
    void enable(Command command, bool on) override { actionOf(command).setEnabled(on); }
    void darkenAreaLamps() override
    {
        for (platform::Led *led : {m_form.JvLED2, m_form.JvLED3, m_form.JvLED4, m_form.JvLED5, m_form.JvLED6})
            led->setActive(false);
    }
    bool logButtonShown() const override { return !m_form.LogButton->isHidden(); }
    void showLogButton(bool on) override { m_form.LogButton->setVisible(on); }
    void log(const QString &entry) override { LogF->Log().append(entry); }
    detection::DetectionList &detections() override { return m_form.Detections(); }
    int selectedRow() const override { return m_form.Viruses1->selectedIndex(); }
    bool infoOffered() const override { return m_form.InfoVirus->isEnabled(); }
    void offerInfo(bool on) override { m_form.InfoVirus->setEnabled(on); }
    QString folderText() const override { return m_form.Directory1->text(); }
    bool folderScanOffered() const override { return m_form.BScan2->isEnabled(); }
    void offerFolderScan(bool on) override { m_form.BScan2->setEnabled(on); }
    QWidget *owner() override { return &m_form; }
    void light(Lamp lamp) override
    {
        platform::Led *const lamps[] = {m_form.JvLED2, m_form.JvLED3, m_form.JvLED4, m_form.JvLED5, m_form.JvLED6};
        lamps[lamp]->setActive(true);
    }
    void showPage(Page page) override
    {
        m_form.PageControl1->setActivePage(page == ComputerPage ? m_form.TabSheet2 : m_form.TabSheet3);
    }
    void bringWindowBack() override { m_form.ShowApplication(); }
    QChar chosenDrive() const override { return m_form.SelDrive->drive(); }
    bool nestedFolders() const override { return m_form.CheckBox1->isChecked(); }
    void probe(PatternSet rows) override { scanning::probeSet(m_form, rows); }
    void probeInFolder(const QString &name) override { m_form.ProbePattern(m_form.FolderPattern(name)); }
    void probeOnDrive(const QString &name) override { m_form.ProbePattern(m_form.DrivePattern(name)); }

private:
    // By the order of each enumeration.
    platform::TTimer &timerOf(Timer timer) const
    {
        platform::TTimer *const timers[] = {m_form.Timer1.get(), m_form.TimerC.get(), m_form.ScanFolderTimer.get()};
        return *timers[timer];
    }
    QLabel &labelOf(Text which) const
    {
        QLabel *const labels[] = {m_form.Status1, m_form.SF, m_form.TimeScan, m_form.VirusName};
        return *labels[which];
    }
    QAction &actionOf(Command command) const
    {
        QAction *const actions[] = {m_form.PlayScan, m_form.StopScan, m_form.PauseScan};
        return *actions[command];
    }

    TForm1 &m_form;
};

} // namespace

ScanClock &of(TForm1 &form)
{
    return *form.rooms.scanClock;
}

void attach(TForm1 &form)
{
    form.rooms.scanClock = new ScanClock(std::make_unique<FormView>(form), &form);
}

} // namespace scanning

// --- The handlers of the main window

void TForm1::Timer1Timer(QObject *)
{
    scanning::of(*this).tick();
}

void TForm1::TimerCTimer(QObject *)
{
    scanning::of(*this).showFocusText();
}

void TForm1::Directory1Change(QObject *)
{
    scanning::of(*this).followFolder();
}

void TForm1::OTPTimer(QObject *)
{
    scanning::of(*this).refresh();
}

void TForm1::ScanFolderTimerTimer(QObject *)
{
    scanning::of(*this).paceFolderScan();
}

void TForm1::PauseScanClick(QObject *)
{
    scanning::of(*this).pause();
}

void TForm1::PlayScanClick(QObject *)
{
    scanning::of(*this).play();
}

void TForm1::StopScanClick(QObject *)
{
    scanning::of(*this).stop();
}
