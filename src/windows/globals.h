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

// Set when the end of run begins, cleared by the next start. From then on the
// windows go one by one while their boxes keep the timers ticking, so
// nothing may start or finish a scan any more: the log it would write to is
// already written and gone.
extern bool EndOfRunBegun;
