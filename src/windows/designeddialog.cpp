/*
 * Gives dialogs a fixed size, centring and their own closing rules by overriding QDialog's events.
 */
#include "windows/designeddialog.h"

#include "platform/placement.h"
#include "platform/widgets/accessibility.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

DesignedDialog::DesignedDialog(QSize outerSize, QWidget *parent) : QDialog(parent)
{
    platform::installAccessibility();
    setFixedSize(outerSize - platform::DesignedFrame);
    setSizeGripEnabled(false);
}

void DesignedDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, as on restoring; centring then would move a
    // window the user had placed.
    if (!event->spontaneous())
        platform::centreOnScreen(this);
}

void DesignedDialog::closeEvent(QCloseEvent *event)
{
    event->accept();
    // QDialog's own closeEvent would reject, so it is not called.
    done(QDialog::Accepted);
}

void DesignedDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        // Accepted, so the key does not travel on to a parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
