#include "windows/aboutwindow.h"

#include "platform/colors.h"
#include "platform/designer.h"
#include "platform/services.h"

#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>

using namespace platform;

namespace {

QLabel *text(QWidget *parent, int x, int y, const QString &s, const QFont &font, TColor colour)
{
    auto *l = new QLabel(s, parent);
    l->setFont(font);
    setColour(l, QPalette::WindowText, colour);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// Every text of the box is bold.
QFont face(const QString &family, int points)
{
    return makeFont(family, points, true);
}

} // namespace

TAboutProg::TAboutProg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutProg"));
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(QSize(314, 211) - DesignedFrame);
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, 0x00FFDBBC);

    const QFont body = face(QStringLiteral("CourtierC"), 9);
    text(this, 48, 16, QStringLiteral("Антивирус"), face(QStringLiteral("DS Goose"), 14), 0x004080FF);
    text(this, 160, 13, QStringLiteral("Orvex"), face(QStringLiteral("DS Eraser2"), 14), 0x00FF8000);
    text(this, 24, 48, QStringLiteral("Версия -"), body, clr::Black);
    text(this, 88, 48, QStringLiteral("2.1"), body, clr::Black);
    text(this, 24, 64, QStringLiteral("Количество записей -"), body, clr::Black);
    text(this, 168, 64, QStringLiteral("18"), face(QStringLiteral("CourtierC"), 10), clr::Black);
    text(this, 24, 80, QStringLiteral("Автор: Илья Северов"), body, clr::Black);
    text(this, 24, 96, QStringLiteral("г. Новосибирск"), body, clr::Black);
    text(this, 176, 112, QStringLiteral("orvex@example.org"), body, clr::Black);
    text(this, 24, 128, QStringLiteral("© Орвекс Лаб, 2026"), body, clr::Black);

    JvXPButton1 = new XPButton(QStringLiteral("OK"), this);
    JvXPButton1->setObjectName(QStringLiteral("JvXPButton1"));
    JvXPButton1->setGeometry(120, 147, 73, 21);
    wireCommands();
}

// Like the other windows, the box leaves by "OK" or its close box only.
void TAboutProg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutProg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        platform::centreOnScreen(this);
}
