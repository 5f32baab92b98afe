// The settings' room: what the settings window's options do, and how they
// see the main window and the log.

#include "settings/settings.h"

#include "platform/widgets/indicators.h"
#include "platform/widgets/menupainter.h"
#include "windows/globals.h"
#include "windows/logwindow.h"
#include "windows/mainwindow.h"
#include "windows/optionswindow.h"

#include <QAction>
#include <QGroupBox>
#include <QStatusBar>

namespace settings {

// The view must not be null: the methods here call through it unchecked.
Settings::Settings(std::unique_ptr<SettingsView> view, QObject *parent) : QObject(parent), m_view(std::move(view)) {}

void Settings::show(Part part, bool on)
{
    m_view->setShown(part, on);
}

void Settings::chooseProgress(Part style)
{
    // The chosen control is shown before the other two are hidden, so one of the three stays set
    // to visible throughout. The style has to be one of those three: any other part would be shown
    // and all three progress controls hidden.
    m_view->setShown(style, true);
    for (Part other : {SettingsView::PlainProgress, SettingsView::PercentProgress, SettingsView::GradientProgress})
        if (other != style)
            m_view->setShown(other, false);
}

void Settings::light(Lamp lamp, bool on)
{
    m_view->setLamp(lamp, on);
}

void Settings::offerStop(bool on)
{
    m_view->offerStop(on);
}

void Settings::deepScan(bool on)
{
    // Milliseconds between ticks of the scan timer: a deep scan waits about 110 times longer
    // between them.
    m_view->setScanPace(on ? 4600 : 42);
}

void Settings::switchMonitor(bool on)
{
    m_view->setMonitor(on);
    m_view->showMonitorIndicator(99);
}

void Settings::keepLog(bool on)
{
    if (!on)
        m_view->clearLog();
}

namespace {

// The main window's controls and the log, as the settings see them.
class FormView : public SettingsView {
public:
    // Only a reference is kept, so the form must outlive every call made through this view.
    explicit FormView(TForm1 &form) : m_form(form) {}
    void setShown(Part part, bool on) override { partOf(part).setVisible(on); }
    void setLamp(Lamp lamp, bool on) override
    {
        // Indexed by Lamp, so the order must match the enum: Desktop is 3 and picks JvLED10. A new
        // lamp needs its entry at the same position, as the index isn't checked.
        platform::Led *const lamps[] = {m_form.JvLED7, m_form.JvLED8, m_form.JvLED9, m_form.JvLED10, m_form.JvLED11};
        lamps[lamp]->setActive(on);
    }
    void offerStop(bool on) override { m_form.StopScan->setEnabled(on); }
    void setScanPace(int ms) override { m_form.Timer1->setInterval(ms); }
    void setMonitor(bool on) override
    {
        m_form.DefenderScan->setEnabled(on);
        m_form.JvLED1->setActive(on);
    }
    void showMonitorIndicator(int value) override { m_form.JvSimIndicator1->setValue(value); }
    void clearLog() override { LogF->Log().clear(); }
    void paintMainMenu(platform::TColor imageMargin, platform::TColor selectionFill) override
    {
        m_form.JvXPMenuItemPainter1->setImageMargin(imageMargin);
        m_form.JvXPMenuItemPainter1->setSelectionFill(selectionFill);
    }
    void paintHeaders(platform::TColor leftFrom, platform::TColor leftTo, platform::TColor rightFrom,
                      platform::TColor rightTo) override
    {
        m_form.JvNavPanelHeader1->setColors(leftFrom, leftTo);
        m_form.JvNavPanelHeader2->setColors(rightFrom, rightTo);
    }
    void paintTaskBars(const platform::TaskPanelColors &bars) override
    {
        m_form.JvXPBar1->setColors(bars);
        m_form.JvXPBar2->setColors(bars);
    }

private:
    QWidget &partOf(Part part) const
    {
        // In the order of Part, again unchecked: PercentProgress is 5 and gives Gauge1. Reordering
        // either list alone would switch the wrong control.
        QWidget *const parts[] = {m_form.JvNavPanelHeader1, m_form.StatusBar1, m_form.GroupBox1,       m_form.JvClock1,
                                  m_form.VProgress,         m_form.Gauge1,     m_form.SpecialProgress1};
        return *parts[part];
    }

    TForm1 &m_form;
};

} // namespace

// Dereferences the pointer that attach stores, so attach must have run for this window before any
// option's handler does.
Settings &of(TOptions &options)
{
    return *options.rooms.settings;
}

void attach(TOptions &options, TForm1 &form)
{
    // Being the parent, the settings window deletes this object, and the view with it. A second
    // call would redirect the pointer but leave the first object alive until the window goes.
    options.rooms.settings = new Settings(std::make_unique<FormView>(form), &options);
}

} // namespace settings
