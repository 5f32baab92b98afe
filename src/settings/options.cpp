#include "windows/optionswindow.h"

#include "platform/designer.h"
#include "platform/files.h"
#include "platform/imagelist.h"
#include "platform/services.h"
#include "platform/timers.h"
#include "platform/widgets/controls.h"
#include "settings/settings.h"
#include "settings/statefiles.h"
#include "windows/globals.h"
#include "windows/logwindow.h"
#include "windows/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QGroupBox>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

statefiles::MainWindowControls stateOf(TForm1 &f)
{
    return {*f.Viruses1, *f.JvXPBar1, *f.JvXPBar2, *f.ImageList1, *f.VProgress, *f.PageControl1, *f.Directory1};
}

statefiles::OptionsControls stateOf(TOptions &o)
{
    return {*o.JvPageControl1, *o.JvTrackBar1, *o.GroupBox3};
}

} // namespace

// The main window's creation and destruction steps: its folders, then its
// state files.

void TForm1::FormCreate(QObject *)
{
    // By exactly these names: what is written under "Logs" later finds
    // this folder, never one of the user's that differs in letter case.
    const platform::HostPath current = platform::currentFolderPath();
    platform::CreateOwnDir(current.child("Data"));
    platform::CreateOwnDir(current.child("Logs"));
    // What a run killed while putting a new file in place left behind.
    for (const QString &own :
         {QStringLiteral("Data"), QStringLiteral("Logs"), QStringLiteral("Viruses\\Ar1\\File1.vir")})
        platform::removeLeftoverTemporaries(own);
    for (const QString &own : {QStringLiteral("Data"), QStringLiteral("Data\\UserSet"), QStringLiteral("Interface"),
                               QStringLiteral("Cureds")})
        platform::removeLeftoverTemporaries(statefiles::inProgramFolder(own));
    statefiles::readMainWindow(stateOf(*this));
}

void TForm1::FormDestroy(QObject *)
{
    Detections().clear();
    statefiles::writeMainWindow(stateOf(*this));
}

void TOptions::FormCreate(QObject *)
{
    statefiles::readOptions(stateOf(*this));
}

void TOptions::FormDestroy(QObject *)
{
    statefiles::writeOptions(stateOf(*this));
}

// The page whose caption names the selected node comes up; a node that names
// no page leaves the page and the caption alone.
void TOptions::JvTreeView1Change(QTreeWidgetItem *node)
{
    if (!node)
        return;
    QCollator collator(platform::services().locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString text = node->text(0);
    platform::TabSheet *match = nullptr;
    for (int i = 0; i < JvPageControl1->pageCount(); ++i) {
        platform::TabSheet *page = JvPageControl1->page(i);
        if (collator.compare(page->caption(), text) == 0)
            match = page;
    }
    if (!match)
        return;
    JvPageControl1->setActivePage(match);
    JvTreeView1PageChanged(JvTreeView1, node, match);
}

void TOptions::JvTreeView1PageChanged(QObject *, QTreeWidgetItem *, platform::TabSheet *page)
{
    setWindowTitle(QStringLiteral("Настройки - ") + page->caption());
}

void TOptions::JvXPButton1Click(QObject *)
{
    close();
}

void TOptions::JvXPButton2Click(QObject *)
{
    close();
    // Selected by program, which counts as a click on it.
    RadioButton1->setChecked(true);
}

// The options act on the main window the moment they are clicked.

using Part = settings::SettingsView::Part;
using Lamp = settings::SettingsView::Lamp;

void TOptions::cbTFBarClick(QObject *)
{
    settings::of(*this).show(Part::SidePanel, cbTFBar->isChecked());
}

void TOptions::CheckBox1Click(QObject *)
{
    settings::of(*this).show(Part::StatusBar, CheckBox1->isChecked());
}

void TOptions::CheckBox2Click(QObject *)
{
    settings::of(*this).show(Part::ScanInformation, CheckBox2->isChecked());
}

void TOptions::CheckBox8Click(QObject *)
{
    settings::of(*this).show(Part::Clock, CheckBox8->isChecked());
}

void TOptions::CheckBox3Click(QObject *)
{
    settings::of(*this).light(Lamp::Drives, CheckBox3->isChecked());
}

void TOptions::CheckBox4Click(QObject *)
{
    settings::of(*this).light(Lamp::CriticalAreas, CheckBox4->isChecked());
}

void TOptions::CheckBox5Click(QObject *)
{
    settings::of(*this).light(Lamp::WindowsFolder, CheckBox5->isChecked());
}

void TOptions::CheckBox10Click(QObject *)
{
    settings::of(*this).light(Lamp::Desktop, CheckBox10->isChecked());
}

void TOptions::CheckBox6Click(QObject *)
{
    settings::of(*this).light(Lamp::RemovableMedia, CheckBox6->isChecked());
}

void TOptions::CheckBox7Click(QObject *)
{
    settings::of(*this).offerStop(CheckBox7->isChecked());
}

void TOptions::CheckBox12Click(QObject *)
{
    settings::of(*this).deepScan(CheckBox12->isChecked());
}

void TOptions::RadioButton5Click(QObject *)
{
    settings::of(*this).chooseProgress(Part::PlainProgress);
}

void TOptions::RadioButton6Click(QObject *)
{
    settings::of(*this).chooseProgress(Part::PercentProgress);
}

void TOptions::RadioButton7Click(QObject *)
{
    settings::of(*this).chooseProgress(Part::GradientProgress);
}

// The monitor's box; the light beside it is this window's own.
void TOptions::CheckBox11Click(QObject *)
{
    const bool on = CheckBox11->isChecked();
    settings::of(*this).switchMonitor(on);
    JvSimLight1->setLit(on);
}

void TOptions::CheckBox9Click(QObject *)
{
    settings::of(*this).keepLog(CheckBox9->isChecked());
}
