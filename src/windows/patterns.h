#pragma once
// The main window's side of the probe: the detection rules read the folder
// edit's text, and the commands that probe name the window.

#include "detection/patterns.h"

class TForm1;

namespace scanning {

using detection::ComputerPatterns;
using detection::CriticalAreaPatterns;
using detection::DesktopPatterns;
using detection::FolderNames;
using detection::MonitorPatterns;
using detection::PatternRow;
using detection::PatternSet;
using detection::probe;
using detection::RecentDocumentsPatterns;
using detection::threatNameOf;
using detection::WindowsPatterns;

// The text handed to the file search for a row, as the form reads now.
QString patternText(const TForm1 &form, const PatternRow &row);

// Runs the form's probe on every row of a set, in order, into the form's
// detection list. The caller clears the list first.
void probeSet(TForm1 &form, PatternSet rows);

} // namespace scanning
