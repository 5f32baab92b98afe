// The eight scan commands. There is deliberately no check for a scan
// already running: a new command simply starts over from 0 and the earlier
// scan is left without a finish line.

#include "platform/files.h"
#include "scanning/scanclock.h"
#include "windows/mainwindow.h"

namespace {

const QString ComputerScanStarted = QStringLiteral("Сканирование компьютера начато в: ");

} // namespace

namespace scanning {

using View = ClockView;

// The folder given in the folder edit.
void ScanClock::scanFolder()
{
    m_view->light(View::FolderLamp);
    // Also from the tray menu: the user wants to watch the scan.
    m_view->bringWindowBack();
    m_view->showLogButton(false);
    m_view->setRunning(View::FolderPace, true);
    m_view->setPace(20);
    begin(ComputerScanStarted, false);
    m_view->setText(View::Status, QStringLiteral("Сканирование"));
    const platform::LookupScope scope;
    for (QStringView name : FolderNames)
        m_view->probeInFolder(name.toString());
}

// The whole computer.
void ScanClock::scanComputer()
{
    m_view->setRunning(View::FocusTexts, true);
    m_view->showPage(View::ComputerPage);
    begin(ComputerScanStarted, true);
    m_view->setText(View::Status, QStringLiteral("Сканирование дисков"));
    m_view->probe(ComputerPatterns);
}

// The drive chosen.
void ScanClock::scanDrive()
{
    m_view->light(View::DriveLamp);
    begin(ComputerScanStarted, true);
    const QChar letter = m_view->chosenDrive();
    m_view->setText(View::Status, QStringLiteral("Сканирование ") + (letter.isNull() ? QString() : QString(letter)));
    const platform::LookupScope scope;
    for (QStringView name : FolderNames)
        m_view->probeOnDrive(name.toString());
}

// Windows. The status keeps its text until the stage texts take over.
void ScanClock::scanWindows()
{
    begin(ComputerScanStarted, true);
    m_view->probe(WindowsPatterns);
}

// The critical areas. The status keeps its text here too.
void ScanClock::scanCriticalAreas()
{
    m_view->setPace(15);
    begin(ComputerScanStarted, true);
    m_view->probe(CriticalAreaPatterns);
}

// The desktop. "Искать во вложенных папках" only slows the show down.
void ScanClock::scanDesktop()
{
    const bool nested = m_view->nestedFolders();
    m_view->light(View::DesktopLamp);
    m_view->showPage(View::DesktopPage);
    m_view->setPace(nested ? 35 : 12);
    begin(QStringLiteral("Сканирование рабочего стола начато в: "), true);
    m_view->setText(View::Status, nested ? QStringLiteral("Сканирование рабочего стола (со всеми вложенными папками)")
                                         : QStringLiteral("Сканирование рабочего стола"));
    m_view->probe(DesktopPatterns);
}

// The recent documents; it lights the desktop page's lamp as well.
void ScanClock::scanRecentDocuments()
{
    m_view->light(View::DesktopLamp);
    m_view->light(View::RecentDocumentsLamp);
    m_view->setPace(12);
    begin(QStringLiteral("Сканирование недавних документов: "), true);
    m_view->setText(View::Status, QStringLiteral("Сканирование недавних документов"));
    m_view->probe(RecentDocumentsPatterns);
}

// Start-up: the same place as the desktop.
void ScanClock::scanStartUp()
{
    m_view->light(View::StartUpLamp);
    m_view->setPace(12);
    begin(QStringLiteral("Сканирование автозагрузки: "), true);
    m_view->setText(View::Status, QStringLiteral("Сканирование автозагрузки"));
    m_view->probe(DesktopPatterns);
}

} // namespace scanning

// --- The handlers of the main window

void TForm1::StartScanning1Click(QObject *)
{
    scanning::of(*this).scanFolder();
}

void TForm1::StartScan1Click(QObject *)
{
    scanning::of(*this).scanComputer();
}

void TForm1::BScan1Click(QObject *)
{
    scanning::of(*this).scanDrive();
}

void TForm1::JvXPBar1Items1Click(QObject *)
{
    scanning::of(*this).scanWindows();
}

void TForm1::JvXPBar1Items2Click(QObject *)
{
    scanning::of(*this).scanCriticalAreas();
}

void TForm1::JvXPButton1Click(QObject *)
{
    scanning::of(*this).scanDesktop();
}

void TForm1::JvXPButton2Click(QObject *)
{
    scanning::of(*this).scanRecentDocuments();
}

void TForm1::JvXPButton3Click(QObject *)
{
    scanning::of(*this).scanStartUp();
}
