#pragma once
// The four windows, reachable by every handler.

class TForm1;
class TOptions;
class TAboutProg;
class TLogF;

extern TForm1 *Form1;
extern TOptions *Options;
extern TAboutProg *AboutProg;
extern TLogF *LogF;
