// The scan clock. The probes are over before the first tick; what the user
// watches is a paced walk of the progress position from 0 to 100, with
// pollers that put stage texts up when the position has certain values.
// Every position-dependent action compares for equality, so a poller that
// misses a position between two of its runs simply says nothing for it.

#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/timestamps.h"
#include "platform/widgets/indicators.h"
#include "windows/logwindow.h"
#include "windows/patterns.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QLabel>

namespace {

// The refresh step runs a hundred times a second for the whole run: touch a
// label only when its text really changes, so an idle window never repaints.
void setLabelText(QLabel *label, QStringView text)
{
    if (label->text() != text)
        label->setText(text.toString());
}

void completeScan(TForm1 &f)
{
    // The program is ending: no finish texts, no log lines, no box.
    if (EndOfRunBegun) {
        f.Timer1->setEnabled(false);
        return;
    }
    f.Timer1->setEnabled(false);
    f.TimerC->setEnabled(false);
    // The two mirrors keep showing 100 until the next tick.
    f.VProgress->setPosition(0);
    // The LEDs freeze lit or dark, as they last were.
    for (platform::Led *led : {f.JvLED2, f.JvLED3, f.JvLED4, f.JvLED5, f.JvLED6})
        led->setActive(false);
    f.Status1->setText(QStringLiteral("Сканирование завершено"));
    f.SF->setText(QStringLiteral("Сканирование дисков завершено"));
    f.TimeScan->setText(QStringLiteral("Сканирование завершено в: ") + platform::timeStampText());

    LogF->Log().append(QStringLiteral("Обнаруженные вирусы: "));
    QString found;
    for (const QString &name : f.Detections().names())
        found += name + QStringLiteral("\r\n");
    LogF->Log().append(found);

    f.LogButton->show();
    f.Timer1->setInterval(42);
    f.PlayScan->setEnabled(false);
    f.StopScan->setEnabled(false);
    f.PauseScan->setEnabled(false);
    LogF->Log().append(QStringLiteral("Сканирование компьютера завершено в: ") + platform::timeStampText());

    // The box is modal, but the timers keep ticking while it is open.
    if (f.Detections().count() == 0)
        platform::dialogs().showMessage(&f, QStringLiteral("Вирусов не обнаружено!"));
}

} // namespace

void TForm1::Timer1Timer(QObject *)
{
    VProgress->setPosition(VProgress->position() + 1);
    const int position = VProgress->position();
    Gauge1->setPosition(position);
    SpecialProgress1->setPosition(position);
    if (position == 15)
        Timer1->setInterval(100);
    if (position == 35)
        Timer1->setInterval(42);
    if (position == 100)
        completeScan(*this);
}

// Scan-focus texts; only the whole-computer scan starts this poller, and only
// the completion step stops it, so it outlives a stopped scan.
void TForm1::TimerCTimer(QObject *)
{
    switch (VProgress->position()) {
    case 1:
        setLabelText(SF, QStringLiteral("Подготовка к сканированию..."));
        break;
    case 10:
        setLabelText(SF, QStringLiteral("Диск C"));
        break;
    case 43:
        setLabelText(SF, QStringLiteral("Диск D"));
        break;
    case 89:
        setLabelText(SF, QStringLiteral("Windows\\System32"));
        break;
    default:
        break;
    }
}

// The refresh step's rule for the folder page's button, run also the moment
// the folder text changes: keys that arrive together (a path typed fast or
// pasted, then Tab) are all taken before the next refresh, and the Tab would
// pass over a button still disabled.
void TForm1::Directory1Change(QObject *)
{
    const bool noFolder = Directory1->text().isEmpty();
    if (BScan2->isEnabled() == noFolder)
        BScan2->setEnabled(!noFolder);
}

// The refresh step: runs from start to exit, scan or no scan.
void TForm1::OTPTimer(QObject *)
{
    const bool anyDetection = Detections().count() > 0;
    if (InfoVirus->isEnabled() != anyDetection)
        InfoVirus->setEnabled(anyDetection);

    Directory1Change(this);
    const bool noFolder = Directory1->text().isEmpty();

    // Threat name and stage texts only while the folder edit is empty; once
    // a folder is typed, VirusName keeps what it shows (it is never cleared).
    if (!noFolder)
        return;

    // The list keeps its one selected row at hand; no pass over the rows.
    const int selected = Viruses1->selectedIndex();
    if (selected >= 0 && selected < Detections().count()) {
        // A name the threat table knows gets its own threat name; any other
        // selected detection is called by the family name.
        const QStringView threat = scanning::threatNameOf(Detections().names().at(selected));
        setLabelText(VirusName, threat.isEmpty() ? QStringView(u"Win32.Perlovga") : threat);
    }

    switch (VProgress->position()) {
    case 1:
        setLabelText(Status1, QStringLiteral("Подготовка к сканированию"));
        if (!LogButton->isHidden())
            LogButton->hide();
        break;
    case 2:
        setLabelText(Status1, QStringLiteral("Сканирование"));
        break;
    case 79:
        setLabelText(Status1, QStringLiteral("Обработка..."));
        break;
    case 85:
        setLabelText(Status1, QStringLiteral("Сканирование: Локальные диски"));
        break;
    case 95:
        setLabelText(Status1, QStringLiteral("Завершение сканирования"));
        break;
    case 98:
        setLabelText(Status1, QStringLiteral("Создание отчета"));
        break;
    default:
        break;
    }
}

// The folder scan's own pace: slow through 66..80, fast after. Like TimerC
// it keeps running after a stop, until it has seen 80.
void TForm1::ScanFolderTimerTimer(QObject *)
{
    const int position = VProgress->position();
    if (position == 65)
        Timer1->setInterval(300);
    if (position == 80) {
        Timer1->setInterval(15);
        ScanFolderTimer->setEnabled(false);
    }
}

void TForm1::PauseScanClick(QObject *)
{
    Timer1->setEnabled(false);
    Status1->setText(QStringLiteral("Сканирование приостановлено"));
    PauseScan->setEnabled(false);
    StopScan->setEnabled(true);
    PlayScan->setEnabled(true);
}

// Also after a stop or a completion: the clock then runs from 0 again and
// the completion step repeats for the detections as they are.
void TForm1::PlayScanClick(QObject *)
{
    Timer1->setEnabled(true);
    Status1->setText(QStringLiteral("Сканирование..."));
    PlayScan->setEnabled(false);
    StopScan->setEnabled(true);
    PauseScan->setEnabled(true);
}

// A stop only halts the clock: LEDs, pollers, texts, mirrors, detections and
// the log stay as they are.
void TForm1::StopScanClick(QObject *)
{
    Timer1->setEnabled(false);
    VProgress->setPosition(0);
    Status1->setText(QStringLiteral("Сканирование отменено пользователем"));
    StopScan->setEnabled(false);
    PlayScan->setEnabled(false);
    PauseScan->setEnabled(false);
}
