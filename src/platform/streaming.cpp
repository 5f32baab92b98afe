/*
 * Turns a component and the children it owns into a compact byte stream, and applies such a stream
 * to components that already exist. Both directions are driven by one class table: writing asks
 * each property's getter and leaves out values equal to their declared default, while reading
 * looks up each name, checks the value and calls the setter. The writing functions and the Reader
 * mirror each other field by field, so a change of layout has to be made on both sides. Reading
 * assigns as it parses and has no rollback. The file functions at the end only move whole streams
 * between disk and memory.
 */
#include "platform/streaming.h"

#include "platform/files.h"
#include "platform/error.h"
#include "platform/streamedproperties.h"

#include <QMetaObject>

#include <vector>

namespace platform {

namespace {

using namespace streamed;

// The first reports bytes that break the format, the second data that ends too early or a file
// read that fails.
const QString InvalidFormat = QStringLiteral("Invalid stream format");
const QString ReadError = QStringLiteral("Stream read error");

// Every streamed class, each declared beside its class.
const std::vector<ComponentClass> &registry()
{
    // Built on the first call and unchanged afterwards, so pointers into it stay valid. The order
    // of entries does not matter, because classOf compares exact types.
    static const std::vector<ComponentClass> table = {
        widgetStreamed(),      sliderStreamed(),          groupBoxStreamed(),    lineEditStreamed(),
        playListBoxStreamed(), progressControlStreamed(), pageControlStreamed(), tabSheetStreamed(),
        taskPanelStreamed(),   taskPanelItemStreamed(),   imageListStreamed(),
    };
    return table;
}

// Climbs from the object's actual class towards QObject, so the nearest declared class wins over a
// more general one such as the QWidget entry. Returns null when no class on the way is declared;
// callers then treat the object as having no properties and no children.
const ComponentClass *classOf(const QObject &o)
{
    for (const QMetaObject *type = o.metaObject(); type; type = type->superClass())
        for (const ComponentClass &c : registry())
            if (c.type == type)
                return &c;
    return nullptr;
}

// --- Writing

void putVarint(QByteArray &out, quint64 v)
{
    // The loop tests at its end so that zero still produces one byte. For example, 300 becomes
    // 0xAC 0x02: the low seven bits with the continuation bit set, then the remaining 2.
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
    // The length has to fit in one byte, so anything beyond 255 bytes is cut.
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
        // Zigzag keeps small negative numbers short: 3 becomes 6 and -3 becomes 5. The left shift
        // is done unsigned so that large values cannot overflow a signed type.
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
    // The count goes out ahead of the properties, so those to be stored are collected first.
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
    // The explicit length leaves out the literal's terminating null.
    QByteArray out(StreamSignature, 4);
    out.append(char(StreamVersion));
    return out;
}

// --- Reading

class Reader {
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    // Signature, version, class and name are all checked before the target is touched. Trailing
    // bytes are noticed only after body has assigned everything.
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
    // Never negative, since m_pos advances only after a check against this; the casts to unsigned
    // below depend on that.
    qsizetype left() const { return m_data.size() - m_pos; }

    int byte()
    {
        if (left() < 1)
            throw Error(ReadError);
        // The cast to quint8 keeps bytes of 0x80 and above from turning negative where char is
        // signed.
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
        // Compared as unsigned before narrowing, so a huge length cannot wrap into a small or
        // negative one.
        if (length > quint64(left()))
            throw Error(ReadError);
        QByteArray out = m_data.mid(m_pos, qsizetype(length));
        m_pos += qsizetype(length);
        return out;
    }

