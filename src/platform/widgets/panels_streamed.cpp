/*
 * Builds the property tables of the task panel and its items: named entries with getters, setters
 * and defaults, returned with the Qt meta-object of the class. addControl fills each list first,
 * then the class adds its own entries. The panel also hands over a function that lists its items
 * as objects.
 */
#include "platform/streamedproperties.h"
#include "platform/widgets/panels.h"

namespace platform::streamed {

ComponentClass taskPanelStreamed()
{
    std::vector<Property> p;
    addControl(p);
    p.push_back(
        textProperty<TaskPanel>("Caption", 1024, QString(), [](const TaskPanel &t) { return t.caption(); }, {}));
    addWidgetFont<TaskPanel>(p);
    addFontProperties<TaskPanel>(
        p, "HeaderFont.Name", "HeaderFont.Size", "HeaderFont.Style", [](const TaskPanel &t) { return t.headerFont(); },
        [](TaskPanel &t, const QFont &f) { t.setHeaderFont(f); });
    p.push_back(intProperty<TaskPanel>(
        "HeaderFont.Color", 0, 0xFFFFFFFFll, 0x00E75100, [](const TaskPanel &t) { return qint64(t.headerColor()); },
        [](TaskPanel &t, qint64 v) { t.setHeaderColor(checkedColour(v)); }));
    // The defaults below come from a fresh TaskPanelColors and so follow the struct; the header
    // colour above is spelled out and has to be kept equal to m_headerColor by hand.
    const TaskPanelColors declared;
    // The stored lambdas hold member by value because they outlive this call; p and declared are
    // used only during it.
    const auto colour = [&](const char *name, TColor TaskPanelColors::*member) {
        p.push_back(intProperty<TaskPanel>(
            name, 0, 0xFFFFFFFFll, qint64(declared.*member),
            [member](const TaskPanel &t) { return qint64(t.colors().*member); },
            [member](TaskPanel &t, qint64 v) {
                // colors() returns a copy, so one field is changed and the whole set handed back;
                // the other seven keep their values.
                TaskPanelColors c = t.colors();
                c.*member = checkedColour(v);
                t.setColors(c);
            }));
    };
    colour("Colors.BodyBorderColor", &TaskPanelColors::bodyBorder);
    colour("Colors.BodyColor", &TaskPanelColors::body);
    colour("Colors.CheckedFrameColor", &TaskPanelColors::checkedFrame);
    colour("Colors.GradientTo", &TaskPanelColors::headerGradientEnd);
    colour("Colors.GradientFrom", &TaskPanelColors::headerGradientStart);
    colour("Colors.SeparatorColor", &TaskPanelColors::separator);
    colour("Colors.ItemFontColor", &TaskPanelColors::itemFont);
    colour("Colors.HotTrackColor", &TaskPanelColors::hotTrack);
    // The cast is unchecked: o must be a TaskPanel.
    return {&TaskPanel::staticMetaObject, std::move(p), [](const QObject &o) {
                QList<QObject *> items;
                for (TaskPanelItem *item : static_cast<const TaskPanel &>(o).items())
                    items << item;
                return items;
            }};
}

ComponentClass taskPanelItemStreamed()
{
    std::vector<Property> p;
    addControl(p);
    p.push_back(textProperty<TaskPanelItem>(
        "Caption", 1024, QString(), [](const TaskPanelItem &i) { return i.text(); },
        [](TaskPanelItem &i, const QString &t) {
            if (i.text() != t)
                i.setText(t);
        }));
    return {&TaskPanelItem::staticMetaObject, std::move(p), {}};
}

} // namespace platform::streamed
