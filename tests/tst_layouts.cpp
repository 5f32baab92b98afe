// Every window's layout as one text, compared with the checked-in dump in
// tests/layouts/: each named control with its class, parent, geometry,
// caption, check state, visibility, font and tip, after a single start.
// A layout change edits its form and its dump; the diff shows what moved.
// ORVEX_WRITE_LAYOUTS=1 writes the dumps from the running program instead.

#include "fixture.h"

#include "platform/widgets/controls.h"
#include "platform/widgets/panels.h"
#include "windows/aboutwindow.h"
#include "windows/globals.h"
#include "windows/logwindow.h"
#include "windows/mainwindow.h"
#include "windows/optionswindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolTip>

namespace {

// The first cast that fits decides, so the order matters: a QMenu is also a window and has to give
// its title before the window test at the end is reached. An object with no caption of these kinds
// gives an empty string, which rowOf leaves out.
QString captionOf(const QObject *o)
{
    if (auto *a = qobject_cast<const QAction *>(o))
        return a->isSeparator() ? QStringLiteral("-") : a->text();
    if (auto *m = qobject_cast<const QMenu *>(o))
        return m->title();
    if (auto *b = qobject_cast<const QAbstractButton *>(o))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(o))
        return g->title();
    if (auto *l = qobject_cast<const QLabel *>(o))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(o))
        return e->text();
    if (auto *p = qobject_cast<const platform::TabSheet *>(o))
        return p->caption();
    if (auto *c = qobject_cast<const platform::CaptionBar *>(o))
        return c->caption();
    if (auto *t = qobject_cast<const platform::TaskPanel *>(o))
        return t->caption();
    if (auto *w = qobject_cast<const QWidget *>(o); w && w->isWindow())
        return w->windowTitle();
    return QString();
}

QString fontOf(const QFont &f)
{
    // pointSize() is -1 for a font set in pixels. Such a font is written as "11px", while one of 8
    // points is written as "8".
    const QString size = f.pointSize() > 0 ? QString::number(f.pointSize()) : QStringLiteral("%1px").arg(f.pixelSize());
    return QStringLiteral("%1 %2%3").arg(f.family(), size).arg(f.bold() ? QStringLiteral(" bold") : QString());
}

