#pragma once
// The scan run and its clock, kept in a class of its own and made with the
// main window: the scan commands, and the clock that plays their progress. The probes are over before the first tick;
// what the user watches is a paced walk of the progress position from 0 to 100, with pollers that put stage texts up
// when the position has certain values. It sees the windows only through ClockView, so that the clock can be tried on a
// view of a test's own.

#include "windows/patterns.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;
class TForm1;
namespace detection {
class DetectionList;
}

namespace scanning {

// What the scan clock needs of the windows.
class ClockView {
public:
    enum Text { Status, Focus, StartedAt, ThreatName };
    enum Command { Play, Stop, Pause };
    enum Timer {
        Pace,       // the clock itself
        FocusTexts, // the whole-computer scan's focus texts
        FolderPace, // the folder scan's own pace
    };
    // The lamps a scan command lights.
    enum Lamp { FolderLamp, DriveLamp, DesktopLamp, RecentDocumentsLamp, StartUpLamp };
    enum Page { ComputerPage, DesktopPage };

    ClockView() = default;
    ClockView(const ClockView &) = delete;
    ClockView &operator=(const ClockView &) = delete;
    virtual ~ClockView() = default;

    // The progress position, and the two mirrors that show it as well.
    virtual int position() const = 0;
    virtual void setPosition(int position) = 0;
    virtual void mirror(int position) = 0;
    virtual void setPace(int ms) = 0;
    virtual void setRunning(Timer timer, bool on) = 0;

    virtual QString text(Text which) const = 0;
    virtual void setText(Text which, const QString &text) = 0;
    virtual void enable(Command command, bool on) = 0;
    // The scan-area lamps of the information group.
    virtual void darkenAreaLamps() = 0;
    virtual bool logButtonShown() const = 0;
    virtual void showLogButton(bool on) = 0;
    virtual void log(const QString &entry) = 0;

    virtual detection::DetectionList &detections() = 0;
    virtual int selectedRow() const = 0;
    virtual bool infoOffered() const = 0;
    virtual void offerInfo(bool on) = 0;
    // The folder page: its edit, and its scan button that follows it.
    virtual QString folderText() const = 0;
    virtual bool folderScanOffered() const = 0;
    virtual void offerFolderScan(bool on) = 0;
    // The window the completion's box belongs to.
    virtual QWidget *owner() = 0;

    // What the scan commands use besides.
    virtual void light(Lamp lamp) = 0;
    virtual void showPage(Page page) = 0;
    // Out of the notification area, as the tray's own item does.
    virtual void bringWindowBack() = 0;
    virtual QChar chosenDrive() const = 0;
    virtual bool nestedFolders() const = 0;
    // The probes into detections(): a set of rows, and one name in the
    // folder edit's folder or at the root of the chosen drive.
    virtual void probe(PatternSet rows) = 0;
    virtual void probeInFolder(const QString &name) = 0;
    virtual void probeOnDrive(const QString &name) = 0;
};

class ScanClock : public QObject {
public:
    // Owned by parent; the view is the clock's own.
    ScanClock(std::unique_ptr<ClockView> view, QObject *parent = nullptr);

    // The eight scan commands. Each does all of its real work at once: by
    // the time it returns the detection list is final, and the clock only
    // plays the progress back.
    void scanFolder();
    void scanComputer();
    void scanDrive();
    void scanWindows();
    void scanCriticalAreas();
    void scanDesktop();
    void scanRecentDocuments();
    void scanStartUp();
    // What every scan command does, whatever the area: the clock from 0,
    // the list emptied, the log's first line.
    void begin(const QString &logPrefix, bool playEnabled);
    // One step of the clock; at 100 the completion.
    void tick();
    void showFocusText();
    void refresh();
    void followFolder();
    void paceFolderScan();
    void pause();
    void play();
    void stop();

private:
    void complete();
    // Touches a label only when its text really changes.
    void showText(ClockView::Text which, const QString &text);

    std::unique_ptr<ClockView> m_view;
};

// The scan clock of a main window, made with it.
ScanClock &of(TForm1 &form);
// Makes it, on the window's controls; the window owns it.
void attach(TForm1 &form);

} // namespace scanning
