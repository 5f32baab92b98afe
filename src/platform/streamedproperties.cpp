/*
 * Builds the property tables for plain widgets, sliders, group boxes and line edits, and holds the
 * colour, font style and tab order helpers they share. A table joins a stored name to a getter, a
 * setter and a range. The writer in streaming.cpp calls the getters; the reader there checks tag
 * and range first and then calls the setter, which is why the setters here narrow a qint64 to int
 * without a test of their own. What a range cannot express, such as a number that names no colour,
 * is refused by throwing InvalidValue.
 */
#include "platform/streamedproperties.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>

#include <cstring>

namespace platform::streamed {

// Red goes into the lowest byte and alpha is dropped: red 255, green 128, blue 0 gives 0x0080FF.
TColor colourOf(const QColor &c)
{
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

TColor checkedColour(qint64 v)
{
    // As an unsigned number a negative value becomes huge and fails both tests. Plain colours end
    // at 0x00FFFFFF; system colours are 0xFF000000 to 0xFF0000FF, so 0xFF000005 passes while
    // 0x01000000 and 0xFF000100 throw.
    const auto c = quint64(v);
    if (c <= 0x00FFFFFFu || (c & ~quint64(0xFF)) == 0xFF000000u)
        return TColor(c);
    throw InvalidValue{};
}

void setRoleColour(QWidget &w, QPalette::ColorRole role, qint64 v)
{
    // The value is checked before the widget is touched, so a refused colour leaves the palette as
    // it was.
    const QColor colour = toQColor(checkedColour(v));
    if (w.palette().color(role) == colour)
        return;
    // Works on a copy of the whole palette so the other roles keep their colours; setColor without
    // a group sets the role for the active, inactive and disabled states alike.
    QPalette pal = w.palette();
    pal.setColor(role, colour);
    w.setPalette(pal);
}

int styleOf(const QFont &f)
{
    // The bits add up: bold and underlined is 1 + 4 = 5. The setter in addFontProperties takes the
    // same bits apart, so both must change together.
    return (f.bold() ? StyleBold : 0) | (f.italic() ? StyleItalic : 0) | (f.underline() ? StyleUnderline : 0) |
           (f.strikeOut() ? StyleStrikeOut : 0);
}

void addBounds(std::vector<Property> &out)
{
    // Each setter changes one number and passes the current value of its partner back in, so the
    // four can arrive in any order or singly. None has a declared default, so all four are written
    // every time.
    out.push_back(intProperty<QWidget>(
        "Left", MinCoordinate, MaxCoordinate, std::nullopt, [](const QWidget &w) { return qint64(w.x()); },
        [](QWidget &w, qint64 v) { w.move(int(v), w.y()); }));
    out.push_back(intProperty<QWidget>(
        "Top", MinCoordinate, MaxCoordinate, std::nullopt, [](const QWidget &w) { return qint64(w.y()); },
        [](QWidget &w, qint64 v) { w.move(w.x(), int(v)); }));
    out.push_back(intProperty<QWidget>(
        "Width", 0, MaxCoordinate, std::nullopt, [](const QWidget &w) { return qint64(w.width()); },
        [](QWidget &w, qint64 v) { w.resize(int(v), w.height()); }));
    out.push_back(intProperty<QWidget>(
        "Height", 0, MaxCoordinate, std::nullopt, [](const QWidget &w) { return qint64(w.height()); },
        [](QWidget &w, qint64 v) { w.resize(w.width(), int(v)); }));
}

void addControl(std::vector<Property> &out)
{
    addBounds(out);
    out.push_back(boolProperty<QWidget>(
        "Visible", true, [](const QWidget &w) { return !w.isHidden(); },
        [](QWidget &w, bool on) {
            // isHidden is the widget's own flag, not whether it is on screen, so a control in a
            // window that is not shown still counts as visible. Hidden equal to the wanted
            // visibility means the two disagree, and only then is setVisible called.
            if (w.isHidden() == on)
                w.setVisible(on);
        }));
    out.push_back(boolProperty<QWidget>(
        "Enabled", true, [](const QWidget &w) { return !w.testAttribute(Qt::WA_Disabled); },
        [](QWidget &w, bool on) {
            if (w.testAttribute(Qt::WA_Disabled) == on)
                w.setEnabled(on);
        }));
}

namespace {

// The position of a control among its siblings in its window's tab order.
QList<QWidget *> tabSiblings(const QWidget &w)
{
    QWidget *parent = w.parentWidget();
    // A widget without a parent is its own only sibling, at position 0.
    if (!parent)
        return {const_cast<QWidget *>(&w)};
    QList<QWidget *> out;
    // The focus chain is a ring through the whole window, so the walk starts at the parent and
    // ends on coming back to it. Only direct children are kept, in chain order; the guard ends the
    // walk should the ring never return to the parent.
    QWidget *next = parent->nextInFocusChain();
    for (int guard = 0; next && next != parent && guard < 100000; ++guard, next = next->nextInFocusChain())
        if (next->parentWidget() == parent && !out.contains(next))
            out << next;
    // Guarantees that the result contains the widget, so indexOf in tabOrderProperty cannot give
    // -1 and the list is never empty.
    if (!out.contains(&w))
        out << const_cast<QWidget *>(&w);
    return out;
}

} // namespace

Property tabOrderProperty()
{
    return intProperty<QWidget>(
        "TabOrder", 0, MaxCoordinate, std::nullopt,
        [](const QWidget &w) { return qint64(tabSiblings(w).indexOf(const_cast<QWidget *>(&w))); },
        [](QWidget &w, qint64 v) {
            QList<QWidget *> order = tabSiblings(w);
            const int from = int(order.indexOf(&w));
            // A position past the end means last: 10 among four siblings becomes 3. The range
            // already excludes negative values.
            const int to = int(std::min<qint64>(v, order.size() - 1));
            if (from == to)
                return;
            order.move(from, to);
            // Moving C to 0 in A, B, C gives C, A, B, which is then linked pair by pair from the
            // front: C to A, then A to B.
            for (qsizetype i = 0; i + 1 < order.size(); ++i)
                QWidget::setTabOrder(order.at(i), order.at(i + 1));
        });
}

// The last resort for widget classes without a table of their own, since classOf climbs the base
// classes until it meets one. The empty third member means no owned children, so a stream that
// lists some is refused.
ComponentClass widgetStreamed()
{
    std::vector<Property> p;
    addControl(p);
    return {&QWidget::staticMetaObject, std::move(p), {}};
}

ComponentClass sliderStreamed()
{
    // The only track bar is the protection level's: levels 0 to 2, always
    // shown and usable. A stream that moves its range, hides it or locks
    // it would take the level out of the user's hands, so it is refused
    // as damaged rather than applied. The range comes before the
    // position, so that a stored position is checked against the range
    // in force.
    std::vector<Property> p;
    // Both flags default to true, so a slider that is shown and enabled writes neither of them.
    addControl(p);
    for (Property &flag : p)
        if (std::strcmp(flag.name, "Visible") == 0 || std::strcmp(flag.name, "Enabled") == 0)
            flag.set = [set = flag.set](QObject &o, const Value &v) {
                // The old setter is kept inside the new one and runs only for true. A false value
                // becomes an "Invalid property value" error in the reader.
                if (v.tag != TagTrue)
                    throw InvalidValue{};
                set(o, v);
            };
    constexpr qint64 Lowest = 0, Highest = 2;
    // Equal low and high bounds leave a single acceptable value: 0 for Min here, 2 for Max below.
    p.push_back(intProperty<QSlider>(
        "Min", Lowest, Lowest, 0, [](const QSlider &s) { return qint64(s.minimum()); },
        [](QSlider &s, qint64 v) { s.setMinimum(int(v)); }));
    // The declared default is 10, so a slider whose maximum is 2 differs from it and stores Max.
    p.push_back(intProperty<QSlider>(
        "Max", Highest, Highest, 10, [](const QSlider &s) { return qint64(s.maximum()); },
        [](QSlider &s, qint64 v) { s.setMaximum(int(v)); }));
    p.push_back(intProperty<QSlider>(
        "Position", Lowest, Highest, 0, [](const QSlider &s) { return qint64(s.value()); },
        [](QSlider &s, qint64 v) { s.setValue(int(v)); }));
    return {&QSlider::staticMetaObject, std::move(p), {}};
}

ComponentClass groupBoxStreamed()
{
    std::vector<Property> p;
    // Bounds only: a stream that names Visible or Enabled for a group box fails as naming a
    // property that does not exist.
    addBounds(p);
    p.push_back(textProperty<QGroupBox>(
        "Caption", 1024, QString(), [](const QGroupBox &g) { return g.title(); },
        [](QGroupBox &g, const QString &t) {
            if (g.title() != t)
                g.setTitle(t);
        }));
    p.push_back(tabOrderProperty());
    return {&QGroupBox::staticMetaObject, std::move(p), {}};
}

ComponentClass lineEditStreamed()
{
    std::vector<Property> p;
    addControl(p);
    p.push_back(textProperty<QLineEdit>(
        "Text", 32767, QString(), [](const QLineEdit &e) { return e.text(); },
        [](QLineEdit &e, const QString &t) {
            // setText moves the cursor and clears the undo history even when the text is the same,
            // so equal text is left alone.
            if (e.text() != t)
                e.setText(t);
        }));
    // The two colours have no declared default and are written every time, while the font's face,
    // size and style are left out when they match theirs.
    p.push_back(colourProperty<QLineEdit>("Color", QPalette::Base));
    addWidgetFont<QLineEdit>(p);
    p.push_back(colourProperty<QLineEdit>("Font.Color", QPalette::Text));
    return {&QLineEdit::staticMetaObject, std::move(p), {}};
}

} // namespace platform::streamed
