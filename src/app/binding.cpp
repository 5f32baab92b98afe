// Where every command meets its handler: each control, menu item and timer
// of the four windows bound to its handler in one place, the one way
// (platform::bind), right after its window is made and before its creation
// step runs. Handlers keep their form names; where a name does not say
// what the handler does, the line says it.

#include "app/binding.h"

#include "platform/handlerbinding.h"
#include "windows/aboutwindow.h"
#include "windows/logwindow.h"
#include "windows/mainwindow.h"
#include "windows/optionswindow.h"

#include <tuple>

using platform::bind;

void bindHandlers(TForm1 *f)
{
    // Scan commands
    bind(f, f->myComp1, &TForm1::StartScan1Click);
    bind(f, f->ScanDisc, &TForm1::StartScan1Click);
    bind(f, f->StartScanning1, &TForm1::StartScanning1Click);
    bind(f, f->ToolButton3, &TForm1::StartScanning1Click);
    bind(f, f->BScan2, &TForm1::StartScanning1Click);
    bind(f, f->N25, &TForm1::StartScanning1Click);
    bind(f, f->Wind1, &TForm1::JvXPBar1Items1Click);       // the Windows folder
    bind(f, f->CryticZones, &TForm1::JvXPBar1Items2Click); // the critical areas
    bind(f, f->BScan1, &TForm1::BScan1Click);              // the drive chosen
    bind(f, f->JvXPButton1, &TForm1::JvXPButton1Click);    // the desktop
    bind(f, f->JvXPButton2, &TForm1::JvXPButton2Click);    // the recent documents
    bind(f, f->JvXPButton3, &TForm1::JvXPButton3Click);    // the start-up folder

    // The scan clock
    bind(f, f->PauseScan, &TForm1::PauseScanClick);
    bind(f, f->ToolButton6, &TForm1::PauseScanClick);
    bind(f, f->PlayScan, &TForm1::PlayScanClick);
    bind(f, f->ToolButton5, &TForm1::PlayScanClick);
    bind(f, f->StopScan, &TForm1::StopScanClick);
    bind(f, f->ToolButton7, &TForm1::StopScanClick);
    bind(f, f->Timer1.get(), &TForm1::Timer1Timer);
    bind(f, f->TimerC.get(), &TForm1::TimerCTimer);
    bind(f, f->OTP.get(), &TForm1::OTPTimer);
    bind(f, f->ScanFolderTimer.get(), &TForm1::ScanFolderTimerTimer);
    bind(f, f->Directory1, &TForm1::Directory1Change); // the folder page's button follows the text

    // The resident monitor
    bind(f, f->DefenderScan.get(), &TForm1::DefenderScanTimer);
    bind(f, f->JvSwitch1, &TForm1::JvSwitch1Click);
    bind(f, f->N22, &TForm1::N22Click); // the tray menu's on and off item

    // Reports and windows
    bind(f, f->ShowLog1, &TForm1::ShowLog1Click);
    bind(f, f->ToolButton10, &TForm1::ShowLog1Click);
    bind(f, f->LogButton, &TForm1::ShowLog1Click);
    bind(f, f->SaveLogScan, &TForm1::SaveLogScanClick);
    bind(f, f->Settings1, &TForm1::Settings1Click);
    bind(f, f->ToolButton9, &TForm1::Settings1Click);
    bind(f, f->About1, &TForm1::About1Click);

    // Treatment of detections
    for (auto [item, entry, popup, handler] :
         {std::tuple{f->DelV, f->N11, f->N3, &TForm1::JvXPBar2Items2Click},            // delete
          std::tuple{f->RenameV, f->N13, f->N7, &TForm1::JvXPBar2Items1Click},         // rename
          std::tuple{f->MoveV, f->N12, f->N6, &TForm1::JvXPBar2Items0Click},           // quarantine
          std::tuple{f->HealthFile1, f->N16, f->N15, &TForm1::JvXPBar2Items4Click}}) { // cure
        bind(f, item, handler);
        bind(f, entry, handler);
        bind(f, popup, handler);
    }
    bind(f, f->InfoVir, &TForm1::InfoVirusClick);
    bind(f, f->InfoVirus, &TForm1::InfoVirusClick);
    bind(f, f->Viruses1, &TForm1::Viruses1Click); // a row picked: the warning

    // The shell
    bind(f, f->Tray1, &TForm1::Tray1Click); // into the tray
    bind(f, f->ToolButton11, &TForm1::Tray1Click);
    bind(f, f->N17, &TForm1::N17Click);               // out of the tray
    bind(f, f->Extens1, &TForm1::Extens1Click);       // the list's extensions
    bind(f, f->NameDrive1, &TForm1::NameDrive1Click); // the list's drive part
    bind(f, f->StBar1, &TForm1::StBar1Click);         // the status bar
    bind(f, f->Browse1, &TForm1::BBrowseClick);       // the folder dialog
    bind(f, f->ToolButton1, &TForm1::BBrowseClick);
    bind(f, f->ScanFolders, &TForm1::ScanFoldersClick);
    bind(f, f->ScanDesktop, &TForm1::ScanDesktopClick);
    bind(f, f->Exit1, &TForm1::Exit1Click);
    bind(f, f->N21, &TForm1::Exit1Click);
}

