// The colour schemes: the four buttons of "Цветовые схемы" recolour the main
// menu's painter, both navigation panels and both task bars; "Отмена" goes
// back to the standard scheme; the grey scheme's system colours are the
// program's own.

#include "fixture.h"

#include "platform/widgets/menupainter.h"
#include "platform/widgets/panels.h"
#include "windows/optionswindow.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

using platform::TColor;
using platform::toQColor;
namespace clr = platform::clr;

namespace {

QString hex(TColor c)
{
    return QStringLiteral("0x") + QString::number(c, 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

// The twenty-two colours the schemes set, read back from the widgets, one
// line per target and role.
QStringList schemeTargets()
{
    QStringList out;
    const platform::MenuPainterColors menu = Form1->JvXPMenuItemPainter1->colors();
    out << "menu image margin " + hex(menu.imageMargin) << "menu selection fill " + hex(menu.selectionFill);
    for (platform::GradientPanel *p : {Form1->JvNavPanelHeader1, Form1->JvNavPanelHeader2})
        out << p->objectName() + " from " + hex(p->colorFrom()) << p->objectName() + " to " + hex(p->colorTo());
    for (platform::TaskPanel *bar : {Form1->JvXPBar1, Form1->JvXPBar2}) {
        const platform::TaskPanelColors c = bar->colors();
        const QString n = bar->objectName();
        out << n + " body border " + hex(c.bodyBorder) << n + " body " + hex(c.body)
            << n + " checked frame " + hex(c.checkedFrame) << n + " header end " + hex(c.headerGradientEnd)
            << n + " header start " + hex(c.headerGradientStart) << n + " separator " + hex(c.separator)
            << n + " item font " + hex(c.itemFont) << n + " hot track " + hex(c.hotTrack);
    }
    return out;
}

// The same lines from a column of the scheme table: fourteen values in the
// order menu margin, menu fill, left from, left to, right from, right to, then
// the bars' body border, body, checked frame, header end, header start,
// separator, item font, hot track.
QStringList expectedTargets(const QList<TColor> &v)
{
    Q_ASSERT(v.size() == 14);
    QStringList out;
    out << "menu image margin " + hex(v[0]) << "menu selection fill " + hex(v[1]);
    out << "JvNavPanelHeader1 from " + hex(v[2]) << "JvNavPanelHeader1 to " + hex(v[3]);
    out << "JvNavPanelHeader2 from " + hex(v[4]) << "JvNavPanelHeader2 to " + hex(v[5]);
    for (const char *n : {"JvXPBar1", "JvXPBar2"}) {
        const QString b = QString::fromLatin1(n);
        out << b + " body border " + hex(v[6]) << b + " body " + hex(v[7]) << b + " checked frame " + hex(v[8])
            << b + " header end " + hex(v[9]) << b + " header start " + hex(v[10]) << b + " separator " + hex(v[11])
            << b + " item font " + hex(v[12]) << b + " hot track " + hex(v[13]);
    }
    return out;
}

const QList<TColor> StandardColours{0x00FFA54A, 0x00FFBA75, 0x00DA9C7E, 0x00DE5C0E,     0x00ECCCBD,
                                    0x00ECCCBD, 0x00F7DFD6, 0x00F7DFD6, clr::Highlight, 0x00F7D7C6,
                                    clr::White, 0x00F7D7C6, 0x00E75100, 0x00FF7C35};
const QList<TColor> RedColours{clr::Red, clr::Fuchsia, clr::Red, clr::Fuchsia, clr::Red, clr::Red,   clr::Red,
                               clr::Red, clr::Fuchsia, clr::Red, clr::White,   clr::Red, clr::Black, clr::Black};
const QList<TColor> GreenColours{clr::Green, 0x0000FF00, 0x0000CA00, 0x0000FF00, 0x0000CA00, 0x0000CA00, 0x0000CA00,
                                 0x0000CA00, 0x0000FF00, 0x0000CA00, clr::White, 0x0000CA00, clr::Black, clr::Black};
const QList<TColor> GreyColours{0xFF000000, 0xFF000011, 0xFF000000, 0xFF000011, 0xFF000000, 0xFF000000, 0xFF000000,
                                0xFF000000, 0xFF000011, 0xFF000000, clr::White, 0xFF000000, clr::Black, clr::Black};

QRadioButton *schemeButton(const QString &caption)
{
    for (QRadioButton *b : Options->GroupBox3->findChildren<QRadioButton *>())
        if (b->text() == caption)
            return b;
    qFatal("no scheme button %s", qPrintable(caption));
}

// Opens the settings on "Другое", as the user does, and acts inside.
void openSchemes(OrvexFixture &fx, const std::function<void()> &act)
{
    fx.dialogs.whileOpen = [act](const Shown &s) {
        if (s.window != Options)
            return;
        QTreeWidgetItem *look = Options->JvTreeView1->topLevelItem(3);
        look->setExpanded(true);
        Options->JvTreeView1->setCurrentItem(look->child(1));
        QCoreApplication::processEvents();
        QVERIFY(Options->TabSheet5->isVisible());
        act();
    };
    Form1->Settings1->trigger();
    fx.dialogs.whileOpen = nullptr;
}

void clickScheme(const QString &caption)
{
    QRadioButton *b = schemeButton(caption);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// A widget drawn without its children.
QImage drawnAlone(QWidget *w)
{
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// What the screen shows of the main window: its backing store, so only what
// it has really repainted.
QImage onScreen()
{
    // A change reaches the screen in two rounds: the repaint is asked for,
    // then done.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    return Form1->screen()->grabWindow(Form1->winId()).toImage();
}

QPoint screenPoint(const QWidget *w, const QPoint &at)
{
    const qreal dpr = Form1->devicePixelRatioF();
    return w->mapTo(Form1, at) * dpr;
}

// A spot of the task bar's body clear of its items.
QPoint barBody(const platform::TaskPanel *bar)
{
    return {2, bar->height() - 3};
}

// A spot of the right pane that none of its children covers.
QPoint bareSpot(const QWidget *pane)
{
    for (int y = pane->height() - 2; y > 0; y -= 3)
        for (int x = pane->width() - 2; x > 0; x -= 3)
            if (!pane->childAt(x, y))
                return {x, y};
    qFatal("no bare spot on %s", qPrintable(pane->objectName()));
}

// The main menu "Файл" drawn with its first item highlighted.
QImage fileMenuHighlighted()
{
    QMenu *menu = Form1->File1;
    menu->ensurePolished();
    menu->resize(menu->sizeHint());
    menu->setActiveAction(menu->actions().constFirst());
    return menu->grab().toImage();
}

// Whether a colour appears anywhere in a part of an image, as the solid
// pixels of a text do.
bool shows(const QImage &image, const QRect &part, const QColor &colour)
{
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

QColor rgbOf(const QImage &image, const QPoint &at)
{
    return image.pixelColor(at).toRgb();
}

} // namespace

class SchemesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_desktop = QApplication::palette(); }
    void cleanup();

    void schemes_data();
    void schemes();
    void greenThenStandardRestoresStart();
    void selectedSchemeRunsNothing_data();
    void selectedSchemeRunsNothing();
    void closing_data();
    void closing();
    void untouchedControls_data();
    void untouchedControls();
    void greyKeepsItsColoursWhenTheDesktopPaletteChanges();

private:
    QPalette m_desktop;
};

void SchemesTest::cleanup()
{
    QApplication::setPalette(m_desktop);
}

void SchemesTest::schemes_data()
{
    QTest::addColumn<QStringList>("chosen"); // buttons clicked in turn
    QTest::addColumn<bool>("byKeyboard");    // from "Стандарт" with the Down key instead
    QTest::addColumn<QList<TColor>>("colours");

    QTest::newRow("Красная") << QStringList{"Красная"} << false << RedColours;
    QTest::newRow("Зеленая") << QStringList{"Зеленая"} << false << GreenColours;
    QTest::newRow("Серая") << QStringList{"Серая"} << false << GreyColours;
    QTest::newRow("Стандарт after Серая") << QStringList{"Серая", "Стандарт"} << false << StandardColours;
    QTest::newRow("Зеленая by keyboard") << QStringList{"Красная", "Зеленая"} << true << GreenColours;
}

// Each scheme's fourteen values on the twenty-two targets, read back and as
// drawn: the menu's strip and selection, both panes, both bars' bodies.
void SchemesTest::schemes()
{
    QFETCH(QStringList, chosen);
    QFETCH(bool, byKeyboard);
    QFETCH(QList<TColor>, colours);

    OrvexFixture fx;
    fx.start();
    QCOMPARE(schemeTargets(), expectedTargets(StandardColours));

    openSchemes(fx, [&] {
        if (byKeyboard) {
            Options->RadioButton1->setFocus();
            for (int i = 0; i < chosen.size(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), schemeButton(chosen.constLast()));
        } else {
            for (const QString &caption : std::as_const(chosen))
                clickScheme(caption);
        }
        QVERIFY(schemeButton(chosen.constLast())->isChecked());
        const QList<QRadioButton *> buttons = Options->GroupBox3->findChildren<QRadioButton *>();
        QCOMPARE(std::count_if(buttons.begin(), buttons.end(), [](QRadioButton *b) { return b->isChecked(); }), 1);
    });

    QCOMPARE(schemeTargets(), expectedTargets(colours));

    // As drawn. The desktop colours are resolved now, as the widgets do.
    const QImage window = Form1->grab().toImage();
    const QColor right = toQColor(colours[4]);
    QCOMPARE(rgbOf(window, screenPoint(Form1->JvNavPanelHeader2, bareSpot(Form1->JvNavPanelHeader2))), right);
    for (platform::TaskPanel *bar : {Form1->JvXPBar1, Form1->JvXPBar2})
        QCOMPARE(rgbOf(window, screenPoint(bar, barBody(bar))), toQColor(colours[7]));

    // Item captions in the item font colour; the header caption in the
    // hot-track colour while the mouse is over it.
    for (platform::TaskPanel *bar : {Form1->JvXPBar1, Form1->JvXPBar2}) {
        platform::TaskPanelItem *first = bar->item(0);
        QVERIFY(shows(bar->grab().toImage(), first->geometry(), toQColor(colours[12])));
        const QRect caption(10, 0, bar->width() / 2, platform::TaskPanel::HeaderHeight);
        QVERIFY(!shows(bar->grab().toImage(), caption, toQColor(colours[13])));
        QTest::mouseMove(bar, caption.center());
        QVERIFY(shows(bar->grab().toImage(), caption, toQColor(colours[13])));
    }

    // The left pane runs from its start colour at the top to its end colour
    // at the bottom.
    const QImage left = drawnAlone(Form1->JvNavPanelHeader1);
    const auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
    };
    QVERIFY(near(rgbOf(left, {5, 0}), toQColor(colours[2])));
    QVERIFY(near(rgbOf(left, {5, left.height() - 1}), toQColor(colours[3])));

    const QImage menu = fileMenuHighlighted();
    const QRect item = Form1->File1->actionGeometry(Form1->File1->actions().constFirst());
    const QRect second = Form1->File1->actionGeometry(Form1->File1->actions().at(1));
    // The strip behind the pictures, below the highlighted item.
    QCOMPARE(rgbOf(menu, {3, second.center().y()}), toQColor(colours[0]));
    // Inside the selection frame, right of the caption.
    QCOMPARE(rgbOf(menu, {item.right() - 6, item.center().y()}), toQColor(colours[1]));
}

void SchemesTest::greenThenStandardRestoresStart()
{
    OrvexFixture fx;
    fx.start();
    const QStringList atStart = schemeTargets();
    // Both panes with all they hold; the status bar may show a menu hint.
    const QImage windowAtStart = Form1->centralWidget()->grab().toImage();
    const QImage menuAtStart = fileMenuHighlighted();
    openSchemes(fx, [] {
        clickScheme(QStringLiteral("Зеленая"));
        QCOMPARE(schemeTargets(), expectedTargets(GreenColours));
        clickScheme(QStringLiteral("Стандарт"));
    });
    QCOMPARE(schemeTargets(), atStart);
    QCOMPARE(atStart, expectedTargets(StandardColours));
    QVERIFY(Form1->centralWidget()->grab().toImage() == windowAtStart);
    QVERIFY(fileMenuHighlighted() == menuAtStart);
}

void SchemesTest::selectedSchemeRunsNothing_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("how"); // "click", "Space", "Отмена"
    QTest::newRow("click on Стандарт") << "Стандарт"
                                       << "click";
    QTest::newRow("click on Красная") << "Красная"
                                      << "click";
    QTest::newRow("Space on Серая") << "Серая"
                                    << "Space";
    QTest::newRow("Отмена with Стандарт") << "Стандарт"
                                          << "Отмена";
}

// A colour changed behind the schemes' back shows whether a handler ran.
void SchemesTest::selectedSchemeRunsNothing()
{
    QFETCH(QString, selected);
    QFETCH(QString, how);

    OrvexFixture fx;
    fx.start();
    openSchemes(fx, [&] {
        if (selected != QStringLiteral("Стандарт"))
            clickScheme(selected);
        Form1->JvNavPanelHeader2->setColors(0x00123456, 0x00123456);
        QRadioButton *b = schemeButton(selected);
        if (how == QStringLiteral("click")) {
            clickScheme(selected);
        } else if (how == QStringLiteral("Space")) {
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Space);
        } else {
            QTest::mouseClick(Options->JvXPButton2, Qt::LeftButton);
        }
        QVERIFY(b->isChecked());
    });
    QCOMPARE(Form1->JvNavPanelHeader2->colorFrom(), TColor(0x00123456));
    QCOMPARE(Form1->JvNavPanelHeader2->colorTo(), TColor(0x00123456));
}

