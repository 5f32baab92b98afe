#pragma once
// Component streaming: a control's stored state written to bytes and read
// back into the existing control.
//
// What a stream carries:
// - the control's class name and component name;
// - its stored properties: each one whose value differs from the declared
//   default of that property (a property without a declared default is
//   always stored);
// - the child components the control itself owns (a page control's pages,
//   a task panel's items), never controls that merely sit inside it.
// Handler bindings are never part of a stream. Reading assigns each stored
// value through the control's ordinary setter, so a value that differs from
// the current one fires its change signal as a user's action would;
// properties the stream does not name keep their current values, and values
// read before a damaged part stay applied.
//
// The encoding, version 1 (all integers unsigned LEB128 unless said):
//   stream    := "TPF0" u8:version component
//   component := name:class name:component count:properties property*
//                count:children component*
//   name      := u8:length (1..255) bytes of [A-Za-z0-9_.:]
//   property  := name u8:tag value
//   value     := tag 1 false | tag 2 true | tag 3 zigzag-LEB128 int64
//              | tag 4 length UTF-8 text | tag 5 length bytes
// Nothing may follow the root component. The reader trusts no count and no
// length: each is checked against what is left before it is used, nesting is
// bounded, and every value is checked against the property's range.

#include "platform/files/handles.h"

#include <QByteArray>
#include <QString>

class QObject;
struct QMetaObject;

namespace platform {

inline constexpr char StreamSignature[] = "TPF0";
inline constexpr int StreamVersion = 1;
// No control's state comes near this; a longer file is not one of ours.
inline constexpr qint64 MaxStreamSize = qint64(4) * 1024 * 1024;
// Owner, child, grandchild... deeper than any window nests its parts.
inline constexpr int MaxStreamDepth = 8;

// The stored state of a control.
QByteArray writeComponent(const QObject &root);
// Reads a stream into the existing control; throws Error on a damaged
// stream or one that holds another control.
void readComponent(const QByteArray &stream, QObject &root);

// The same through files: writing replaces the file atomically (throws
// "Cannot create file ..."), reading opens it (throws "Cannot open file ...")
// and reads at most MaxStreamSize bytes of it.
void writeComponentFile(const QString &path, const QObject &root);
void readComponentFile(const QString &path, QObject &root);
void writeComponentFile(const HostPath &path, const QObject &root);
void readComponentFile(const HostPath &path, QObject &root);

// A stream that names a control and stores nothing: what a control whose
// every property is at its declared default, and that owns no children,
// would write.
QByteArray emptyComponentStream(const QMetaObject &type, const QString &name);

} // namespace platform
