// What a screen reader learns of our widgets, and of a few of the toolkit's
// as the windows use them.

#include "platform/widgets/accessibility.h"

#include "platform/widgets/indicators.h"
#include "platform/widgets/lists.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

namespace platform {

namespace {

QString withoutMnemonics(QString text)
{
    // "&&" stands for one "&"; a lone "&" marks the next letter.
    for (qsizetype i = text.indexOf(QLatin1Char('&')); i >= 0 && i < text.size();
         i = text.indexOf(QLatin1Char('&'), i + 1))
        text.remove(i, 1);
    return text;
}

// A widget read by its name alone. The toolkit would also read its hint
// as a description, which for our widgets is the name once more, and give
// a widget with no name of its own its group box's title or the text of a
// label that points at it.
class OwnWidgetAccessible : public QAccessibleWidget {
public:
    OwnWidgetAccessible(QWidget *w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName();
        case QAccessible::Description:
            return widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// A lamp or LED: whether it is lit, or blinking.
class LampAccessible : public OwnWidgetAccessible {
public:
    explicit LampAccessible(QWidget *w) : OwnWidgetAccessible(w, QAccessible::Indicator) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return lampStateText(widget());
        return OwnWidgetAccessible::text(t);
    }
};

// The progress controls and the protection-level bar: a value between a
// lowest and a highest one, read but not set.
class ValueAccessible : public OwnWidgetAccessible, public QAccessibleValueInterface {
public:
    explicit ValueAccessible(QWidget *w) : OwnWidgetAccessible(w, QAccessible::ProgressBar) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return OwnWidgetAccessible::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(value()) + QLatin1Char('%');
        return OwnWidgetAccessible::text(t);
    }
    QVariant currentValue() const override { return value(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return range().second; }
    QVariant minimumValue() const override { return range().first; }
    QVariant minimumStepSize() const override { return 1; }

private:
    int value() const
    {
        if (auto *p = qobject_cast<ProgressControl *>(widget()))
            return p->position();
        return static_cast<BarIndicator *>(widget())->value();
    }
    std::pair<int, int> range() const
    {
        if (auto *p = qobject_cast<ProgressControl *>(widget()))
            return {p->minimum(), p->maximum()};
        return {0, 100};
    }
};

// A button of a toolbar: its name is its command, its hint says the same,
// so it has no description unless one is given.
class ToolBarButtonAccessible : public OwnWidgetAccessible {
public:
    explicit ToolBarButtonAccessible(QWidget *w) : OwnWidgetAccessible(w, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return withoutMnemonics(button()->text());
        return OwnWidgetAccessible::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = OwnWidgetAccessible::state();
        s.pressed = button()->isDown();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + OwnWidgetAccessible::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() || action == toggleAction()) {
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        OwnWidgetAccessible::doAction(action);
    }

private:
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
};

// The recent-documents button: its action opens the list of documents, as
// a press of Space does. The toolkit's own does nothing for a button whose
// press opens its menu. The menu runs its own loop, so it opens once the
// screen reader's call has returned.
class RecentMenuAccessible : public OwnWidgetAccessible {
public:
    explicit RecentMenuAccessible(QWidget *w) : OwnWidgetAccessible(w, QAccessible::ButtonMenu) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return withoutMnemonics(button()->text());
        return OwnWidgetAccessible::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = OwnWidgetAccessible::state();
        s.hasPopup = true;
        s.expanded = button()->menu() && button()->menu()->isVisible();
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << showMenuAction() << pressAction();
        return names + OwnWidgetAccessible::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction()) {
            if (widget()->isEnabled())
                QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
            return;
        }
        OwnWidgetAccessible::doAction(action);
    }

private:
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
};

// A label reads its own text; an empty one reads as nothing rather than as
// the label that points at it or as its group box's title.
class LabelAccessible : public OwnWidgetAccessible {
public:
    explicit LabelAccessible(QWidget *w) : OwnWidgetAccessible(w, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return plainText();
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return widget()->toolTip();
        return OwnWidgetAccessible::text(t);
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto rels = OwnWidgetAccessible::relations(match);
        QWidget *buddy = label()->buddy();
        if ((match & QAccessible::Labelled) && buddy)
            rels.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        return rels;
    }

private:
    QLabel *label() const { return static_cast<QLabel *>(widget()); }
    QString plainText() const
    {
        QString text = label()->text();
        if (label()->textFormat() == Qt::RichText ||
            (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        return label()->buddy() ? withoutMnemonics(text) : text;
    }
};

// What a screen reader sees of the switch: a check box whose press, and
// whose toggle, do what a click does, handler included. The toolkit's own
// button would only move the lever for a checkable button, leaving a user
// who cannot click no way to run the switch's command.
class ToggleSwitchAccessible : public OwnWidgetAccessible {
public:
    explicit ToggleSwitchAccessible(QWidget *w) : OwnWidgetAccessible(w, QAccessible::CheckBox) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = OwnWidgetAccessible::state();
        s.checkable = true;
        s.checked = switchWidget()->isChecked();
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << pressAction() << toggleAction();
        return names + OwnWidgetAccessible::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() || action == toggleAction()) {
            if (widget()->isEnabled())
                switchWidget()->click();
            return;
        }
        OwnWidgetAccessible::doAction(action);
    }

private:
    ToggleSwitch *switchWidget() const { return static_cast<ToggleSwitch *>(widget()); }
};

bool isLine(const QFrame *frame)
{
    return frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine;
}

QAccessibleInterface *ownWidgetInterface(const QString &className, QWidget *w)
{
    if (className == QLatin1String("platform::ProgressControl") || className == QLatin1String("platform::BarIndicator"))
        return new ValueAccessible(w);
    if (className == QLatin1String("platform::Led") || className == QLatin1String("platform::Lamp"))
        return new LampAccessible(w);
    if (className == QLatin1String("platform::ToggleSwitch"))
        return new ToggleSwitchAccessible(w);
    if (className == QLatin1String("platform::RecentMenuButton"))
        return new RecentMenuAccessible(w);
    return nullptr;
}

QAccessibleInterface *toolkitWidgetInterface(const QString &className, QWidget *w)
{
    if (className == QLatin1String("QToolBarSeparator"))
        return new OwnWidgetAccessible(w, QAccessible::Separator);
    if (className == QLatin1String("QFrame") && isLine(static_cast<QFrame *>(w)))
        return new OwnWidgetAccessible(w, QAccessible::Separator);
    if (className == QLatin1String("QToolButton") && qobject_cast<QToolBar *>(w->parentWidget()) &&
        !w->objectName().startsWith(QLatin1String("qt_")))
        return new ToolBarButtonAccessible(w);
    if (className == QLatin1String("QLabel")) {
        auto *label = static_cast<QLabel *>(w);
        // Pictures and animations keep the toolkit's own.
        if (label->pixmap().isNull() && !label->movie())
            return new LabelAccessible(w);
    }
    return nullptr;
}

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (QAccessibleInterface *iface = ownWidgetInterface(className, w))
        return iface;
    return toolkitWidgetInterface(className, w);
}

} // namespace

QString lampStateText(const QWidget *lamp)
{
    if (auto *led = qobject_cast<const Led *>(lamp)) {
        if (led->active())
            return QStringLiteral("Мигает");
        return led->lit() ? QStringLiteral("Горит") : QStringLiteral("Не горит");
    }
    if (auto *l = qobject_cast<const Lamp *>(lamp))
        return l->lit() ? QStringLiteral("Горит") : QStringLiteral("Не горит");
    return {};
}

void installAccessibility()
{
    // After the toolkit's own, which the application installs as it is
    // made, so that ours are asked first.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void announceDescription(QWidget *w)
{
    QAccessibleEvent event(w, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void announceValue(QWidget *w, int value)
{
    // Only the progress control the chosen style shows is read out; the
    // two hidden ones move along with it in silence.
    if (!w->isVisible())
        return;
    QAccessibleValueChangeEvent event(w, value);
    QAccessible::updateAccessibility(&event);
}

} // namespace platform
