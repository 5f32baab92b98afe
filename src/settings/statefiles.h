#pragma once
// The interface state carried from one run to the next: ten files under the
// program folder, one control each. The main window reads the detection
// list's options at creation and writes seven files at destruction; the
// settings window reads the protection level and the colour-scheme group at
// creation and writes three files at destruction. None of these steps
// catches an error: the first failure ends its window's step.

#include "platform/files/handles.h"

#include <QString>

class QObject;

namespace statefiles {

// Relative to the program folder, in the order they are written at exit.
inline const QString PagesOfOptions = QStringLiteral("Data\\System02.dll");
inline const QString ProtectionLevel = QStringLiteral("Data\\StScan.res");
inline const QString SchemeGroup = QStringLiteral("Data\\SetColSch.orv");
inline const QString ScanBar = QStringLiteral("Interface\\Scan.orv");
inline const QString ActionsBar = QStringLiteral("Interface\\Act.orv");
inline const QString DetectionList = QStringLiteral("Interface\\ListV.orv");
inline const QString Images = QStringLiteral("Data\\Images.iml");
inline const QString LastScan = QStringLiteral("Data\\LastScan.orv");
inline const QString PagesOfMain = QStringLiteral("Data\\System01.dll");
inline const QString FolderPath = QStringLiteral("Data\\UserSet\\Path.upf");

// A relative path under the program folder, by exactly its names: never a
// folder of the user's that differs only in letter case.
platform::HostPath inProgramFolder(const QString &relative);

// The controls whose state the files carry; the state files see no other.
struct MainWindowControls {
    QObject &detectionList, &scanBar, &actionsBar, &images, &lastScan, &pages, &folder;
};
struct OptionsControls {
    QObject &pages, &level, &schemeGroup;
};

// Main window: the last step of creation, and destruction after the list
// has been emptied.
void readMainWindow(const MainWindowControls &window);
void writeMainWindow(const MainWindowControls &window);
// Settings window: creation and destruction.
void readOptions(const OptionsControls &window);
void writeOptions(const OptionsControls &window);

} // namespace statefiles
