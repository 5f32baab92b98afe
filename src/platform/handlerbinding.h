#pragma once
// The one way a control's event reaches its handler: the window's member
// function, run as an event handler (a failure shown in the error box, the
// rest of the handler skipped), with the control as its sender. What counts
// as the control's event follows from its kind.

#include "platform/handlers.h"
#include "platform/timers.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/lists.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace platform {

template <class Window>
using Handler = void (Window::*)(QObject *Sender);

namespace detail {
template <class Window>
auto runs(Window *window, QObject *sender, Handler<Window> handler)
{
    // Copies: a handler asked for while work runs aside runs after it.
    return [window, sender, handler] { runHandler(window, [window, sender, handler] { (window->*handler)(sender); }); };
}
} // namespace detail

// A menu item or toolbar button: chosen.
template <class Window>
void bind(Window *window, QAction *item, Handler<Window> handler)
{
    QObject::connect(item, &QAction::triggered, window, detail::runs(window, item, handler));
}

// A button, side-bar item or switch: clicked.
template <class Window>
void bind(Window *window, QAbstractButton *button, Handler<Window> handler)
{
    QObject::connect(button, &QAbstractButton::clicked, window, detail::runs(window, button, handler));
}

// A check box: its tick changes, whoever changes it.
template <class Window>
void bind(Window *window, QCheckBox *box, Handler<Window> handler)
{
    QObject::connect(box, &QAbstractButton::toggled, window, detail::runs(window, box, handler));
}

// A radio button: it becomes the selected one, by click or by program.
template <class Window>
void bind(Window *window, QRadioButton *button, Handler<Window> handler)
{
    QObject::connect(button, &QAbstractButton::toggled, window,
                     [run = detail::runs(window, button, handler)](bool selected) {
                         if (selected)
                             run();
                     });
}

// A track bar: its position changes.
template <class Window>
void bind(Window *window, QAbstractSlider *bar, Handler<Window> handler)
{
    onTrackBarChange(bar, window, detail::runs(window, bar, handler));
}

// The detection list: a row is clicked.
template <class Window>
void bind(Window *window, PlayListBox *list, Handler<Window> handler)
{
    QObject::connect(list, &PlayListBox::rowPicked, window, detail::runs(window, list, handler));
}

// An edit: its text changes, whoever changes it.
template <class Window>
void bind(Window *window, QLineEdit *edit, Handler<Window> handler)
{
    QObject::connect(edit, &QLineEdit::textChanged, window, detail::runs(window, edit, handler));
}

// A timer: every tick. A tick has no sending control.
template <class Window, class Timer>
requires requires(Timer &t)
{
    t.setOnTimer(std::function<void()>());
}
void bind(Window *window, Timer *timer, Handler<Window> handler)
{
    timer->setOnTimer(detail::runs(window, nullptr, handler));
}

// A navigation tree: its selection changes; the handler gets the node now
// selected, or none.
template <class Window>
void bind(Window *window, QTreeWidget *tree, void (Window::*handler)(QTreeWidgetItem *node))
{
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, window, [window, tree, handler] {
        QTreeWidgetItem *selected = tree->selectedItems().value(0);
        runHandler(window, [window, handler, selected] { (window->*handler)(selected); });
    });
}

} // namespace platform
