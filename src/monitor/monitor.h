#pragma once
// The resident monitor: its rounds and its switches, kept in a class of its
// own and made with the main window. It sees the windows only through
// MonitorView, so that a round can be tried on a view of a test's own.

#include "platform/files/handles.h"
#include "platform/files/readwatch.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TForm1;
namespace detection {
class DetectionList;
}

namespace monitor {

// What the monitor needs of the windows.
class MonitorView {
public:
    MonitorView() = default;
    MonitorView(const MonitorView &) = delete;
    MonitorView &operator=(const MonitorView &) = delete;
    virtual ~MonitorView() = default;

    // The list a round fills.
    virtual detection::DetectionList &detections() = 0;
    // The rows the list shows and the one selected: a round that changes
    // neither wakes no poller.
    virtual QStringList shownRows() const = 0;
    virtual int selectedRow() const = 0;
    // Everything a round's outcome depends on besides the disk.
    virtual QByteArray roundInputs() const = 0;
    // Probes every place of a round into detections().
    virtual void probeRound() = 0;
    // The round timer and the lamp beside the switch.
    virtual void setWatching(bool on) = 0;
    virtual void showIndicator(int value) = 0;
    // What the protection level sets besides: the rounds' period and the
    // scan clock's pace, which it may halt, by where the clock stands.
    virtual void setRoundPeriod(int ms) = 0;
    virtual int scanPosition() const = 0;
    virtual void setScanPace(int ms) = 0;
    virtual void haltScan() = 0;
};

class Monitor : public QObject {
public:
    // Owned by parent; the view is the monitor's own.
    Monitor(std::unique_ptr<MonitorView> view, QObject *parent = nullptr);

    // One round: the list shows what this round found and nothing else. No
    // message, no log line, no count.
    void runRound();
    // The switch only ever turns the monitor on, and shows 94.
    void switchOn();
    // The tray menu's item: the monitor follows its mark, the indicator
    // stays.
    void follow(bool on);
    // The protection level's three positions (0 high, 2 "Выкл."); any other
    // value changes only what the scan clock's position decides. The level
    // never turns the monitor on or off.
    void applyLevel(int level);

private:
    std::unique_ptr<MonitorView> m_view;
    // What the last round found, and whether the disk still holds it.
    platform::ReadWatch m_watch;
    std::vector<std::pair<QString, platform::HostPath>> m_found;
};

// The monitor of a main window, made with it.
Monitor &of(TForm1 &form);
// Makes it, on the window's controls; the window owns it.
void attach(TForm1 &form);

} // namespace monitor
