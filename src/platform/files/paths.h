#pragma once
// Paths as the program writes them, and the host paths they name.
//
// A program path is a text with "\" or "/" between its parts, resolved as the
// desktop resolves it: "C:\Data" through the drive map (the entries "c:",
// "d:", ... of services().driveMap, each a link or a folder); "C:Data"
// relative to the current folder when C: is the current folder's drive, else
// to the root of C:; "\Data" on the current folder's drive; anything else
// relative to the current folder. A current folder outside every drive is on
// a Z: that stands for "/". "\\?\C:\..." is "C:\..."; a network place
// ("\\server\share\...") cannot be reached. A trailing dot or blank of a part
// is dropped, and no part may hold NUL, control characters, < > | or ".
//
// A text that starts with a single "/" is a host path as the desktop's own
// calls give it (a place a dialog chose outside every drive): it is taken as
// it is, and only what is added to it is a program path. The program's own
// places (its folders, a file a search found) go as HostPath values instead.
// Host paths travel as text that gives back their exact bytes: a byte that is
// no part of valid UTF-8, and a backslash, is kept as the character
// U+DC00 + byte. Names compare without regard to letter case.

#include "platform/errortexts.h"
#include "platform/files/handles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The bytes of a host path kept as text, and back; lossless both ways.
QByteArray hostBytes(QStringView hostPath);
QString hostText(QByteArrayView bytes);
// A host path or name for showing: kept bytes appear as U+FFFD.
QString shownText(QStringView text);

// The host path that a program path names, with every existing part in the
// letter case stored on disk and missing parts as written; nullopt when the
// drive does not exist, the place is a network one, or the text holds
// characters no file name may hold.
std::optional<HostPath> hostPathOf(const QString &path);

// The same with every part below the drive or the current folder taken as
// written, never matched to a stored name that differs in letter case: for
// a place the program makes and keeps for itself.
std::optional<HostPath> exactHostPathOf(const QString &path);

// A host path as a user reads it: "C:\Data" for a path inside a mapped drive
// (a drive root gives "C:\"; the drive with the most specific target wins),
// the cleaned host path itself otherwise, and also where no Windows text
// could hold a name. For reading only: it may not lead back to the place.
QString windowsPathOf(const QString &hostPath);

// The program path that names exactly this place, links on the way to it
// resolved: its drive's text, or the Z: that stands for "/" where the map
// has none; kept bytes stand for themselves. Nullopt when no text leads
// back to it (a character no file name may hold, a trailing dot or blank).
std::optional<QString> programPathOf(const HostPath &path);

// The drive letters of the drive map (entries "x:" that lead to a folder),
// upper case, in alphabetical order.
QStringList driveLetters();

// One scan or one monitor tick: while it lasts the drive map is read once,
// and each folder at most once however many names it holds. What it read is
// forgotten when it ends; scopes nest.
class LookupScope {
public:
    LookupScope();
    ~LookupScope();
    LookupScope(const LookupScope &) = delete;
    LookupScope &operator=(const LookupScope &) = delete;
};

// The program folder (services().programFolder, else the executable's) and
// the current folder (the process's), as host paths ending in "/".
QString programFolder();
QString currentFolder();

} // namespace platform
