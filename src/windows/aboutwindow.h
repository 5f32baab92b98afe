/*
 * Inherits the form's generated class, so its widgets are direct members of the dialog.
 */
#pragma once
// The about box "О программе".

#include "windows/designeddialog.h"

#include "ui_aboutwindow.h"

class TAboutProg : public DesignedDialog, public Ui::TAboutProg {
    Q_OBJECT
public:
    explicit TAboutProg(QWidget *parent = nullptr);
    void JvXPButton1Click(QObject *Sender = nullptr);
};
