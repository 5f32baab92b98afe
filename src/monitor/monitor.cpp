// The resident monitor: a timer that repeats the drive check while it is on,
// and the controls that switch it. The controls do not follow one another:
// each shows only what its own handler last did.

#include "monitor/monitor.h"

#include "platform/files.h"
#include "platform/services.h"
#include "detection/detectionlist.h"
#include "windows/patterns.h"
#include "windows/mainwindow.h"

#include <QAction>

namespace monitor {

Monitor::Monitor(std::unique_ptr<MonitorView> view, QObject *parent) : QObject(parent), m_view(std::move(view)) {}

void Monitor::runRound()
{
    // Most ticks find what the one before found: then the refresh step has
    // nothing new to look at and need not wake for it.
    const QStringList before = m_view->shownRows();
    const int selectedBefore = m_view->selectedRow();
    detection::DetectionList &list = m_view->detections();
    list.clear();
    // While nothing the last round read can have changed, this round would
    // find the same, so it takes that without reading the disk again.
    const QByteArray inputs = m_view->roundInputs();
    if (m_watch.holds(inputs)) {
        for (const auto &[name, foundAt] : m_found)
            list.append(name, foundAt);
    } else {
        m_watch.run(inputs, [this] { m_view->probeRound(); });
        m_found.clear();
        for (int i = 0; i < list.count(); ++i)
            m_found.emplace_back(list.names().at(i), list.foundAt(i));
    }
    if (m_view->shownRows() != before || m_view->selectedRow() != selectedBefore)
        platform::noteChange();
}

void Monitor::switchOn()
{
    m_view->setWatching(true);
    m_view->showIndicator(94);
}

void Monitor::follow(bool on)
{
    m_view->setWatching(on);
}

void Monitor::applyLevel(int level)
{
    // Three separate tests, "Выкл." first.
    if (level == 2) {
        // A scan in progress halts where it is.
        m_view->haltScan();
        m_view->setScanPace(45);
        m_view->setRoundPeriod(900000);
        m_view->showIndicator(0);
    }
    if (level == 1) {
        m_view->setScanPace(42);
        m_view->setRoundPeriod(10000);
        m_view->showIndicator(35);
    }
    if (level == 0) {
        m_view->setScanPace(350);
        m_view->setRoundPeriod(300);
        m_view->showIndicator(56);
    }
    // Then two tests of where the scan clock stands, whatever the level.
    if (m_view->scanPosition() == 25)
        m_view->setScanPace(550);
    if (m_view->scanPosition() == 56)
        m_view->setScanPace(250);
}

namespace {

// The main window's controls, as the monitor sees them.
class FormView : public MonitorView {
public:
    explicit FormView(TForm1 &form) : m_form(form) {}
    detection::DetectionList &detections() override { return m_form.Detections(); }
    QStringList shownRows() const override { return m_form.Viruses1->items(); }
    int selectedRow() const override { return m_form.Viruses1->selectedIndex(); }
    QByteArray roundInputs() const override;
    void probeRound() override { scanning::probeSet(m_form, scanning::MonitorPatterns); }
    void setWatching(bool on) override
    {
        m_form.DefenderScan->setEnabled(on);
        m_form.JvLED1->setActive(on);
    }
    void showIndicator(int value) override { m_form.JvSimIndicator1->setValue(value); }
    void setRoundPeriod(int ms) override { m_form.DefenderScan->setInterval(ms); }
    int scanPosition() const override { return m_form.VProgress->position(); }
    void setScanPace(int ms) override { m_form.Timer1->setInterval(ms); }
    void haltScan() override { m_form.Timer1->setEnabled(false); }

private:
    TForm1 &m_form;
};

// The current folder, the drive map and the folder edit; the fixed rows
// never change.
QByteArray FormView::roundInputs() const
{
    const TForm1 &form = m_form;
    QString text = platform::currentFolder() + QChar(0) + platform::services().driveMap;
    for (const scanning::PatternRow &row : scanning::MonitorPatterns)
        if (row.kind != scanning::PatternRow::Fixed)
            text += QChar(0) + scanning::patternText(form, row);
    return text.toUtf8();
}

} // namespace

Monitor &of(TForm1 &form)
{
    return *form.rooms.monitor;
}

void attach(TForm1 &form)
{
    form.rooms.monitor = new Monitor(std::make_unique<FormView>(form), &form);
}

} // namespace monitor

// --- The handlers of the main window

void TForm1::DefenderScanTimer(QObject *)
{
    monitor::of(*this).runRound();
}

// The lever has already moved, but where it stands does not matter.
void TForm1::JvSwitch1Click(QObject *)
{
    monitor::of(*this).switchOn();
}

// The item has flipped its own check mark.
void TForm1::N22Click(QObject *)
{
    monitor::of(*this).follow(N22->isChecked());
}