// The name comes first and the class second, which is what collect's sort by row text relies on.
// Optional fields appear only when they apply, so a row has no fixed number of columns: a button
// of 75 by 25 gives "at 8,16 75x25", but "disabled" or a tip only if it has them.
QString rowOf(const QObject *o)
{
    const QObject *p = o->parent();
    QStringList fields{
        o->objectName(), QString::fromLatin1(o->metaObject()->className()),
        QStringLiteral("in ") +
            (p ? (p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName())
               : QStringLiteral("-"))};
    QString caption = captionOf(o);
    // A dump holds one row per line and is split at newlines when read back; a raw newline in a
    // caption would turn one row into two.
    caption.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    if (auto *w = qobject_cast<const QWidget *>(o)) {
        const QRect g = w->geometry();
        fields << QStringLiteral("at %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
        // isHidden() reads the control's own state. isVisible() would be false for every control
        // in a window that is not on screen, which here is three of the four.
        fields << (w->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));
        if (!w->isEnabled())
            fields << QStringLiteral("disabled");
        if (auto *b = qobject_cast<const QAbstractButton *>(o); b && b->isCheckable())
            fields << (b->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        fields << QStringLiteral("font ") + fontOf(w->font());
        if (!w->toolTip().isEmpty())
            fields << QStringLiteral("tip \"%1\"").arg(w->toolTip());
    } else if (auto *a = qobject_cast<const QAction *>(o)) {
        fields << (a->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        if (!a->isEnabled())
            fields << QStringLiteral("disabled");
        if (a->isCheckable())
            fields << (a->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        if (!a->icon().isNull())
            fields << QStringLiteral("icon");
    }
    if (!caption.isEmpty())
        fields << QStringLiteral("\"%1\"").arg(caption);
    return fields.join(QLatin1String(" | "));
}

// Ours: controls, actions, and the window's named components. Qt's own
// inner parts (qt_..., layouts, styles) are left out, their named children
// are not; unnamed, a plain label or a part of the window itself is ours.
bool ours(const QObject *child, const QObject *parent)
{
    const QString name = child->objectName();
    if (name.startsWith(QLatin1String("qt_")))
        return false;
    // Qt gives a widget only another widget as its parent, which the static_cast depends on.
    if (child->isWidgetType())
        return !name.isEmpty() || qstrcmp(child->metaObject()->className(), "QLabel") == 0 ||
               static_cast<const QWidget *>(parent)->isWindow();
    if (qobject_cast<const QAction *>(child))
        return !name.isEmpty();
    // What is left are objects that are neither widgets nor actions; an upper-case first letter
    // marks the window's own components among them.
    return !name.isEmpty() && name.front().isUpper();
}

// Each control under its parent, siblings by name and class, so that the
// order they happen to be made in does not count.
void collect(const QObject *o, int depth, QStringList &out)
{
    // A child that is not ours gets no row, but its children are looked through at the same depth,
    // as if they hung from this object. Their rows go to out at once, ahead of the rows gathered
    // and sorted here.
    QList<std::pair<QString, const QObject *>> rows;
    for (const QObject *child : o->children()) {
        if (ours(child, o))
            rows.append({rowOf(child), child});
        else
            collect(child, depth, out);
    }
    // Only the texts are compared. Comparing whole pairs would fall back on the pointers for equal
    // rows, and their order can change from run to run.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[row, child] : rows) {
        // Two spaces per level: the window has none, its direct controls have two, theirs four.
        out << QString(qsizetype(depth) * 2, QLatin1Char(' ')) + row;
        collect(child, depth + 1, out);
    }
}

QStringList dumpOf(const QWidget *window)
{
    QStringList out{rowOf(window)};
    collect(window, 1, out);
    return out;
}

// The lines that differ, "-" as checked in and "+" as the program has them,
// with the line numbers of the checked-in file.
QString diffOf(const QStringList &expected, const QStringList &actual)
{
    const qsizetype n = expected.size(), m = actual.size();
    // common[i][j] is the length of the longest common subsequence of expected from i on and
    // actual from j on. The extra row and column of zeros stand for an exhausted list, and filling
    // runs from the end because each cell needs its neighbours at i + 1 and j + 1.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            common[i][j] =
                expected[i] == actual[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    QStringList out;
    qsizetype i = 0, j = 0;
    // Walks both lists forward, keeping equal lines and otherwise taking the step that loses no
    // common lines; a tie goes to "+". For expected a, b and actual a, c the result is "2 + c",
    // then "2 - b". Testing i == n first keeps common[i + 1] inside the table.
    while (i < n || j < m) {
        if (i < n && j < m && expected[i] == actual[j]) {
            ++i;
            ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            // An added line has no number of its own in the dump, so it carries that of the
            // checked-in line it would stand before.
            out << QStringLiteral("%1 + %2").arg(i + 1, 4).arg(actual[j]);
            ++j;
        } else {
            out << QStringLiteral("%1 - %2").arg(i + 1, 4).arg(expected[i]);
            ++i;
        }
    }
    return out.join(QLatin1Char('\n'));
}

QWidget *windowNamed(const QString &name)
{
    const QHash<QString, QWidget *> windows{{QStringLiteral("Form1"), Form1},
                                            {QStringLiteral("Options"), Options},
                                            {QStringLiteral("LogF"), LogF},
                                            {QStringLiteral("AboutProg"), AboutProg}};
    return windows.value(name);
}

const char *const WindowNames[] = {"Form1", "Options", "LogF", "AboutProg"};

QStringList checkedInDump(const QString &name)
{
    QFile file(QStringLiteral(ORVEX_LAYOUTS_DIR "/%1.txt").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(cannot read %1)").arg(file.fileName())};
    QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!expected.isEmpty() && expected.constLast().isEmpty())
        expected.removeLast();
    return expected;
}

// The palette a dark desktop theme gives an application: light texts on
// dark windows, buttons, fields and menus.
QPalette darkDesktopPalette()
{
    const QColor light(0xF0, 0xF0, 0xF0), window(0x32, 0x32, 0x32), base(0x24, 0x24, 0x24);
    QPalette dark(light, window, window.lighter(150), window.darker(150), window.darker(120), light, light, base,
                  window);
    dark.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
    dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9E));
    dark.setColor(QPalette::HighlightedText, light);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, light);
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return dark;
}