void SchemesTest::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("shownNext"); // the button selected at the next opening
    QTest::addColumn<QList<TColor>>("colours");
    QTest::newRow("OK") << "OK"
                        << "Красная" << RedColours;
    QTest::newRow("close box") << "close box"
                               << "Красная" << RedColours;
    QTest::newRow("Отмена") << "Отмена"
                            << "Стандарт" << StandardColours;
}

// "Отмена" after "Красная" puts the standard scheme back at once; "OK" and
// the close box keep "Красная". The next opening shows the same choice.
void SchemesTest::closing()
{
    QFETCH(QString, how);
    QFETCH(QString, shownNext);
    QFETCH(QList<TColor>, colours);

    OrvexFixture fx;
    fx.start();
    openSchemes(fx, [&] {
        clickScheme(QStringLiteral("Красная"));
        if (how == QStringLiteral("OK"))
            QTest::mouseClick(Options->JvXPButton1, Qt::LeftButton);
        else if (how == QStringLiteral("Отмена"))
            QTest::mouseClick(Options->JvXPButton2, Qt::LeftButton);
        else
            Options->close();
        QVERIFY(!Options->isVisible());
    });
    QCOMPARE(schemeTargets(), expectedTargets(colours));
    QCOMPARE(
        Form1->grab().toImage().pixelColor(screenPoint(Form1->JvNavPanelHeader2, bareSpot(Form1->JvNavPanelHeader2))),
        toQColor(colours[4]));

    QStringList selected;
    openSchemes(fx, [&] {
        for (QRadioButton *b : Options->GroupBox3->findChildren<QRadioButton *>())
            if (b->isChecked())
                selected << b->text();
    });
    QCOMPARE(selected, QStringList{shownNext});
}

