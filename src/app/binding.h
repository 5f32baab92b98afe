#pragma once
// Binds every control of a window to its handler; called once per window,
// right after it is made.

class TForm1;
class TOptions;
class TAboutProg;
class TLogF;

void bindHandlers(TForm1 *window);
void bindHandlers(TOptions *window);
void bindHandlers(TAboutProg *window);
void bindHandlers(TLogF *window);
