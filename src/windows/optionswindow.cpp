#include "windows/optionswindow.h"

#include "platform/designer.h"

#include <QKeyEvent>

using platform::TColor;
namespace clr = platform::clr;

TOptions::TOptions(QWidget *parent) : DesignedDialog(QSize(514, 340), parent)
{
    setupUi(this);
    platform::setColour(this, QPalette::Window, clr::BtnFace);
    const auto node = [](const QString &text, QTreeWidgetItem *item) {
        item->setText(0, text);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        return item;
    };
    // The header is hidden; a screen reader still reads its one column.
    JvTreeView1->setHeaderLabel(QStringLiteral("Разделы настроек"));
    node(QStringLiteral("Главные"), new QTreeWidgetItem(JvTreeView1));
    node(QStringLiteral("Сканирование"), new QTreeWidgetItem(JvTreeView1));
    node(QStringLiteral("Защита"), new QTreeWidgetItem(JvTreeView1));
    QTreeWidgetItem *look = node(QStringLiteral("Интерфейс"), new QTreeWidgetItem(JvTreeView1));
    node(QStringLiteral("Оформление"), new QTreeWidgetItem(look));
    node(QStringLiteral("Другое"), new QTreeWidgetItem(look));

    JvPageControl1->setTabsVisible(false);
    // "Съемные носители" is drawn last but reached fourth.
    setTabOrder(CheckBox5, CheckBox6);
    setTabOrder(CheckBox6, CheckBox10);
    // Texts beside the level bar size themselves to their face.
    for (QLabel *level : {Label2, Label1, Label8})
        level->adjustSize();
    platform::setColour(Label3, QPalette::WindowText, clr::Green);
    platform::setColour(Label4, QPalette::WindowText, clr::Blue);
    platform::setColour(Label5, QPalette::WindowText, clr::Blue);
    JvSimLight1->setColors(clr::Lime, clr::Red);
    JvSimLight1->setLit(false);
    JvPageControl1->setActivePage(TabSheet2);
}

TOptions::~TOptions()
{
    // Tearing the tree down clears its selection; nothing is to be shown then.
    QObject::disconnect(JvTreeView1, nullptr, this, nullptr);
}

// Neither Enter nor Escape presses a button, and Escape does not close.
void TOptions::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    DesignedDialog::keyPressEvent(event);
}