void SchemesTest::untouchedControls_data()
{
    QTest::addColumn<QString>("scheme");
    for (const char *s : {"Красная", "Зеленая", "Серая"})
        QTest::newRow(s) << QString::fromUtf8(s);
}

// The list popup's painter, the tray menu, the monitor panel, the area strip,
// the bars' header captions and the light blue controls on the right pane
// keep their colours, on the widgets and on the screen.
void SchemesTest::untouchedControls()
{
    QFETCH(QString, scheme);

    OrvexFixture fx;
    fx.start();
    const auto popup = [] {
        const platform::MenuPainterColors c = Form1->JvXPMenuItemPainter2->colors();
        return QList<TColor>{c.imageMargin, c.selectionFrame, c.selectionFill,
                             c.separator,   c.shadow,         c.checkedImageBackground};
    };
    const QList<TColor> popupAtStart = popup();
    QCOMPARE(popupAtStart, (QList<TColor>{0x00FFA54A, 0x006A240A, 0x00D2BDB6, clr::Blue, 0x00FFBA75, clr::Blue}));
    QStyle *trayStyle = Form1->JvPopupMenuTray->style();
    const QFont headerFont1 = Form1->JvXPBar1->headerFont(), headerFont2 = Form1->JvXPBar2->headerFont();
    const TColor headerColour1 = Form1->JvXPBar1->headerColor(), headerColour2 = Form1->JvXPBar2->headerColor();
    QCOMPARE(headerColour2, TColor(0x00E75100));

    openSchemes(fx, [&] { clickScheme(scheme); });
    QCOMPARE(Form1->JvNavPanelHeader2->colorFrom(), Form1->JvNavPanelHeader2->colorTo());
    QVERIFY(Form1->JvNavPanelHeader2->colorFrom() != 0x00ECCCBD);

    QCOMPARE(popup(), popupAtStart);
    QCOMPARE(Form1->JvPopupMenuTray->style(), trayStyle);
    QCOMPARE(Form1->JvXPBar1->headerFont(), headerFont1);
    QCOMPARE(Form1->JvXPBar2->headerFont(), headerFont2);
    QCOMPARE(Form1->JvXPBar1->headerColor(), headerColour1);
    QCOMPARE(Form1->JvXPBar2->headerColor(), headerColour2);

    const QImage window = Form1->grab().toImage();
    for (platform::GradientPanel *strip : {Form1->JvNavPanelHeader3, Form1->JvNavPanelHeader4}) {
        QCOMPARE(strip->colorFrom(), TColor(0x00903B09));
        QCOMPARE(strip->colorTo(), TColor(0x00903B09));
        QCOMPARE(rgbOf(window, screenPoint(strip, bareSpot(strip))), toQColor(0x00903B09));
    }
    const QColor lightBlue = toQColor(0x00ECCCBD);
    for (QWidget *w :
         std::initializer_list<QWidget *>{Form1->JvLabel1, Form1->VirusName, Form1->GroupBox1, Form1->JvClock1}) {
        QCOMPARE(w->palette().color(QPalette::Window), lightBlue);
        // A corner clear of any caption; for the group, inside its frame.
        const QPoint corner =
            w == Form1->GroupBox1 ? QPoint(w->width() - 6, w->height() - 6) : QPoint(w->width() - 1, 0);
        QCOMPARE(rgbOf(window, screenPoint(w, corner)), lightBlue);
    }
}

