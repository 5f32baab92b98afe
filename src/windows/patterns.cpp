/*
 * Hands the detection rules what the main window's controls hold at the moment of each call, and
 * keeps no state.
 */
#include "windows/patterns.h"

#include "detection/detectionlist.h"
#include "windows/mainwindow.h"

namespace scanning {

QString patternText(const TForm1 &form, const PatternRow &row)
{
    return detection::patternText(row, form.Directory1->text());
}

void probeSet(TForm1 &form, PatternSet rows)
{
    // The folder text is read once, so all rows share it.
    detection::probeSet(form.Detections(), rows, form.Directory1->text());
}

} // namespace scanning

void TForm1::ProbePattern(const QString &pattern)
{
    detection::probe(Detections(), pattern);
}

QString TForm1::FolderPattern(const QString &name) const
{
    return detection::folderPattern(Directory1->text(), name);
}

QString TForm1::DrivePattern(const QString &name) const
{
    // The drive comes from SelDrive, not from the folder edit.
    return detection::drivePattern(SelDrive->drive(), name);
}
