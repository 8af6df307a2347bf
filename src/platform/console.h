#pragma once
// The console the program started from: the text screen and the keyboard in text mode.
//
//   setTextMode     INT 10h mode 3 through the console layer, window reset to 80 x 25
//   clearScreen     clear the text screen, cursor home
//   writeLine       a text and a line end (a line holding only 07h sounds the bell)
//   readKey         one character without echo (DOS 08h); extended keys come as 0, code
//   setBreakCheck   the Ctrl-Break check: while it is on, Ctrl-Break ends the program at the
//                   next console input or output with "^C" and exit code 255
#include <string_view>

namespace console {

void setTextMode();
void clearScreen();
void writeLine(std::string_view text);
char readKey();
void setBreakCheck(bool on);

}  // namespace console