void bindHandlers(TOptions *o)
{
    bind(o, o->JvTreeView1, &TOptions::JvTreeView1Change);  // a page picked in the tree
    bind(o, o->JvXPButton1, &TOptions::JvXPButton1Click);   // OK
    bind(o, o->JvXPButton2, &TOptions::JvXPButton2Click);   // Отмена
    bind(o, o->cbTFBar, &TOptions::cbTFBarClick);           // shows: the side panel
    bind(o, o->CheckBox1, &TOptions::CheckBox1Click);       // the status bar
    bind(o, o->CheckBox2, &TOptions::CheckBox2Click);       // the scan information
    bind(o, o->CheckBox8, &TOptions::CheckBox8Click);       // the clock
    bind(o, o->CheckBox3, &TOptions::CheckBox3Click);       // lamps: the drives
    bind(o, o->CheckBox4, &TOptions::CheckBox4Click);       // the critical areas
    bind(o, o->CheckBox5, &TOptions::CheckBox5Click);       // the Windows folder
    bind(o, o->CheckBox10, &TOptions::CheckBox10Click);     // the desktop
    bind(o, o->CheckBox6, &TOptions::CheckBox6Click);       // removable media
    bind(o, o->CheckBox7, &TOptions::CheckBox7Click);       // "Стоп" offered
    bind(o, o->CheckBox12, &TOptions::CheckBox12Click);     // the deep scan
    bind(o, o->CheckBox9, &TOptions::CheckBox9Click);       // the scan log kept
    bind(o, o->RadioButton5, &TOptions::RadioButton5Click); // progress: the plain bar
    bind(o, o->RadioButton6, &TOptions::RadioButton6Click); // with a percentage
    bind(o, o->RadioButton7, &TOptions::RadioButton7Click); // with a gradient
    bind(o, o->CheckBox11, &TOptions::CheckBox11Click);     // the monitor
    bind(o, o->JvTrackBar1, &TOptions::JvTrackBar1Change);  // the protection level
    bind(o, o->RadioButton1, &TOptions::RadioButton1Click); // schemes: standard
    bind(o, o->RadioButton2, &TOptions::RadioButton2Click); // red
    bind(o, o->RadioButton3, &TOptions::RadioButton3Click); // green
    bind(o, o->RadioButton4, &TOptions::RadioButton4Click); // grey
}

void bindHandlers(TAboutProg *a)
{
    bind(a, a->JvXPButton1, &TAboutProg::JvXPButton1Click);
}

// The constructor runs no creation step for this window; it only sets the logs folder after this
// call.
void bindHandlers(TLogF *l)
{
    bind(l, l->JvXPButton1, &TLogF::JvXPButton1Click);
}
