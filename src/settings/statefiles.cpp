#include "settings/statefiles.h"

#include "platform/files.h"
#include "platform/imagelist.h"
#include "platform/streaming.h"
#include "windows/optionswindow.h"
#include "windows/mainwindow.h"

#include <QGroupBox>
#include <QSlider>

using platform::readComponentFile;
using platform::writeComponentFile;

namespace statefiles {

QString inProgramFolder(const QString &relative)
{
    return platform::programFolder() + relative;
}

void readMainWindow(TForm1 &window)
{
    readComponentFile(inProgramFolder(DetectionList), *window.Viruses1);
}

void writeMainWindow(TForm1 &window)
{
    // Each folder is one level; a folder that exists or cannot be made is
    // the next write's problem, not this step's.
    platform::CreateOwnDir(inProgramFolder(QStringLiteral("Interface")));
    platform::CreateOwnDir(inProgramFolder(QStringLiteral("Data\\UserSet")));
    writeComponentFile(inProgramFolder(ScanBar), *window.JvXPBar1);
    writeComponentFile(inProgramFolder(ActionsBar), *window.JvXPBar2);
    writeComponentFile(inProgramFolder(DetectionList), *window.Viruses1);
    writeComponentFile(inProgramFolder(Images), *window.ImageList1);
    writeComponentFile(inProgramFolder(LastScan), *window.VProgress);
    writeComponentFile(inProgramFolder(PagesOfMain), *window.PageControl1);
    writeComponentFile(inProgramFolder(FolderPath), *window.Directory1);
}

void readOptions(TOptions &window)
{
    // A level other than the bar's current one runs the level's handler, as
    // a move of the bar would.
    readComponentFile(inProgramFolder(ProtectionLevel), *window.JvTrackBar1);
    readComponentFile(inProgramFolder(SchemeGroup), *window.GroupBox3);
}

void writeOptions(TOptions &window)
{
    writeComponentFile(inProgramFolder(PagesOfOptions), *window.JvPageControl1);
    writeComponentFile(inProgramFolder(ProtectionLevel), *window.JvTrackBar1);
    writeComponentFile(inProgramFolder(SchemeGroup), *window.GroupBox3);
}

} // namespace statefiles
