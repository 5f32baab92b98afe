#pragma once
// The about box "О программе".

#include "platform/widgets/components.h"

#include <QDialog>

class TAboutProg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutProg(QWidget *parent = nullptr);
    void JvXPButton1Click(QObject *Sender = nullptr);

    platform::XPButton *JvXPButton1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void wireCommands();
};
