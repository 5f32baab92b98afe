// Where every command meets its handler: the controls, menu items and
// timers of the four windows bound to the handlers of the subsystems.

#include "platform/services.h"
#include "platform/timers.h"
#include "windows/aboutwindow.h"
#include "windows/logwindow.h"
#include "windows/mainwindow.h"
#include "windows/optionswindow.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>

#include <tuple>

using namespace platform;

// Ties signals and timer ticks to TForm1's handlers through three small adapters, so that the list
// below reads as pairs of control and handler. It dereferences the members as it goes, so the
// controls and timers must exist before it runs.
void TForm1::wireCommands()
{
    // Builds the slot itself. Sender and handler are fixed here, at wiring time, and the slot
    // takes no arguments, so the checked flag that clicked and triggered carry is dropped; a
    // handler that needs the mark has to ask its sender for it.
    auto on = [this](QObject *sender, void (TForm1::*handler)(QObject *)) {
        return [this, sender, handler] { runHandler(this, [&] { (this->*handler)(sender); }); };
    };
    auto menu = [&](QAction *a, void (TForm1::*handler)(QObject *)) {
        connect(a, &QAction::triggered, this, on(a, handler));
    };
    auto button = [&](QAbstractButton *b, void (TForm1::*handler)(QObject *)) {
        connect(b, &QAbstractButton::clicked, this, on(b, handler));
    };
    // A timer's handler gets a null sender, so it must not look at its argument.
    auto timer = [&](TTimer *t, void (TForm1::*handler)(QObject *)) { t->setOnTimer(on(nullptr, handler)); };

    // Scan commands
    button(myComp1, &TForm1::StartScan1Click);
    // Several controls may share one handler. This menu item and the panel button myComp1 both
    // reach StartScan1Click and differ just in the sender it receives.
    menu(ScanDisc, &TForm1::StartScan1Click);
    menu(StartScanning1, &TForm1::StartScanning1Click);
    menu(ToolButton3, &TForm1::StartScanning1Click);
    button(BScan2, &TForm1::StartScanning1Click);
    menu(N25, &TForm1::StartScanning1Click);
    button(Wind1, &TForm1::JvXPBar1Items1Click);
    button(CryticZones, &TForm1::JvXPBar1Items2Click);
    button(BScan1, &TForm1::BScan1Click);
    button(JvXPButton1, &TForm1::JvXPButton1Click);
    button(JvXPButton2, &TForm1::JvXPButton2Click);
    button(JvXPButton3, &TForm1::JvXPButton3Click);

    // The scan clock
    menu(PauseScan, &TForm1::PauseScanClick);
    menu(ToolButton6, &TForm1::PauseScanClick);
    menu(PlayScan, &TForm1::PlayScanClick);
    menu(ToolButton5, &TForm1::PlayScanClick);
    menu(StopScan, &TForm1::StopScanClick);
    menu(ToolButton7, &TForm1::StopScanClick);
    timer(Timer1.get(), &TForm1::Timer1Timer);
    timer(TimerC.get(), &TForm1::TimerCTimer);
    timer(OTP.get(), &TForm1::OTPTimer);
    timer(ScanFolderTimer.get(), &TForm1::ScanFolderTimerTimer);

    // The resident monitor
    DefenderScan->setOnTimer(on(nullptr, &TForm1::DefenderScanTimer));
    button(JvSwitch1, &TForm1::JvSwitch1Click);
    menu(N22, &TForm1::N22Click);

    // Reports and windows
    menu(ShowLog1, &TForm1::ShowLog1Click);
    menu(ToolButton10, &TForm1::ShowLog1Click);
    button(LogButton, &TForm1::ShowLog1Click);
    menu(SaveLogScan, &TForm1::SaveLogScanClick);
    menu(Settings1, &TForm1::Settings1Click);
    menu(ToolButton9, &TForm1::Settings1Click);
    menu(About1, &TForm1::About1Click);

    // Treatment of detections
    for (auto [item, entry, popup, handler] :
         {std::tuple{DelV, N11, N3, &TForm1::JvXPBar2Items2Click}, std::tuple{RenameV, N13, N7, &TForm1::JvXPBar2Items1Click},
          std::tuple{MoveV, N12, N6, &TForm1::JvXPBar2Items0Click},
          std::tuple{HealthFile1, N16, N15, &TForm1::JvXPBar2Items4Click}}) {
        // Each tuple gives one treatment its three ways in: a panel button, a main menu entry and
        // a popup entry. The first one sends DelV, N11 and N3 to JvXPBar2Items2Click, so a new
        // treatment needs one more tuple and no further calls.
        button(item, handler);
        menu(entry, handler);
        menu(popup, handler);
    }
    button(InfoVir, &TForm1::InfoVirusClick);
    menu(InfoVirus, &TForm1::InfoVirusClick);
    connect(Viruses1, &PlayListBox::rowPicked, this, on(Viruses1, &TForm1::Viruses1Click));

    // The shell
    menu(Tray1, &TForm1::Tray1Click);
    menu(ToolButton11, &TForm1::Tray1Click);
    menu(N17, &TForm1::N17Click);
    menu(Extens1, &TForm1::Extens1Click);
    menu(NameDrive1, &TForm1::NameDrive1Click);
    menu(StBar1, &TForm1::StBar1Click);
    menu(Browse1, &TForm1::BBrowseClick);
    menu(ToolButton1, &TForm1::BBrowseClick);
    menu(ScanFolders, &TForm1::ScanFoldersClick);
    menu(ScanDesktop, &TForm1::ScanDesktopClick);
    menu(Exit1, &TForm1::Exit1Click);
    menu(N21, &TForm1::Exit1Click);
}