    QByteArray name()
    {
        const int length = byte();
        if (length == 0)
            throw Error(InvalidFormat);
        QByteArray n = bytes(quint64(length));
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
            // Undoes the zigzag of putValue: 5 gives 2 ^ -1, which is -3.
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

    // Properties come first, then children, in the order putComponent writes them. Each value is
    // assigned as soon as it is parsed, so an error further on leaves the earlier ones in place. A
    // property named twice is assigned twice.
    void body(QObject &target, int depth)
    {
        const ComponentClass *c = classOf(target);
        const QString owner = target.objectName();
        for (qsizetype n = count(); n > 0; --n) {
            const QByteArray propertyName = name();
            const Value v = value();
            const auto fail = [&](const QString &why) {
                return Error(
                    QStringLiteral("Error reading %1.%2: %3").arg(owner, QString::fromLatin1(propertyName), why));
            };
            const Property *p = nullptr;
            if (c)
                for (const Property &candidate : c->properties)
                    if (propertyName == candidate.name)
                        p = &candidate;
            if (!p)
                throw fail(QStringLiteral("Property %1 does not exist").arg(QString::fromLatin1(propertyName)));
            // Must precede the call below, as calling an empty std::function throws an exception
            // of its own.
            if (!p->set)
                throw fail(QStringLiteral("Property %1 is read-only").arg(QString::fromLatin1(propertyName)));
            // The setters rely on this check: the one made by boolProperty, for instance, takes
            // every tag other than TagTrue as false.
            if (!accepts(*p, v))
                throw fail(QStringLiteral("Invalid property value"));
            try {
                p->set(target, v);
            } catch (const InvalidValue &) {
                // InvalidValue carries no text, so it is turned into an Error that names the
                // component and the property.
                throw fail(QStringLiteral("Invalid property value"));
            }
        }

        // Asked for after the properties are set, so children that a setter adds or removes are
        // taken into account.
        const QList<QObject *> owned = c && c->ownedChildren ? c->ownedChildren(target) : QList<QObject *>();
        const qsizetype children = count();
        // The root has depth 1, so with a limit of 8 a component on the eighth level may appear
        // but may not have children. This bounds the recursion.
        if (children > 0 && depth >= MaxStreamDepth)
            throw Error(InvalidFormat);
        for (qsizetype n = children; n > 0; --n) {
            const QByteArray className = name();
            const QByteArray componentName = name();
            QObject *child = nullptr;
            // Children are matched by name and never created, so their order in the stream may
            // differ from that in the owner.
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
        // The byte test comes first and avoids decoding oversized text: with a limit of 255, more
        // than 1020 bytes are refused at once. The second test counts UTF-16 units, so a character
        // outside the basic plane counts as two.
        case Kind::Text:
            // At most four bytes a character; the setter checks the text.
            return v.tag == TagString && v.bytes.size() <= p.high * 4 && QString::fromUtf8(v.bytes).size() <= p.high;
        case Kind::Bytes:
            return v.tag == TagBinary && v.bytes.size() <= p.high;
        }
        return false;
    }

    // Only a reference, so the byte array must outlive the Reader.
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

namespace {

template <typename Path>
void readComponentFileAt(const Path &path, QObject &root)
{
    // The whole file is gathered before any of it is parsed, so a failed read or an oversized file
    // leaves the component unchanged. The inner block ends the FileStream's life before setters
    // run.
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
            // Tested before appending, so content never grows past the limit; a file of exactly
            // MaxStreamSize bytes is still accepted.
            if (content.size() + n > MaxStreamSize)
                throw Error(InvalidFormat);
            content.append(block, qsizetype(n));
        }
    }
    readComponent(content, root);
}

} // namespace

void writeComponentFile(const QString &path, const QObject &root)
{
    // The stream is complete in memory before the file is written, so an exception from a getter
    // leaves an existing file as it was.
    writeFileAtomically(path, writeComponent(root));
}

void writeComponentFile(const HostPath &path, const QObject &root)
{
    writeFileAtomically(path, writeComponent(root));
}

void readComponentFile(const QString &path, QObject &root)
{
    readComponentFileAt(path, root);
}

void readComponentFile(const HostPath &path, QObject &root)
{
    readComponentFileAt(path, root);
}

QByteArray emptyComponentStream(const QMetaObject &type, const QString &name)
{
    QByteArray out = header();
    putName(out, type.className());
    putName(out, name.toLatin1());
    // The two zeros are the property count and the child count, in the layout putComponent uses.
    putVarint(out, 0);
    putVarint(out, 0);
    return out;
}

} // namespace platform
