#pragma once
// The settings window "Настройки": a navigation tree on the left, a stack of
// pages with hidden tabs on the right, "OK" and "Отмена" below. Options act
// on the main window the moment they are clicked.

#include "windows/designeddialog.h"
#include "windows/navigationtree.h"

#include "ui_optionswindow.h"

namespace settings {
class Settings;
}

class TOptions : public DesignedDialog, public Ui::TOptions {
    Q_OBJECT
public:
    explicit TOptions(QWidget *parent = nullptr);
    ~TOptions() override;

    void FormCreate(QObject *Sender = nullptr);
    void FormDestroy(QObject *Sender = nullptr);

    // Navigation and buttons
    void JvTreeView1Change(QTreeWidgetItem *node);
    void JvTreeView1PageChanged(QObject *Sender, QTreeWidgetItem *node, platform::TabSheet *page);
    void JvXPButton1Click(QObject *Sender = nullptr);
    void JvXPButton2Click(QObject *Sender = nullptr);

    // View options and scan-area LEDs
    void cbTFBarClick(QObject *Sender = nullptr);
    void CheckBox1Click(QObject *Sender = nullptr);
    void CheckBox2Click(QObject *Sender = nullptr);
    void CheckBox8Click(QObject *Sender = nullptr);
    void CheckBox3Click(QObject *Sender = nullptr);
    void CheckBox4Click(QObject *Sender = nullptr);
    void CheckBox5Click(QObject *Sender = nullptr);
    void CheckBox10Click(QObject *Sender = nullptr);
    void CheckBox6Click(QObject *Sender = nullptr);

    // Scan clock options
    void CheckBox7Click(QObject *Sender = nullptr);
    void CheckBox12Click(QObject *Sender = nullptr);
    void RadioButton5Click(QObject *Sender = nullptr);
    void RadioButton6Click(QObject *Sender = nullptr);
    void RadioButton7Click(QObject *Sender = nullptr);

    // Scan log option
    void CheckBox9Click(QObject *Sender = nullptr);

    // The resident monitor and the protection level
    void CheckBox11Click(QObject *Sender = nullptr);
    void JvTrackBar1Change(QObject *Sender = nullptr);

    // Colour schemes of the main window
    void RadioButton1Click(QObject *Sender = nullptr);
    void RadioButton2Click(QObject *Sender = nullptr);
    void RadioButton3Click(QObject *Sender = nullptr);
    void RadioButton4Click(QObject *Sender = nullptr);

    // The controls, by their designer names, come from the form.

    // --- The settings subsystem's own state and logic, made with the window
    // by the application and owned by it; reached through settings::of.
    struct Rooms {
        settings::Settings *settings = nullptr;
    } rooms;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
