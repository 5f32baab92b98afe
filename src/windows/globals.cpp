/*
 * Defines the shared window pointers, null until set, and one flag.
 */
#include "windows/globals.h"

TForm1 *Form1 = nullptr;
TOptions *Options = nullptr;
TAboutProg *AboutProg = nullptr;
TLogF *LogF = nullptr;
bool EndOfRunBegun = false;
