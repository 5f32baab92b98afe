#pragma once
// The four colour schemes of the main window, kept in a class of their own
// and made with the settings window, whose radio buttons choose them. They
// see the main window only through SchemeView.

#include "platform/colors.h"
#include "platform/widgets/panels.h"

#include <QObject>

#include <memory>

class TForm1;
class TOptions;

namespace settings {

// What a scheme paints: the main menu's painter, the two side headers and
// the two task bars, nothing else.
class SchemeView {
public:
    SchemeView() = default;
    SchemeView(const SchemeView &) = delete;
    SchemeView &operator=(const SchemeView &) = delete;
    virtual ~SchemeView() = default;

    virtual void paintMainMenu(platform::TColor imageMargin, platform::TColor selectionFill) = 0;
    virtual void paintHeaders(platform::TColor leftFrom, platform::TColor leftTo, platform::TColor rightFrom,
                              platform::TColor rightTo) = 0;
    virtual void paintTaskBars(const platform::TaskPanelColors &bars) = 0;
};

class Schemes : public QObject {
public:
    enum Choice { Standard, Red, Green, Grey };

    // Owned by parent; the view is the schemes' own.
    Schemes(std::unique_ptr<SchemeView> view, QObject *parent = nullptr);

    // Nothing records which one is in force: the look is whatever the last
    // choice painted.
    void choose(Choice scheme);

private:
    std::unique_ptr<SchemeView> m_view;
};

// The schemes of a settings window, made with it.
Schemes &of(TOptions &options);
// Makes them, painting the main window; the settings window owns them.
void attach(TOptions &options, TForm1 &form);

} // namespace settings
