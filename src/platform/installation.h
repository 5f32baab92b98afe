#pragma once
// Where the program keeps its files. Run from the folder it was built in, it
// keeps its state files beside itself and its Data, Logs and Viruses folders
// in the folder it was started in, as it always has. Installed, its own folder
// belongs to the system and the desktop menu starts it in the home folder, so
// it keeps all of them in a folder of the user's own instead.

#include <QString>

namespace platform {

// Whether this executable was put in place by the install: the install lays
// a marker beside the program's shared data.
bool runsInstalled();

// $XDG_DATA_HOME/Orvex; ~/.local/share/Orvex when that is unset, empty or
// not an absolute path.
QString perUserFolder();

// At start-up, before the first window: an installed program makes the
// per-user folder (and the folders above it) and uses it as its program
// folder and its current folder. Throws Error("Cannot create folder ...")
// when the folder cannot be made or entered, so that nothing lands
// elsewhere. A program that is not installed is left as it is.
void settleFolders();

} // namespace platform
