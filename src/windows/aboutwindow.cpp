/*
 * Builds a fixed-size dialog from its form, then colours the labels and fits each one to its text.
 */
#include "windows/aboutwindow.h"

#include "platform/designer.h"

using namespace platform;

TAboutProg::TAboutProg(QWidget *parent) : DesignedDialog(QSize(314, 211), parent)
{
    setupUi(this);
    setColour(this, QPalette::Window, 0x00FFDBBC);
    setColour(Label1, QPalette::WindowText, 0x004080FF);
    setColour(Label2, QPalette::WindowText, 0x00FF8000);
    // Every text sizes itself to its face, which this desktop may substitute.
    for (QLabel *text : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10}) {
        // Label1 and Label2 keep the colours set above; the other eight turn black.
        if (text != Label1 && text != Label2)
            setColour(text, QPalette::WindowText, clr::Black);
        text->adjustSize();
    }
}
