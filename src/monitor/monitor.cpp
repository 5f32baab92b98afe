// The resident monitor: a timer that repeats the drive check while it is on,
// and the three controls that switch it. The controls do not follow one
// another: each shows only what its own handler last did.

#include "platform/services.h"
#include "platform/widgets/components.h"
#include "windows/patterns.h"
#include "windows/optionswindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QCheckBox>

// One round of the monitor: the list shows what this round found and
// nothing else. No message, no log line, no count.
void TForm1::DefenderScanTimer(QObject *)
{
    // Most ticks find what the one before found: then the refresh step has
    // nothing new to look at and need not wake for it.
    const QStringList before = Viruses1->items();
    const int selectedBefore = Viruses1->selectedIndex();
    Detections().clear();
    scanning::probeSet(*this, scanning::MonitorPatterns);
    if (Viruses1->items() != before || Viruses1->selectedIndex() != selectedBefore)
        platform::noteChange();
}

// The lever has already moved, but where it stands does not matter: the
// switch only ever turns the monitor on.
void TForm1::JvSwitch1Click(QObject *)
{
    DefenderScan->setEnabled(true);
    JvLED1->setActive(true);
    JvSimIndicator1->setValue(94);
}

// The item has flipped its own check mark; the monitor follows the mark.
// The level indicator is left as it is.
void TForm1::N22Click(QObject *)
{
    const bool on = N22->isChecked();
    DefenderScan->setEnabled(on);
    JvLED1->setActive(on);
}

void TOptions::CheckBox11Click(QObject *)
{
    const bool on = CheckBox11->isChecked();
    Form1->DefenderScan->setEnabled(on);
    Form1->JvLED1->setActive(on);
    // 99 whether the box was ticked or cleared.
    Form1->JvSimIndicator1->setValue(99);
    JvSimLight1->setLit(on);
}
