// The protection level: the track bar's three positions set the monitor's
// period, the scan clock's pace (and at "Выкл." stop it), the level
// indicator and which of the three level labels is green.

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
// applies the whole row again each time. The level never turns the monitor
// on or off.
void TOptions::JvTrackBar1Change(QObject *)
{
    namespace clr = platform::clr;
    TForm1 &f = *Form1;
    // Three separate tests, "Выкл." first.
    if (JvTrackBar1->value() == 2) {
        // A scan in progress halts where it is.
        f.Timer1->setEnabled(false);
        f.Timer1->setInterval(45);
        f.DefenderScan->setInterval(900000);
        paint(Label5, clr::Green);
        paint(Label3, clr::Blue);
        paint(Label4, clr::Blue);
        f.JvSimIndicator1->setValue(0);
    }
    if (JvTrackBar1->value() == 1) {
        f.Timer1->setInterval(42);
        f.DefenderScan->setInterval(10000);
        paint(Label4, clr::Green);
        paint(Label3, clr::Blue);
        paint(Label5, clr::Blue);
        f.JvSimIndicator1->setValue(35);
    }
    if (JvTrackBar1->value() == 0) {
        f.Timer1->setInterval(350);
        f.DefenderScan->setInterval(300);
        paint(Label3, clr::Green);
        paint(Label4, clr::Blue);
        paint(Label5, clr::Blue);
        f.JvSimIndicator1->setValue(56);
    }
    // Then two tests of where the scan clock stands, whatever the level.
    if (f.VProgress->position() == 25)
        f.Timer1->setInterval(550);
    if (f.VProgress->position() == 56)
        f.Timer1->setInterval(250);
}
