#include "windows/optionswindow.h"

#include "platform/designer.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/timers.h"
#include "platform/widgets/controls.h"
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
    const QString program = platform::programFolder();
    for (const QString &own :
         {QStringLiteral("Data"), QStringLiteral("Logs"), QStringLiteral("Viruses\\Ar1\\File1.vir"),
          program + QStringLiteral("Data"), program + QStringLiteral("Data\\UserSet"),
          program + QStringLiteral("Interface"), program + QStringLiteral("Cureds")})
        platform::removeLeftoverTemporaries(own);
    statefiles::readMainWindow(*this);
}

void TForm1::FormDestroy(QObject *)
{
    Detections().clear();
    statefiles::writeMainWindow(*this);
}

void TOptions::FormCreate(QObject *)
{
    statefiles::readOptions(*this);
}

void TOptions::FormDestroy(QObject *)
{
    statefiles::writeOptions(*this);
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

// Visibility below is the control's own flag: a control inside a hidden
// group keeps its setting and appears with the group.
void TOptions::cbTFBarClick(QObject *)
{
    Form1->JvNavPanelHeader1->setVisible(cbTFBar->isChecked());
}

void TOptions::CheckBox1Click(QObject *)
{
    Form1->StatusBar1->setVisible(CheckBox1->isChecked());
}

void TOptions::CheckBox2Click(QObject *)
{
    Form1->GroupBox1->setVisible(CheckBox2->isChecked());
}

void TOptions::CheckBox8Click(QObject *)
{
    Form1->JvClock1->setVisible(CheckBox8->isChecked());
}

void TOptions::CheckBox3Click(QObject *)
{
    Form1->JvLED7->setActive(CheckBox3->isChecked());
}

void TOptions::CheckBox4Click(QObject *)
{
    Form1->JvLED8->setActive(CheckBox4->isChecked());
}

void TOptions::CheckBox5Click(QObject *)
{
    Form1->JvLED9->setActive(CheckBox5->isChecked());
}

void TOptions::CheckBox10Click(QObject *)
{
    Form1->JvLED10->setActive(CheckBox10->isChecked());
}

void TOptions::CheckBox6Click(QObject *)
{
    Form1->JvLED11->setActive(CheckBox6->isChecked());
}

// Only the click sets it: the scan commands, pause and resume offer "Стоп"
// again whatever the box says.
void TOptions::CheckBox7Click(QObject *)
{
    Form1->StopScan->setEnabled(CheckBox7->isChecked());
}

void TOptions::CheckBox12Click(QObject *)
{
    Form1->Timer1->setInterval(CheckBox12->isChecked() ? 4600 : 42);
}

void TOptions::RadioButton5Click(QObject *)
{
    Form1->VProgress->show();
    Form1->Gauge1->hide();
    Form1->SpecialProgress1->hide();
}

void TOptions::RadioButton6Click(QObject *)
{
    Form1->Gauge1->show();
    Form1->VProgress->hide();
    Form1->SpecialProgress1->hide();
}

void TOptions::RadioButton7Click(QObject *)
{
    Form1->SpecialProgress1->show();
    Form1->VProgress->hide();
    Form1->Gauge1->hide();
}

// The monitor's box in the settings: 99 whether it was ticked or cleared.
void TOptions::CheckBox11Click(QObject *)
{
    const bool on = CheckBox11->isChecked();
    Form1->DefenderScan->setEnabled(on);
    Form1->JvLED1->setActive(on);
    Form1->JvSimIndicator1->setValue(99);
    JvSimLight1->setLit(on);
}

// Ticking the box again brings nothing back; only clearing it acts.
void TOptions::CheckBox9Click(QObject *)
{
    if (!CheckBox9->isChecked())
        LogF->Log().clear();
}
