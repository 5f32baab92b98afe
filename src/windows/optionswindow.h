#pragma once
// The settings window "Настройки": a navigation tree on the left, a stack of
// pages with hidden tabs on the right, "OK" and "Отмена" below. Options act
// on the main window the moment they are clicked.

#include "platform/widgets/components.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class TOptions : public QDialog {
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

    // --- Controls (designer names)
    QTreeWidget *JvTreeView1 = nullptr;
    platform::PageControl *JvPageControl1 = nullptr;
    platform::TabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet4 = nullptr, *TabSheet5 = nullptr,
                       *TabSheet6 = nullptr;
    QWidget *Panel1 = nullptr;
    platform::XPButton *JvXPButton1 = nullptr, *JvXPButton2 = nullptr;

    // "Главные"
    QGroupBox *GroupBox5 = nullptr, *GroupBox6 = nullptr;
    QCheckBox *CheckBox7 = nullptr, *CheckBox9 = nullptr, *CheckBox14 = nullptr;
    QRadioButton *RadioButton5 = nullptr, *RadioButton6 = nullptr, *RadioButton7 = nullptr;
    // "Сканирование"
    QGroupBox *GroupBox4 = nullptr, *GroupBox8 = nullptr;
    QCheckBox *CheckBox3 = nullptr, *CheckBox4 = nullptr, *CheckBox5 = nullptr, *CheckBox10 = nullptr,
              *CheckBox6 = nullptr, *CheckBox12 = nullptr, *CheckBox13 = nullptr;
    // "Оформление"
    QGroupBox *RadioGroup1 = nullptr;
    QCheckBox *cbTFBar = nullptr, *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox8 = nullptr;
    // "Другое"
    QGroupBox *GroupBox2 = nullptr, *GroupBox3 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr, *RadioButton4 = nullptr;
    // "Защита"
    QGroupBox *GroupBox1 = nullptr, *GroupBox7 = nullptr;
    QSlider *JvTrackBar1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label8 = nullptr;
    QFrame *Bevel1 = nullptr, *Bevel2 = nullptr;
    QCheckBox *CheckBox11 = nullptr;
    platform::Lamp *JvSimLight1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildPages();
    void buildMainPage();
    void buildScanPage();
    void buildLookPage();
    void buildOtherPage();
    void buildProtectionPage();
    void wireOptions();
};
