#pragma once
// The places where the known malicious files live, and the names of the
// threats they carry. A detection is a file of a listed name in a listed
// place; nothing inside a file is ever read.

#include <QString>
#include <QStringView>

#include <array>
#include <span>

namespace detection {

class DetectionList;

// One row of a pattern set: either a fixed path, or a file name looked for
// in a folder the user typed (the folder edit's text when probed, so that
// the current text counts).
struct PatternRow {
    enum Kind { Fixed, InFolder };
    Kind kind;
    QStringView text;
};

using PatternSet = std::span<const PatternRow>;

// The whole computer, in probe order.
inline constexpr std::array<PatternRow, 19> ComputerPatterns{{
    {PatternRow::Fixed, u"C:\\Copy.exe"},
    {PatternRow::Fixed, u"D:\\Copy.exe"},
    {PatternRow::Fixed, u"C:\\Auto.exe"},
    {PatternRow::Fixed, u"D:\\Auto.exe"},
    {PatternRow::Fixed, u"C:\\Host.exe"},
    {PatternRow::Fixed, u"d:\\Host.exe"},
    {PatternRow::Fixed, u"C:\\Windows\\System32\\Temp1.exe"},
    {PatternRow::Fixed, u"C:\\Windows\\System32\\Temp2.exe"},
    {PatternRow::Fixed, u"C:\\Windows\\xcopy.exe"},
    {PatternRow::InFolder, u"Auto.exe"},
    {PatternRow::Fixed, u"b:\\Flash.scr"},
    {PatternRow::Fixed, u"c:\\Flash.scr"},
    {PatternRow::Fixed, u"d:\\Flash.scr"},
    {PatternRow::Fixed, u"e:\\Flash.scr"},
    {PatternRow::Fixed, u"f:\\Flash.scr"},
    {PatternRow::Fixed, u"g:\\Flash.scr"},
    {PatternRow::Fixed, u"H:\\Flash.scr"},
    {PatternRow::Fixed, u"i:\\Flash.scr"},
    {PatternRow::Fixed, u"j:\\Flash.scr"},
}};

// The resident monitor's round: the computer's rows without drive e:.
inline constexpr std::array<PatternRow, 18> MonitorPatterns{{
    ComputerPatterns[0],
    ComputerPatterns[1],
    ComputerPatterns[2],
    ComputerPatterns[3],
    ComputerPatterns[4],
    ComputerPatterns[5],
    ComputerPatterns[6],
    ComputerPatterns[7],
    ComputerPatterns[8],
    ComputerPatterns[9],
    ComputerPatterns[10],
    ComputerPatterns[11],
    ComputerPatterns[12],
    ComputerPatterns[14],
    ComputerPatterns[15],
    ComputerPatterns[16],
    ComputerPatterns[17],
    ComputerPatterns[18],
}};

// Names looked for in the folder typed or at the root of the drive chosen.
inline constexpr std::array<QStringView, 5> FolderNames{{
    u"Copy.exe",
    u"Auto.exe",
    u"Host.exe",
    u"temp1.exe",
    u"temp2.exe",
}};

inline constexpr std::array<PatternRow, 4> WindowsPatterns{{
    {PatternRow::Fixed, u"C:\\Windows\\System32\\Temp1.exe"},
    {PatternRow::Fixed, u"C:\\Windows\\System32\\Temp2.exe"},
    {PatternRow::Fixed, u"C:\\Windows\\System32\\svchost.exe"},
    {PatternRow::Fixed, u"C:\\Windows\\xcopy.exe"},
}};

inline constexpr std::array<PatternRow, 3> CriticalAreaPatterns{{
    {PatternRow::Fixed, u"C:\\Windows\\System32\\Temp1.exe"},
    {PatternRow::Fixed, u"C:\\Windows\\System32\\Temp2.exe"},
    {PatternRow::Fixed, u"C:\\Windows\\System32\\svchost.exe"},
}};

// The desktop; the start-up scan probes the same place.
inline constexpr std::array<PatternRow, 1> DesktopPatterns{{
    {PatternRow::Fixed, u"C:\\Documents and Settings\\Copy.exe"},
}};

inline constexpr std::array<PatternRow, 1> RecentDocumentsPatterns{{
    {PatternRow::Fixed, u"C:\\Documents and Settings\\Recent Files\\Copy.exe"},
}};

// File name to the threat it carries, shown in VirusName.
struct ThreatNameRow {
    QStringView fileName;
    QStringView threatName;
};

inline constexpr std::array<ThreatNameRow, 3> ThreatNames{{
    {u"Copy.exe", u"Win32.Perlovga"},
    {u"Host.exe", u"Win32.Perlovga.a"},
    {u"1.Svchost.exe", u"Win32.Wukil"},
}};

// The threat carried by a file of this name (letter case does not matter),
// or an empty view for a name the table does not know. Allocates nothing.
QStringView threatNameOf(QStringView fileName);

// The pattern for a name in a folder, given the folder's text as typed.
QString folderPattern(const QString &folderText, const QString &name);
// The pattern for a name at the root of a drive (letter null for none).
QString drivePattern(QChar letter, const QString &name);

// The text handed to the file search for a row, with folderText the folder
// edit's text as it reads now.
QString patternText(const PatternRow &row, const QString &folderText);

// The probe: appends to list every entry the file search finds for pattern
// (hidden, system, volume-label and folder entries are no detections), each
// with the exact host path it was found at.
void probe(DetectionList &list, const QString &pattern);

// Probes every row of a set, in order, under one lookup scope, the folder
// rows in folderText. The caller clears the list first.
void probeSet(DetectionList &list, PatternSet rows, const QString &folderText);

} // namespace detection
