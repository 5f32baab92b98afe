/*
 * Builds the table that ties property names such as ItemHeight and ShowDrive to PlayListBox. The
 * integer and boolean entries pair a name with one lambda that reads the box and one that calls
 * its setter. The finished list is returned together with the class's meta-object.
 */
#include "platform/streamedproperties.h"
#include "platform/widgets/lists.h"

namespace platform::streamed {

ComponentClass playListBoxStreamed()
{
    // The detection list: its look and its three display options, against
    // the list box's declared defaults (drive shown, extension and
    // numbers not).
    std::vector<Property> p;
    addControl(p);
    p.push_back(colourProperty<PlayListBox>("Color", QPalette::Base));
    addWidgetFont<PlayListBox>(p);
    p.push_back(colourProperty<PlayListBox>("Font.Color", QPalette::Text));
    // The bounds 0 and 255 fit an int, so the cast back from qint64 loses nothing for values
    // between them.
    p.push_back(intProperty<PlayListBox>(
        "ItemHeight", 0, 255, 0, [](const PlayListBox &l) { return qint64(l.itemHeight()); },
        [](PlayListBox &l, qint64 v) { l.setItemHeight(int(v)); }));
    p.push_back(boolProperty<PlayListBox>(
        "ShowNumbers", false, [](const PlayListBox &l) { return l.showNumbers(); },
        [](PlayListBox &l, bool on) { l.setShowNumbers(on); }));
    p.push_back(boolProperty<PlayListBox>(
        "ShowExtension", false, [](const PlayListBox &l) { return l.showExtension(); },
        [](PlayListBox &l, bool on) { l.setShowExtension(on); }));
    p.push_back(boolProperty<PlayListBox>(
        "ShowDrive", true, [](const PlayListBox &l) { return l.showDrive(); },
        [](PlayListBox &l, bool on) { l.setShowDrive(on); }));
    return {&PlayListBox::staticMetaObject, std::move(p), {}};
}

} // namespace platform::streamed
