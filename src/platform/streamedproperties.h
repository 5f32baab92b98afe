#pragma once
// What a component class streams: its stored properties, each with a getter,
// a setter, a declared default and a range, and the child components it
// owns. Each class declares its own beside itself (widgets/*_streamed.cpp,
// streamedproperties.cpp for Qt's own controls); streaming.cpp collects them
// in one table and holds the reader and the writer.

#include "platform/colors.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>
#include <QStringDecoder>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

struct QMetaObject;

namespace platform::streamed {

enum Tag : quint8 { TagFalse = 1, TagTrue = 2, TagInt = 3, TagString = 4, TagBinary = 5 };

// A value as it travels: texts and bytes both as bytes, texts in UTF-8.
struct Value {
    Tag tag = TagFalse;
    qint64 number = 0;
    QByteArray bytes;
    bool operator==(const Value &) const = default;
};

inline Value boolValue(bool b)
{
    return {b ? TagTrue : TagFalse, 0, {}};
}
inline Value intValue(qint64 n)
{
    return {TagInt, n, {}};
}
inline Value textValue(const QString &s)
{
    return {TagString, 0, s.toUtf8()};
}
inline Value bytesValue(const QByteArray &b)
{
    return {TagBinary, 0, b};
}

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
// class; the table only hands them objects of that class.

template <typename T>
Property boolProperty(const char *name, std::optional<bool> declared, std::function<bool(const T &)> get,
                      std::function<void(T &, bool)> set)
{
    Property p{name,
               Kind::Bool,
               [get](const QObject &o) { return boolValue(get(static_cast<const T &>(o))); },
               {},
               declared ? std::optional<Value>(boolValue(*declared)) : std::nullopt};
    if (set)
        p.set = [set](QObject &o, const Value &v) { set(static_cast<T &>(o), v.tag == TagTrue); };
    return p;
}

template <typename T>
Property intProperty(const char *name, qint64 low, qint64 high, std::optional<qint64> declared,
                     std::function<qint64(const T &)> get, std::function<void(T &, qint64)> set)
{
    Property p{name,
               Kind::Int,
               [get](const QObject &o) { return intValue(get(static_cast<const T &>(o))); },
               {},
               declared ? std::optional<Value>(intValue(*declared)) : std::nullopt,
               low,
               high};
    if (set)
        p.set = [set](QObject &o, const Value &v) { set(static_cast<T &>(o), v.number); };
    return p;
}

template <typename T>
Property textProperty(const char *name, qint64 maxLength, std::optional<QString> declared,
                      std::function<QString(const T &)> get, std::function<void(T &, const QString &)> set)
{
    Property p{name,
               Kind::Text,
               [get](const QObject &o) { return textValue(get(static_cast<const T &>(o))); },
               {},
               declared ? std::optional<Value>(textValue(*declared)) : std::nullopt,
               0,
               maxLength};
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
    return {name,   Kind::Bytes,  [get](const QObject &o) { return bytesValue(get(static_cast<const T &>(o))); },
            {},     std::nullopt, 0,
            maxSize};
}

// --- Colours: stored as the colour drawn, 0x00BBGGRR; a named system colour
// is taken as well when read.

TColor colourOf(const QColor &c);
// The colour a stored value names; throws InvalidValue for one that names none.
TColor checkedColour(qint64 v);
void setRoleColour(QWidget &w, QPalette::ColorRole role, qint64 v);

template <typename T>
Property colourProperty(const char *name, QPalette::ColorRole role)
{
    return intProperty<T>(
        name, 0, 0xFFFFFFFFll, std::nullopt, [role](const T &w) { return qint64(colourOf(w.palette().color(role))); },
        [role](T &w, qint64 v) { setRoleColour(w, role, v); });
}

// --- Fonts: face, points and style bits, against the desktop's classic
// default face.

inline constexpr int StyleBold = 1, StyleItalic = 2, StyleUnderline = 4, StyleStrikeOut = 8;

int styleOf(const QFont &f);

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

inline constexpr qint64 MinCoordinate = -32768, MaxCoordinate = 32767;

void addBounds(std::vector<Property> &out);
void addControl(std::vector<Property> &out);
// The position of a control among its siblings in its window's tab order.
Property tabOrderProperty();

// --- The declarations, one for each streamed class, each beside its class.
// A class that declares none streams as its nearest declared base.

ComponentClass widgetStreamed();          // streamedproperties.cpp: every QWidget
ComponentClass sliderStreamed();          // streamedproperties.cpp
ComponentClass groupBoxStreamed();        // streamedproperties.cpp
ComponentClass lineEditStreamed();        // streamedproperties.cpp
ComponentClass playListBoxStreamed();     // widgets/lists_streamed.cpp
ComponentClass progressControlStreamed(); // widgets/indicators_streamed.cpp
ComponentClass pageControlStreamed();     // widgets/controls_streamed.cpp
ComponentClass tabSheetStreamed();        // widgets/controls_streamed.cpp
ComponentClass taskPanelStreamed();       // widgets/panels_streamed.cpp
ComponentClass taskPanelItemStreamed();   // widgets/panels_streamed.cpp
ComponentClass imageListStreamed();       // imagelist_streamed.cpp

} // namespace platform::streamed
