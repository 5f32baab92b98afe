#include "settings/statefiles.h"

#include "platform/files.h"
#include "platform/imagelist.h"
#include "platform/streaming.h"

using platform::readComponentFile;
using platform::writeComponentFile;

namespace statefiles {

platform::HostPath inProgramFolder(const QString &relative)
{
    platform::HostPath path = platform::programFolderPath();
    for (const QString &name : relative.split(QLatin1Char('\\')))
        path = path.child(name.toLatin1());
    return path;
}

void readMainWindow(const MainWindowControls &window)
{
    readComponentFile(inProgramFolder(DetectionList), window.detectionList);
}

void writeMainWindow(const MainWindowControls &window)
{
    // Each folder is one level; a folder that exists or cannot be made is
    // the next write's problem, not this step's.
    platform::CreateOwnDir(inProgramFolder(QStringLiteral("Interface")));
    platform::CreateOwnDir(inProgramFolder(QStringLiteral("Data\\UserSet")));
    writeComponentFile(inProgramFolder(ScanBar), window.scanBar);
    writeComponentFile(inProgramFolder(ActionsBar), window.actionsBar);
    writeComponentFile(inProgramFolder(DetectionList), window.detectionList);
    writeComponentFile(inProgramFolder(Images), window.images);
    writeComponentFile(inProgramFolder(LastScan), window.lastScan);
    writeComponentFile(inProgramFolder(PagesOfMain), window.pages);
    writeComponentFile(inProgramFolder(FolderPath), window.folder);
}

void readOptions(const OptionsControls &window)
{
    // A level other than the bar's current one runs the level's handler, as
    // a move of the bar would.
    readComponentFile(inProgramFolder(ProtectionLevel), window.level);
    readComponentFile(inProgramFolder(SchemeGroup), window.schemeGroup);
}

void writeOptions(const OptionsControls &window)
{
    writeComponentFile(inProgramFolder(PagesOfOptions), window.pages);
    writeComponentFile(inProgramFolder(ProtectionLevel), window.level);
    writeComponentFile(inProgramFolder(SchemeGroup), window.schemeGroup);
}

} // namespace statefiles
