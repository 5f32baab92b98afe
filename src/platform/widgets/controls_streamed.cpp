/*
 * Describes a page control and its pages to the property streaming as two tables of named
 * properties, each with a getter and, where one is given, a setter. The page control's table also
 * names its child objects by listing its pages in tab order. A page's place and tab visibility are
 * not kept in the page, so they are looked up through its parents at each call.
 */
#include "platform/streamedproperties.h"
#include "platform/widgets/controls.h"

namespace platform::streamed {

namespace {

// The nearest page control above the page wins, so with nested controls a page finds the inner
// one. Null means the page has not been put into any, and callers must allow for that.
PageControl *pageControlOf(const TabSheet &page)
{
    // A page sits in the tab widget's stack, not directly in the tab widget.
    for (QWidget *up = page.parentWidget(); up; up = up->parentWidget())
        if (auto *pages = qobject_cast<PageControl *>(up))
            return pages;
    return nullptr;
}

} // namespace

ComponentClass pageControlStreamed()
{
    // A page control owns its pages; the controls on the pages belong to
    // the window.
    std::vector<Property> p;
    addControl(p);
    addWidgetFont<PageControl>(p);
    p.push_back(textProperty<PageControl>(
        "ActivePage", 255, QString(),
        [](const PageControl &c) { return c.activePage() ? c.activePage()->objectName() : QString(); },
        [](PageControl &c, const QString &name) {
            // The first page with this object name is taken, so pages have to be added and named
            // before this property is set. A name no page bears is refused.
            for (int i = 0; i < c.pageCount(); ++i)
                if (c.page(i)->objectName() == name) {
                    c.setActivePage(c.page(i));
                    return;
                }
            throw InvalidValue{};
        }));
    p.push_back(boolProperty<PageControl>(
        "TabsVisible", true, [](const PageControl &c) { return c.tabsVisible(); },
        [](PageControl &c, bool on) {
            if (c.tabsVisible() != on)
                c.setTabsVisible(on);
        }));
    return {&PageControl::staticMetaObject, std::move(p), [](const QObject &o) {
                const auto &c = static_cast<const PageControl &>(o);
                QList<QObject *> pages;
                for (int i = 0; i < c.pageCount(); ++i)
                    pages << c.page(i);
                return pages;
            }};
}

ComponentClass tabSheetStreamed()
{
    // A page's own state; its shown-or-not is the page control's business.
    std::vector<Property> p;
    p.push_back(textProperty<TabSheet>("Caption", 1024, QString(), [](const TabSheet &t) { return t.caption(); }, {}));
    p.push_back(intProperty<TabSheet>("PageIndex", 0, MaxCoordinate, std::nullopt,
                                      [](const TabSheet &t) {
                                          const PageControl *c = pageControlOf(t);
                                          // indexOf() takes a non-const pointer but only compares
                                          // it. Its -1 for a widget that is no tab is raised to 0,
                                          // the lowest index the property allows.
                                          return qint64(c ? std::max(0, c->indexOf(const_cast<TabSheet *>(&t))) : 0);
                                      },
                                      {}));
    p.push_back(boolProperty<TabSheet>(
        "TabVisible", true,
        [](const TabSheet &t) {
            const PageControl *c = pageControlOf(t);
            return !c || c->isTabVisible(c->indexOf(const_cast<TabSheet *>(&t)));
        },
        [](TabSheet &t, bool on) {
            // For a page outside any page control the value is dropped, as there is no tab to show
            // or hide.
            if (PageControl *c = pageControlOf(t))
                c->setTabVisible(c->indexOf(&t), on);
        }));
    return {&TabSheet::staticMetaObject, std::move(p), {}};
}

} // namespace platform::streamed