// The grey scheme is made of system colours, which are the program's own:
// they are those of the light palette the windows are drawn with, and a
// desktop that puts a palette of its own on the application while the scheme
// is shown changes none of them.
void SchemesTest::greyKeepsItsColoursWhenTheDesktopPaletteChanges()
{
    OrvexFixture fx;
    fx.start();
    openSchemes(fx, [] { clickScheme(QStringLiteral("Серая")); });
    QVERIFY(Form1->isVisible());

    const QPoint right = screenPoint(Form1->JvNavPanelHeader2, bareSpot(Form1->JvNavPanelHeader2));
    const QPoint bar = screenPoint(Form1->JvXPBar1, barBody(Form1->JvXPBar1));
    const QColor scrollBar(0xE4, 0xE4, 0xE4), grayText(0xBE, 0xBE, 0xBE);
    QCOMPARE(toQColor(clr::ScrollBar), scrollBar);
    QCOMPARE(toQColor(clr::GrayText), grayText);
    const QImage before = onScreen();
    QCOMPARE(rgbOf(before, right), scrollBar);
    QCOMPARE(rgbOf(before, bar), scrollBar);
    const QImage menuBefore = fileMenuHighlighted();
    const QRect item = Form1->File1->actionGeometry(Form1->File1->actions().constFirst());
    const QRect second = Form1->File1->actionGeometry(Form1->File1->actions().at(1));
    QCOMPARE(rgbOf(menuBefore, {3, second.center().y()}), scrollBar);
    QCOMPARE(rgbOf(menuBefore, {item.right() - 6, item.center().y()}), grayText);

    QPalette desktop = QApplication::palette();
    desktop.setColor(QPalette::Button, QColor(0x60, 0x70, 0x80));
    desktop.setColor(QPalette::Window, QColor(0x60, 0x70, 0x80));
    desktop.setColor(QPalette::Disabled, QPalette::Text, QColor(0x30, 0x40, 0x50));
    desktop.setColor(QPalette::HighlightedText, QColor(0xFA, 0xF0, 0xE0));
    QApplication::setPalette(desktop);

    QCOMPARE(toQColor(clr::ScrollBar), scrollBar);
    QCOMPARE(toQColor(clr::GrayText), grayText);
    QCOMPARE(onScreen(), before);
    QCOMPARE(fileMenuHighlighted(), menuBefore);
    // The window's own button-face background and the drive chooser's
    // highlight-text field stay too.
    QCOMPARE(Form1->palette().color(QPalette::Window), toQColor(clr::BtnFace));
    QCOMPARE(Form1->palette().color(QPalette::Window), QColor(0xEF, 0xEF, 0xEF));
    QCOMPARE(Form1->SelDrive->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(schemeTargets(), expectedTargets(GreyColours));
}

QTEST_MAIN(SchemesTest)
#include "tst_schemes.moc"
