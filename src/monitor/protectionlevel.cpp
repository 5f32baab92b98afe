// The protection level: the track bar's three positions set the monitor's
// period, the scan clock's pace (and at "Выкл." stop it), the level
// indicator and which of the three level labels is green.

#include "monitor/monitor.h"

#include "platform/designer.h"
#include "windows/optionswindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QLabel>
#include <QSlider>

namespace {

void paint(QLabel *label, platform::TColor colour)
{
    platform::setColour(label, QPalette::WindowText, colour);
}

} // namespace

// Runs on every change the track bar reports, also at the same position, and
// applies the whole row again each time: this window's labels here, the
// rest in the monitor.
void TOptions::JvTrackBar1Change(QObject *)
{
    namespace clr = platform::clr;
    const int level = JvTrackBar1->value();
    // Which of the three labels is green; none for any other value.
    if (level == 2) {
        paint(Label5, clr::Green);
        paint(Label3, clr::Blue);
        paint(Label4, clr::Blue);
    }
    if (level == 1) {
        paint(Label4, clr::Green);
        paint(Label3, clr::Blue);
        paint(Label5, clr::Blue);
    }
    if (level == 0) {
        paint(Label3, clr::Green);
        paint(Label4, clr::Blue);
        paint(Label5, clr::Blue);
    }
    monitor::of(*Form1).applyLevel(level);
}
