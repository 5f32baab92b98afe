// The resident monitor: a timer that repeats the drive check while it is on,
// and the three controls that switch it. The controls do not follow one
// another: each shows only what its own handler last did.

#include "platform/files.h"
#include "platform/files/readwatch.h"
#include "platform/services.h"
#include "windows/patterns.h"
#include "windows/optionswindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QCheckBox>

#include <utility>
#include <vector>

namespace {

// What the monitor's last round found, and whether the disk still holds
// it. Belongs to the window, so that each window starts afresh.
class MonitorRounds : public QObject {
public:
    using QObject::QObject;
    platform::ReadWatch watch;
    std::vector<std::pair<QString, platform::HostPath>> found;

    static MonitorRounds &of(TForm1 &form)
    {
        static const QString name = QStringLiteral("orvexMonitorRounds");
        auto *rounds = form.findChild<MonitorRounds *>(name, Qt::FindDirectChildrenOnly);
        if (!rounds) {
            rounds = new MonitorRounds(&form);
            rounds->setObjectName(name);
        }
        return *rounds;
    }
};

// Everything a round's outcome depends on besides the disk; the fixed rows
// never change.
QByteArray roundInputs(const TForm1 &form)
{
    QString text = platform::currentFolder() + QChar(0) + platform::services().driveMap;
    for (const scanning::PatternRow &row : scanning::MonitorPatterns)
        if (row.kind != scanning::PatternRow::Fixed)
            text += QChar(0) + scanning::patternText(form, row);
    return text.toUtf8();
}

} // namespace

// One round of the monitor: the list shows what this round found and
// nothing else. No message, no log line, no count.
void TForm1::DefenderScanTimer(QObject *)
{
    // Most ticks find what the one before found: then the refresh step has
    // nothing new to look at and need not wake for it.
    const QStringList before = Viruses1->items();
    const int selectedBefore = Viruses1->selectedIndex();
    Detections().clear();
    // While nothing the last round read can have changed, this round would
    // find the same, so it takes that without reading the disk again.
    MonitorRounds &rounds = MonitorRounds::of(*this);
    const QByteArray inputs = roundInputs(*this);
    if (rounds.watch.holds(inputs)) {
        for (const auto &[name, foundAt] : rounds.found)
            Detections().append(name, foundAt);
    } else {
        rounds.watch.run(inputs, [this] { scanning::probeSet(*this, scanning::MonitorPatterns); });
        rounds.found.clear();
        for (int i = 0; i < Detections().count(); ++i)
            rounds.found.emplace_back(Detections().names().at(i), Detections().foundAt(i));
    }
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
