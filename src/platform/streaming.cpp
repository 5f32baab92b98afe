#include "platform/streaming.h"

#include "platform/files.h"
#include "platform/imagelist.h"
#include "platform/services.h"
#include "platform/widgets/components.h"

#include <QBuffer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QSlider>
#include <QStackedWidget>
#include <QStringDecoder>

#include <functional>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

namespace platform {

namespace {

const QString InvalidFormat = QStringLiteral("Invalid stream format");
const QString ReadError = QStringLiteral("Stream read error");

enum Tag : quint8 { TagFalse = 1, TagTrue = 2, TagInt = 3, TagString = 4, TagBinary = 5 };

// A value as it travels: texts and bytes both as bytes, texts in UTF-8.
struct Value {
    Tag tag = TagFalse;
    qint64 number = 0;
    QByteArray bytes;
    bool operator==(const Value &) const = default;
};

Value boolValue(bool b) { return {b ? TagTrue : TagFalse, 0, {}}; }
Value intValue(qint64 n) { return {TagInt, n, {}}; }
Value textValue(const QString &s) { return {TagString, 0, s.toUtf8()}; }
Value bytesValue(const QByteArray &b) { return {TagBinary, 0, b}; }

// Raised by a setter that is handed a value it cannot take.
struct InvalidValue {};

enum class Kind { Bool, Int, Text, Bytes };

struct Property {
    const char *name;
    Kind kind;
    std::function<Value(const QObject &)> get;
    // Empty for a property that is written for the record but never read.
    std::function<void(QObject &, const Value &)> set;
    std::optional<Value> declaredDefault;
    // Int: the range a value must lie in; Text: at most this many characters;
    // Bytes: at most this many bytes.
    qint64 low = 0;
    qint64 high = 0;
};

struct ComponentClass {
    const QMetaObject *type;
    std::vector<Property> properties;
    std::function<QList<QObject *>(const QObject &)> ownedChildren;
};

// --- Typed property makers: the getters and setters take the control's own
// class; the registry only hands them objects of that class.

template <typename T>
Property boolProperty(const char *name, std::optional<bool> declared, std::function<bool(const T &)> get,
                      std::function<void(T &, bool)> set)
{
    Property p{name, Kind::Bool, [get](const QObject &o) { return boolValue(get(static_cast<const T &>(o))); }, {},
               declared ? std::optional<Value>(boolValue(*declared)) : std::nullopt};
    if (set)
        p.set = [set](QObject &o, const Value &v) { set(static_cast<T &>(o), v.tag == TagTrue); };
    return p;
}

template <typename T>
Property intProperty(const char *name, qint64 low, qint64 high, std::optional<qint64> declared,
                     std::function<qint64(const T &)> get, std::function<void(T &, qint64)> set)
{
    Property p{name, Kind::Int, [get](const QObject &o) { return intValue(get(static_cast<const T &>(o))); }, {},
               declared ? std::optional<Value>(intValue(*declared)) : std::nullopt, low, high};
    if (set)
        p.set = [set](QObject &o, const Value &v) { set(static_cast<T &>(o), v.number); };
    return p;
}

template <typename T>
Property textProperty(const char *name, qint64 maxLength, std::optional<QString> declared,
                      std::function<QString(const T &)> get, std::function<void(T &, const QString &)> set)
{
    Property p{name, Kind::Text, [get](const QObject &o) { return textValue(get(static_cast<const T &>(o))); }, {},
               declared ? std::optional<Value>(textValue(*declared)) : std::nullopt, 0, maxLength};
    if (set)
        p.set = [set](QObject &o, const Value &v) {
            QStringDecoder decode(QStringDecoder::Utf8);
            const QString text = decode(v.bytes);
            if (decode.hasError())
                throw InvalidValue{};
            set(static_cast<T &>(o), text);
        };
    return p;
}

template <typename T>
Property bytesProperty(const char *name, qint64 maxSize, std::function<QByteArray(const T &)> get)
{
    return {name, Kind::Bytes, [get](const QObject &o) { return bytesValue(get(static_cast<const T &>(o))); }, {},
            std::nullopt, 0, maxSize};
}

// --- Colours: stored as the colour drawn, 0x00BBGGRR; a named system colour
// is taken as well when read.

TColor colourOf(const QColor &c)
{
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

TColor checkedColour(qint64 v)
{
    const auto c = quint64(v);
    if (c <= 0x00FFFFFFu || (c & ~quint64(0xFF)) == 0xFF000000u)
        return TColor(c);
    throw InvalidValue{};
}

void setRoleColour(QWidget &w, QPalette::ColorRole role, qint64 v)
{
    const QColor colour = toQColor(checkedColour(v));
    if (w.palette().color(role) == colour)
        return;
    QPalette pal = w.palette();
    pal.setColor(role, colour);
    w.setPalette(pal);
}

template <typename T>
Property colourProperty(const char *name, QPalette::ColorRole role)
{
    return intProperty<T>(
        name, 0, 0xFFFFFFFFll, std::nullopt, [role](const T &w) { return qint64(colourOf(w.palette().color(role))); },
        [role](T &w, qint64 v) { setRoleColour(w, role, v); });
}

// --- Fonts: face, points and style bits, against the desktop's classic
// default face.

constexpr int StyleBold = 1, StyleItalic = 2, StyleUnderline = 4, StyleStrikeOut = 8;

int styleOf(const QFont &f)
{
    return (f.bold() ? StyleBold : 0) | (f.italic() ? StyleItalic : 0) | (f.underline() ? StyleUnderline : 0) |
           (f.strikeOut() ? StyleStrikeOut : 0);
}

template <typename T>
void addFontProperties(std::vector<Property> &out, const char *nameProp, const char *sizeProp, const char *styleProp,
                       std::function<QFont(const T &)> get, std::function<void(T &, const QFont &)> set)
{
    out.push_back(textProperty<T>(
        nameProp, 255, QStringLiteral("MS Sans Serif"), [get](const T &w) { return get(w).family(); },
        [get, set](T &w, const QString &family) {
            if (family.isEmpty())
                throw InvalidValue{};
            QFont f = get(w);
            if (f.family() != family) {
                f.setFamily(family);
                set(w, f);
            }
        }));
    out.push_back(intProperty<T>(
        sizeProp, 1, 512, 8, [get](const T &w) { return qint64(std::max(1, get(w).pointSize())); },
        [get, set](T &w, qint64 points) {
            QFont f = get(w);
            if (f.pointSize() != points) {
                f.setPointSize(int(points));
                set(w, f);
            }
        }));
    out.push_back(intProperty<T>(
        styleProp, 0, 15, 0, [get](const T &w) { return qint64(styleOf(get(w))); },
        [get, set](T &w, qint64 style) {
            QFont f = get(w);
            if (styleOf(f) == style)
                return;
            f.setBold(style & StyleBold);
            f.setItalic(style & StyleItalic);
            f.setUnderline(style & StyleUnderline);
            f.setStrikeOut(style & StyleStrikeOut);
            set(w, f);
        }));
}

template <typename T>
void addWidgetFont(std::vector<Property> &out)
{
    addFontProperties<T>(
        out, "Font.Name", "Font.Size", "Font.Style", [](const T &w) { return w.font(); },
        [](T &w, const QFont &f) { w.setFont(f); });
}

// --- What every control stores: its bounds and its own visible and enabled
// flags (not whether its window happens to be on screen).

constexpr qint64 MinCoordinate = -32768, MaxCoordinate = 32767;

void addBounds(std::vector<Property> &out)
{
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

// The position of a control among its siblings in its window's tab order.
QList<QWidget *> tabSiblings(const QWidget &w)
{
    QWidget *parent = w.parentWidget();
    if (!parent)
        return {const_cast<QWidget *>(&w)};
    QList<QWidget *> out;
    QWidget *next = parent->nextInFocusChain();
    for (int guard = 0; next && next != parent && guard < 100000; ++guard, next = next->nextInFocusChain())
        if (next->parentWidget() == parent && !out.contains(next))
            out << next;
    if (!out.contains(&w))
        out << const_cast<QWidget *>(&w);
    return out;
}

Property tabOrderProperty()
{
    return intProperty<QWidget>(
        "TabOrder", 0, MaxCoordinate, std::nullopt,
        [](const QWidget &w) { return qint64(tabSiblings(w).indexOf(const_cast<QWidget *>(&w))); },
        [](QWidget &w, qint64 v) {
            QList<QWidget *> order = tabSiblings(w);
            const int from = int(order.indexOf(&w));
            const int to = int(std::min<qint64>(v, order.size() - 1));
            if (from == to)
                return;
            order.move(from, to);
            for (qsizetype i = 0; i + 1 < order.size(); ++i)
                QWidget::setTabOrder(order.at(i), order.at(i + 1));
        });
}

PageControl *pageControlOf(const TabSheet &page)
{
    // A page sits in the tab widget's stack, not directly in the tab widget.
    for (QWidget *up = page.parentWidget(); up; up = up->parentWidget())
        if (auto *pages = qobject_cast<PageControl *>(up))
            return pages;
    return nullptr;
}

std::vector<ComponentClass> buildRegistry()
{
    std::vector<ComponentClass> classes;
    const auto add = [&](const QMetaObject &type, std::vector<Property> properties,
                         std::function<QList<QObject *>(const QObject &)> children = {}) {
        classes.push_back({&type, std::move(properties), std::move(children)});
    };

    {
        std::vector<Property> p;
        addControl(p);
        add(QWidget::staticMetaObject, std::move(p));
    }
    {
        // The detection list: its look and its three display options, against
        // the list box's declared defaults (drive shown, extension and
        // numbers not).
        std::vector<Property> p;
        addControl(p);
        p.push_back(colourProperty<PlayListBox>("Color", QPalette::Base));
        addWidgetFont<PlayListBox>(p);
        p.push_back(colourProperty<PlayListBox>("Font.Color", QPalette::Text));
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
        add(PlayListBox::staticMetaObject, std::move(p));
    }
    {
        // The only track bar is the protection level's: levels 0 to 2, always
        // shown and usable. A stream that moves its range, hides it or locks
        // it would take the level out of the user's hands, so it is refused
        // as damaged rather than applied. The range comes before the
        // position, so that a stored position is checked against the range
        // in force.
        std::vector<Property> p;
        addControl(p);
        for (Property &flag : p)
            if (qstrcmp(flag.name, "Visible") == 0 || qstrcmp(flag.name, "Enabled") == 0)
                flag.set = [set = flag.set](QObject &o, const Value &v) {
                    if (v.tag != TagTrue)
                        throw InvalidValue{};
                    set(o, v);
                };
        constexpr qint64 Lowest = 0, Highest = 2;
        p.push_back(intProperty<QSlider>(
            "Min", Lowest, Lowest, 0, [](const QSlider &s) { return qint64(s.minimum()); },
            [](QSlider &s, qint64 v) { s.setMinimum(int(v)); }));
        p.push_back(intProperty<QSlider>(
            "Max", Highest, Highest, 10, [](const QSlider &s) { return qint64(s.maximum()); },
            [](QSlider &s, qint64 v) { s.setMaximum(int(v)); }));
        p.push_back(intProperty<QSlider>(
            "Position", Lowest, Highest, 0, [](const QSlider &s) { return qint64(s.value()); },
            [](QSlider &s, qint64 v) { s.setValue(int(v)); }));
        add(QSlider::staticMetaObject, std::move(p));
    }
    {
        std::vector<Property> p;
        addBounds(p);
        p.push_back(textProperty<QGroupBox>(
            "Caption", 1024, QString(), [](const QGroupBox &g) { return g.title(); },
            [](QGroupBox &g, const QString &t) {
                if (g.title() != t)
                    g.setTitle(t);
            }));
        p.push_back(tabOrderProperty());
        add(QGroupBox::staticMetaObject, std::move(p));
    }
    {
        std::vector<Property> p;
        addControl(p);
        p.push_back(textProperty<QLineEdit>(
            "Text", 32767, QString(), [](const QLineEdit &e) { return e.text(); },
            [](QLineEdit &e, const QString &t) {
                if (e.text() != t)
                    e.setText(t);
            }));
        p.push_back(colourProperty<QLineEdit>("Color", QPalette::Base));
        addWidgetFont<QLineEdit>(p);
        p.push_back(colourProperty<QLineEdit>("Font.Color", QPalette::Text));
        add(QLineEdit::staticMetaObject, std::move(p));
    }
    {
        std::vector<Property> p;
        addControl(p);
        p.push_back(intProperty<ProgressControl>("Min", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                 0, [](const ProgressControl &c) { return qint64(c.minimum()); }, {}));
        p.push_back(intProperty<ProgressControl>("Max", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                                 100, [](const ProgressControl &c) { return qint64(c.maximum()); }, {}));
        p.push_back(intProperty<ProgressControl>(
            "Position", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0,
            [](const ProgressControl &c) { return qint64(c.position()); },
            [](ProgressControl &c, qint64 v) { c.setPosition(int(v)); }));
        add(ProgressControl::staticMetaObject, std::move(p));
    }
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
        add(PageControl::staticMetaObject, std::move(p), [](const QObject &o) {
            const auto &c = static_cast<const PageControl &>(o);
            QList<QObject *> pages;
            for (int i = 0; i < c.pageCount(); ++i)
                pages << c.page(i);
            return pages;
        });
    }
    {
        // A page's own state; its shown-or-not is the page control's business.
        std::vector<Property> p;
        p.push_back(textProperty<TabSheet>("Caption", 1024, QString(), [](const TabSheet &t) { return t.caption(); },
                                           {}));
        p.push_back(intProperty<TabSheet>(
            "PageIndex", 0, MaxCoordinate, std::nullopt,
            [](const TabSheet &t) {
                const PageControl *c = pageControlOf(t);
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
                if (PageControl *c = pageControlOf(t))
                    c->setTabVisible(c->indexOf(&t), on);
            }));
        add(TabSheet::staticMetaObject, std::move(p));
    }
    {
        std::vector<Property> p;
        addControl(p);
        p.push_back(textProperty<TaskPanel>("Caption", 1024, QString(), [](const TaskPanel &t) { return t.caption(); },
                                            {}));
        addWidgetFont<TaskPanel>(p);
        addFontProperties<TaskPanel>(
            p, "HeaderFont.Name", "HeaderFont.Size", "HeaderFont.Style",
            [](const TaskPanel &t) { return t.headerFont(); }, [](TaskPanel &t, const QFont &f) { t.setHeaderFont(f); });
        p.push_back(intProperty<TaskPanel>(
            "HeaderFont.Color", 0, 0xFFFFFFFFll, 0x00E75100,
            [](const TaskPanel &t) { return qint64(t.headerColor()); },
            [](TaskPanel &t, qint64 v) { t.setHeaderColor(checkedColour(v)); }));
        const TaskPanelColors declared;
        const auto colour = [&](const char *name, TColor TaskPanelColors::*member) {
            p.push_back(intProperty<TaskPanel>(
                name, 0, 0xFFFFFFFFll, qint64(declared.*member),
                [member](const TaskPanel &t) { return qint64(t.colors().*member); },
                [member](TaskPanel &t, qint64 v) {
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
        add(TaskPanel::staticMetaObject, std::move(p), [](const QObject &o) {
            QList<QObject *> items;
            for (TaskPanelItem *item : static_cast<const TaskPanel &>(o).items())
                items << item;
            return items;
        });
    }
    {
        std::vector<Property> p;
        addControl(p);
        p.push_back(textProperty<TaskPanelItem>(
            "Caption", 1024, QString(), [](const TaskPanelItem &i) { return i.text(); },
            [](TaskPanelItem &i, const QString &t) {
                if (i.text() != t)
                    i.setText(t);
            }));
        add(TaskPanelItem::staticMetaObject, std::move(p));
    }
    {
        std::vector<Property> p;
        p.push_back(intProperty<ImageList>("Width", 1, 256, 16, [](const ImageList &l) { return qint64(l.imageSize().width()); },
                                           {}));
        p.push_back(intProperty<ImageList>("Height", 1, 256, 16,
                                           [](const ImageList &l) { return qint64(l.imageSize().height()); }, {}));
        p.push_back(intProperty<ImageList>("Count", 0, 65535, 0, [](const ImageList &l) { return qint64(l.count()); },
                                           {}));
        p.push_back(bytesProperty<ImageList>("Bitmap", MaxStreamSize, [](const ImageList &l) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            l.strip().save(&buffer, "PNG");
            return png;
        }));
        add(ImageList::staticMetaObject, std::move(p));
    }
    return classes;
}

const ComponentClass *classOf(const QObject &o)
{
    static const std::vector<ComponentClass> registry = buildRegistry();
    for (const QMetaObject *type = o.metaObject(); type; type = type->superClass())
        for (const ComponentClass &c : registry)
            if (c.type == type)
                return &c;
    return nullptr;
}

// --- Writing

void putVarint(QByteArray &out, quint64 v)
{
    do {
        quint8 byte = v & 0x7F;
        v >>= 7;
        if (v)
            byte |= 0x80;
        out.append(char(byte));
    } while (v);
}

void putName(QByteArray &out, const QByteArray &name)
{
    const QByteArray n = name.left(255);
    out.append(char(quint8(n.size())));
    out.append(n);
}

void putValue(QByteArray &out, const Value &v)
{
    out.append(char(v.tag));
    switch (v.tag) {
    case TagFalse:
    case TagTrue:
        break;
    case TagInt:
        putVarint(out, (quint64(v.number) << 1) ^ quint64(v.number >> 63));
        break;
    case TagString:
    case TagBinary:
        putVarint(out, quint64(v.bytes.size()));
        out.append(v.bytes);
        break;
    }
}

void putComponent(QByteArray &out, const QObject &o)
{
    putName(out, o.metaObject()->className());
    putName(out, o.objectName().toLatin1());
    const ComponentClass *c = classOf(o);
    QList<std::pair<const char *, Value>> stored;
    if (c)
        for (const Property &p : c->properties) {
            Value v = p.get(o);
            if (!p.declaredDefault || !(*p.declaredDefault == v))
                stored.append({p.name, std::move(v)});
        }
    putVarint(out, quint64(stored.size()));
    for (const auto &[name, value] : stored) {
        putName(out, name);
        putValue(out, value);
    }
    const QList<QObject *> children = c && c->ownedChildren ? c->ownedChildren(o) : QList<QObject *>();
    putVarint(out, quint64(children.size()));
    for (const QObject *child : children)
        putComponent(out, *child);
}

QByteArray header()
{
    QByteArray out(StreamSignature, 4);
    out.append(char(StreamVersion));
    return out;
}

// --- Reading

class Reader {
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    void root(QObject &target)
    {
        if (m_data.size() < 4 || !m_data.startsWith(QByteArray(StreamSignature, 4)))
            throw Error(InvalidFormat);
        m_pos = 4;
        const int version = byte();
        if (version != StreamVersion)
            throw Error(QStringLiteral("Stream version %1 is not supported").arg(version));
        const QByteArray className = name();
        const QByteArray componentName = name();
        if (className != target.metaObject()->className() || componentName != target.objectName().toLatin1())
            throw Error(QStringLiteral("Stream holds %1 of class %2, not %3 of class %4")
                            .arg(QString::fromLatin1(componentName), QString::fromLatin1(className),
                                 target.objectName(), QString::fromLatin1(target.metaObject()->className())));
        body(target, 1);
        if (m_pos != m_data.size())
            throw Error(InvalidFormat);
    }

private:
    qsizetype left() const { return m_data.size() - m_pos; }

    int byte()
    {
        if (left() < 1)
            throw Error(ReadError);
        return quint8(m_data.at(m_pos++));
    }

    quint64 varint()
    {
        quint64 v = 0;
        for (int shift = 0;; shift += 7) {
            const int b = byte();
            // Ten groups of seven bits hold 64; the tenth may carry one.
            if (shift == 63 && (b & 0xFE))
                throw Error(InvalidFormat);
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
            if (shift == 63)
                throw Error(InvalidFormat);
        }
    }

    // A count of things each at least one byte long cannot exceed what is left.
    qsizetype count()
    {
        const quint64 n = varint();
        if (n > quint64(left()))
            throw Error(InvalidFormat);
        return qsizetype(n);
    }

    QByteArray bytes(quint64 length)
    {
        if (length > quint64(left()))
            throw Error(ReadError);
        const QByteArray out = m_data.mid(m_pos, qsizetype(length));
        m_pos += qsizetype(length);
        return out;
    }

    QByteArray name()
    {
        const int length = byte();
        if (length == 0)
            throw Error(InvalidFormat);
        const QByteArray n = bytes(quint64(length));
        for (char ch : n) {
            const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                            ch == '_' || ch == '.' || ch == ':';
            if (!ok)
                throw Error(InvalidFormat);
        }
        return n;
    }

    Value value()
    {
        Value v;
        const int tag = byte();
        switch (tag) {
        case TagFalse:
            v.tag = TagFalse;
            break;
        case TagTrue:
            v.tag = TagTrue;
            break;
        case TagInt: {
            v.tag = TagInt;
            const quint64 z = varint();
            v.number = qint64(z >> 1) ^ -qint64(z & 1);
            break;
        }
        case TagString:
        case TagBinary:
            v.tag = Tag(tag);
            v.bytes = bytes(varint());
            break;
        default:
            throw Error(InvalidFormat);
        }
        return v;
    }

    void body(QObject &target, int depth)
    {
        const ComponentClass *c = classOf(target);
        const QString owner = target.objectName();
        for (qsizetype n = count(); n > 0; --n) {
            const QByteArray propertyName = name();
            const Value v = value();
            const auto fail = [&](const QString &why) {
                return Error(QStringLiteral("Error reading %1.%2: %3")
                                 .arg(owner, QString::fromLatin1(propertyName), why));
            };
            const Property *p = nullptr;
            if (c)
                for (const Property &candidate : c->properties)
                    if (propertyName == candidate.name)
                        p = &candidate;
            if (!p)
                throw fail(QStringLiteral("Property %1 does not exist").arg(QString::fromLatin1(propertyName)));
            if (!p->set)
                throw fail(QStringLiteral("Property %1 is read-only").arg(QString::fromLatin1(propertyName)));
            if (!accepts(*p, v))
                throw fail(QStringLiteral("Invalid property value"));
            try {
                p->set(target, v);
            } catch (const InvalidValue &) {
                throw fail(QStringLiteral("Invalid property value"));
            }
        }

        const QList<QObject *> owned = c && c->ownedChildren ? c->ownedChildren(target) : QList<QObject *>();
        const qsizetype children = count();
        if (children > 0 && depth >= MaxStreamDepth)
            throw Error(InvalidFormat);
        for (qsizetype n = children; n > 0; --n) {
            const QByteArray className = name();
            const QByteArray componentName = name();
            QObject *child = nullptr;
            for (QObject *candidate : owned)
                if (candidate->objectName().toLatin1() == componentName)
                    child = candidate;
            if (!child || className != child->metaObject()->className())
                throw Error(QStringLiteral("Error reading %1: component %2 of class %3 not found")
                                .arg(owner, QString::fromLatin1(componentName), QString::fromLatin1(className)));
            body(*child, depth + 1);
        }
    }

    static bool accepts(const Property &p, const Value &v)
    {
        switch (p.kind) {
        case Kind::Bool:
            return v.tag == TagFalse || v.tag == TagTrue;
        case Kind::Int:
            return v.tag == TagInt && v.number >= p.low && v.number <= p.high;
        case Kind::Text:
            // At most four bytes a character; the setter checks the text.
            return v.tag == TagString && v.bytes.size() <= p.high * 4 &&
                   QString::fromUtf8(v.bytes).size() <= p.high;
        case Kind::Bytes:
            return v.tag == TagBinary && v.bytes.size() <= p.high;
        }
        return false;
    }

    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray writeComponent(const QObject &root)
{
    QByteArray out = header();
    putComponent(out, root);
    return out;
}

void readComponent(const QByteArray &stream, QObject &root)
{
    Reader(stream).root(root);
}

void writeComponentFile(const QString &path, const QObject &root)
{
    writeFileAtomically(path, writeComponent(root));
}

void readComponentFile(const QString &path, QObject &root)
{
    QByteArray content;
    {
        FileStream file(path);
        char block[16384];
        while (true) {
            const qint64 n = file.read(block, sizeof block);
            if (n < 0)
                throw Error(ReadError);
            if (n == 0)
                break;
            if (content.size() + n > MaxStreamSize)
                throw Error(InvalidFormat);
            content.append(block, qsizetype(n));
        }
    }
    readComponent(content, root);
}

QByteArray emptyComponentStream(const QMetaObject &type, const QString &name)
{
    QByteArray out = header();
    putName(out, type.className());
    putName(out, name.toLatin1());
    putVarint(out, 0);
    putVarint(out, 0);
    return out;
}

} // namespace platform