// Every window and the main menu's "Файл" as they are drawn, by name.
QHash<QString, QImage> drawings()
{
    QCoreApplication::processEvents();
    QHash<QString, QImage> out;
    for (const char *name : WindowNames)
        out.insert(QString::fromLatin1(name), windowNamed(QString::fromLatin1(name))->grab().toImage());
    QMenu *file = Form1->File1;
    file->ensurePolished();
    file->resize(file->sizeHint());
    file->setActiveAction(file->actions().constFirst());
    out.insert(QStringLiteral("File1"), file->grab().toImage());
    return out;
}

} // namespace

class LayoutsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<OrvexFixture> fx;

private slots:
    void initTestCase()
    {
        fx = std::make_unique<OrvexFixture>();
        fx->start();
        // Delivers posted events, layout requests among them, before any geometry is read.
        QCoreApplication::processEvents();
    }
    void cleanupTestCase() { fx.reset(); }

    void window_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"Form1", "Options", "LogF", "AboutProg"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void window()
    {
        QFETCH(QString, name);
        const QStringList actual = dumpOf(windowNamed(name));
        if (qEnvironmentVariableIsSet("ORVEX_WRITE_LAYOUTS")) {
            QFile file(QStringLiteral(ORVEX_LAYOUTS_DIR "/%1.txt").arg(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            QSKIP("dump written");
        }
        const QStringList expected = checkedInDump(name);
        if (expected != actual)
            QFAIL(qPrintable(QStringLiteral("%1 differs from its dump:\n").arg(name) + diffOf(expected, actual)));
    }

    // Under a dark desktop palette, given before the program starts and
    // again while it runs with a change of theme, every window is laid out
    // and drawn pixel for pixel as under the light one.
    void darkDesktop()
    {
        const QHash<QString, QImage> light = drawings();
        const QPalette lightPalette = QApplication::palette();
        fx.reset();
        QApplication::setPalette(darkDesktopPalette());
        fx = std::make_unique<OrvexFixture>();
        fx->start();
        QCoreApplication::processEvents();

        for (const char *name : WindowNames) {
            const QStringList expected = checkedInDump(QString::fromLatin1(name));
            const QStringList actual = dumpOf(windowNamed(QString::fromLatin1(name)));
            if (expected != actual)
                QFAIL(qPrintable(QStringLiteral("%1 differs from its dump:\n").arg(QString::fromLatin1(name)) +
                                 diffOf(expected, actual)));
        }
        const auto sameDrawings = [&light](const char *when) {
            const QHash<QString, QImage> now = drawings();
            for (auto it = light.cbegin(); it != light.cend(); ++it)
                QVERIFY2(now.value(it.key()) == it.value(), qPrintable(it.key() + " drawn otherwise " + when));
        };
        sameDrawings("under a dark desktop");
        QCOMPARE(QApplication::palette(), lightPalette);

        // The desktop turns dark while the program runs: it puts its palette
        // on the application and its hint colours on the hints, then tells
        // every window that the theme changed.
        QApplication::setPalette(darkDesktopPalette());
        QToolTip::setPalette(darkDesktopPalette());
        for (const char *name : WindowNames) {
            QEvent themeChange(QEvent::ThemeChange);
            QCoreApplication::sendEvent(windowNamed(QString::fromLatin1(name)), &themeChange);
        }
        sameDrawings("after the desktop's theme changed");
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0xFE, 0xD7, 0x8D));
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), QColor(Qt::black));
    }
};

QTEST_MAIN(LayoutsTest)
#include "tst_layouts.moc"
