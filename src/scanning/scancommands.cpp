// The eight scan commands. Each does all of its real work at once: by the
// time it returns the detection list is final, and the scan clock only plays
// the progress back.

#include "platform/files.h"
#include "scanning/scanclock.h"
#include "windows/patterns.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QCheckBox>
#include <QLabel>

namespace {

const QString ComputerScanStarted = QStringLiteral("Сканирование компьютера начато в: ");

} // namespace

// The folder given in Directory1.
void TForm1::StartScanning1Click(QObject *)
{
    JvLED2->setActive(true);
    // Also from the tray menu: the user wants to watch the scan.
    ShowApplication();
    LogButton->hide();
    ScanFolderTimer->setEnabled(true);
    Timer1->setInterval(20);
    scanning::of(*this).begin(ComputerScanStarted, false);
    Status1->setText(QStringLiteral("Сканирование"));
    const platform::LookupScope scope;
    for (QStringView name : scanning::FolderNames)
        ProbePattern(FolderPattern(name.toString()));
}

// The whole computer.
void TForm1::StartScan1Click(QObject *)
{
    TimerC->setEnabled(true);
    PageControl1->setActivePage(TabSheet2);
    scanning::of(*this).begin(ComputerScanStarted, true);
    Status1->setText(QStringLiteral("Сканирование дисков"));
    scanning::probeSet(*this, scanning::ComputerPatterns);
}

// The drive chosen in SelDrive.
void TForm1::BScan1Click(QObject *)
{
    JvLED3->setActive(true);
    scanning::of(*this).begin(ComputerScanStarted, true);
    const QChar letter = SelDrive->drive();
    Status1->setText(QStringLiteral("Сканирование ") + (letter.isNull() ? QString() : QString(letter)));
    const platform::LookupScope scope;
    for (QStringView name : scanning::FolderNames)
        ProbePattern(DrivePattern(name.toString()));
}

// Windows. Status1 keeps its text until the stage texts take over.
void TForm1::JvXPBar1Items1Click(QObject *)
{
    scanning::of(*this).begin(ComputerScanStarted, true);
    scanning::probeSet(*this, scanning::WindowsPatterns);
}

// The critical areas. Status1 keeps its text here too.
void TForm1::JvXPBar1Items2Click(QObject *)
{
    Timer1->setInterval(15);
    scanning::of(*this).begin(ComputerScanStarted, true);
    scanning::probeSet(*this, scanning::CriticalAreaPatterns);
}

// The desktop. "Искать во вложенных папках" only slows the show down.
void TForm1::JvXPButton1Click(QObject *)
{
    const bool nested = CheckBox1->isChecked();
    JvLED4->setActive(true);
    PageControl1->setActivePage(TabSheet3);
    Timer1->setInterval(nested ? 35 : 12);
    scanning::of(*this).begin(QStringLiteral("Сканирование рабочего стола начато в: "), true);
    Status1->setText(nested ? QStringLiteral("Сканирование рабочего стола (со всеми вложенными папками)")
                            : QStringLiteral("Сканирование рабочего стола"));
    scanning::probeSet(*this, scanning::DesktopPatterns);
}

// The recent documents; it lights the desktop page's LED as well.
void TForm1::JvXPButton2Click(QObject *)
{
    JvLED4->setActive(true);
    JvLED5->setActive(true);
    Timer1->setInterval(12);
    scanning::of(*this).begin(QStringLiteral("Сканирование недавних документов: "), true);
    Status1->setText(QStringLiteral("Сканирование недавних документов"));
    scanning::probeSet(*this, scanning::RecentDocumentsPatterns);
}

// Start-up: the same place as the desktop.
void TForm1::JvXPButton3Click(QObject *)
{
    JvLED6->setActive(true);
    Timer1->setInterval(12);
    scanning::of(*this).begin(QStringLiteral("Сканирование автозагрузки: "), true);
    Status1->setText(QStringLiteral("Сканирование автозагрузки"));
    scanning::probeSet(*this, scanning::DesktopPatterns);
}
