#pragma once
// What the three designed dialogs (settings, report, about box) share: the
// size they were designed at, fixed; centred on the screen whenever the
// program shows them; Escape swallowed, their ways out being their buttons
// and the close box, which closes as "OK" does.

#include <QDialog>

class DesignedDialog : public QDialog {
    Q_OBJECT
public:
    // The client area of a window designed at outerSize, frame included.
    DesignedDialog(QSize outerSize, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