// Unlike buttons and menu items, most controls here report changes of state, so their handlers can
// also run when code alters a control after this wiring.
void TOptions::wireOptions()
{
    // The signal does not say what was selected, so the slot looks it up. With an empty selection
    // value(0) yields null, and the handler is called with that null.
    connect(JvTreeView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem *selected = JvTreeView1->selectedItems().value(0);
        platform::runHandler(this, [this, selected] { JvTreeView1Change(selected); });
    });
    connect(JvXPButton1, &QAbstractButton::clicked, this,
            [this] { platform::runHandler(this, [this] { JvXPButton1Click(JvXPButton1); }); });
    connect(JvXPButton2, &QAbstractButton::clicked, this,
            [this] { platform::runHandler(this, [this] { JvXPButton2Click(JvXPButton2); }); });
    // A box's handler runs whenever its tick changes, whoever changes it.
    const auto onTick = [this](QCheckBox *box, void (TOptions::*handler)(QObject *)) {
        // Qt emits toggled just when the state really changes: setChecked(true) on a box already
        // ticked runs no handler.
        connect(box, &QAbstractButton::toggled, this,
                [this, box, handler] { platform::runHandler(this, [this, box, handler] { (this->*handler)(box); }); });
    };
    // A radio button's handler runs when it becomes the selected one.
    const auto onSelect = [this](QRadioButton *button, void (TOptions::*handler)(QObject *)) {
        // A switch within a group emits toggled twice, once for the button losing the mark and
        // once for the one gaining it. Going from RadioButton1 to RadioButton2 in one group gives
        // false for the first and true for the second, and the test lets just RadioButton2Click
        // run.
        connect(button, &QAbstractButton::toggled, this, [this, button, handler](bool selected) {
            if (selected)
                platform::runHandler(this, [this, button, handler] { (this->*handler)(button); });
        });
    };

    onTick(cbTFBar, &TOptions::cbTFBarClick);
    onTick(CheckBox1, &TOptions::CheckBox1Click);
    onTick(CheckBox2, &TOptions::CheckBox2Click);
    onTick(CheckBox8, &TOptions::CheckBox8Click);
    onTick(CheckBox3, &TOptions::CheckBox3Click);
    onTick(CheckBox4, &TOptions::CheckBox4Click);
    onTick(CheckBox5, &TOptions::CheckBox5Click);
    onTick(CheckBox10, &TOptions::CheckBox10Click);
    onTick(CheckBox6, &TOptions::CheckBox6Click);
    onTick(CheckBox7, &TOptions::CheckBox7Click);
    onTick(CheckBox12, &TOptions::CheckBox12Click);
    onTick(CheckBox9, &TOptions::CheckBox9Click);
    onSelect(RadioButton5, &TOptions::RadioButton5Click);
    onSelect(RadioButton6, &TOptions::RadioButton6Click);
    onSelect(RadioButton7, &TOptions::RadioButton7Click);
    onTick(CheckBox11, &TOptions::CheckBox11Click);
    // The track bar goes through a platform helper instead of a direct connect; its handler still
    // gets the bar as sender and still runs inside runHandler.
    platform::onTrackBarChange(JvTrackBar1, this,
                               [this] { platform::runHandler(this, [this] { JvTrackBar1Change(JvTrackBar1); }); });
    onSelect(RadioButton1, &TOptions::RadioButton1Click);
    onSelect(RadioButton2, &TOptions::RadioButton2Click);
    onSelect(RadioButton3, &TOptions::RadioButton3Click);
    onSelect(RadioButton4, &TOptions::RadioButton4Click);
}

void TLogF::wireCommands()
{
    // The window is the context object, so Qt drops the connection when either the button or the
    // window is destroyed.
    connect(JvXPButton1, &QAbstractButton::clicked, this,
            [this] { platform::runHandler(this, [this] { JvXPButton1Click(JvXPButton1); }); });
}

void TAboutProg::wireCommands()
{
    connect(JvXPButton1, &QAbstractButton::clicked, this,
            [this] { runHandler(this, [this] { JvXPButton1Click(JvXPButton1); }); });
}
