#pragma once
// What the settings window does to the main window: the colour schemes, the
// parts shown, the area lamps, the scan options, the monitor's box and the
// log option. Kept in a class of its own, made with the settings window
// whose controls choose them; it sees the main window and the log only
// through SettingsView.

#include "platform/colors.h"
#include "platform/widgets/panels.h"

#include <QObject>

#include <memory>

class TForm1;
class TOptions;

namespace settings {

// What the settings act on.
class SettingsView {
public:
    enum Part { SidePanel, StatusBar, ScanInformation, Clock, PlainProgress, PercentProgress, GradientProgress };
    enum Lamp { Drives, CriticalAreas, WindowsFolder, Desktop, RemovableMedia };

    SettingsView() = default;
    SettingsView(const SettingsView &) = delete;
    SettingsView &operator=(const SettingsView &) = delete;
    virtual ~SettingsView() = default;

    // A part's own visibility flag: inside a hidden group it keeps its
    // setting and appears with the group.
    virtual void setShown(Part part, bool on) = 0;
    virtual void setLamp(Lamp lamp, bool on) = 0;
    virtual void offerStop(bool on) = 0;
    virtual void setScanPace(int ms) = 0;
    // The monitor's round timer and the lamp beside its switch.
    virtual void setMonitor(bool on) = 0;
    virtual void showMonitorIndicator(int value) = 0;
    virtual void clearLog() = 0;

    // What a scheme paints: the main menu's painter, the two side headers
    // and the two task bars, nothing else.
    virtual void paintMainMenu(platform::TColor imageMargin, platform::TColor selectionFill) = 0;
    virtual void paintHeaders(platform::TColor leftFrom, platform::TColor leftTo, platform::TColor rightFrom,
                              platform::TColor rightTo) = 0;
    virtual void paintTaskBars(const platform::TaskPanelColors &bars) = 0;
};

class Settings : public QObject {
public:
    enum Scheme { Standard, Red, Green, Grey };
    using Part = SettingsView::Part;
    using Lamp = SettingsView::Lamp;

    // Owned by parent; the view is the settings' own.
    Settings(std::unique_ptr<SettingsView> view, QObject *parent = nullptr);

    // Nothing records which scheme is in force: the look is whatever the
    // last choice painted.
    void choose(Scheme scheme);
    void show(Part part, bool on);
    // One of the three progress controls, the other two hidden.
    void chooseProgress(Part style);
    void light(Lamp lamp, bool on);
    // Only the click sets it: the scan commands, pause and resume offer
    // "Стоп" again whatever the box says.
    void offerStop(bool on);
    void deepScan(bool on);
    // The indicator shows 99 whether the monitor was switched on or off.
    void switchMonitor(bool on);
    // Keeping the log again brings nothing back; only not keeping it acts.
    void keepLog(bool on);

private:
    std::unique_ptr<SettingsView> m_view;
};

// The settings of a settings window, made with it.
Settings &of(TOptions &options);
// Makes them, acting on the main window; the settings window owns them.
void attach(TOptions &options, TForm1 &form);

} // namespace settings
