// The console layer: text screen and keyboard of the text phase, with the break check.
#include "platform/console.h"

#include "platform/pc/machine.h"

namespace {
// A Ctrl-C that comes while the check is on is noted, and the next console input or
// output ends the program, as the run time's break handling does; one that comes while
// the check is off is lost.
void checkBreak(pc::Machine& m) {
  if (m.board.takeBreak() && m.console.breakCheck) m.console.breakNoted = true;
  if (m.console.breakNoted) {
    m.board.consoleWriteLine("^C");
    m.exit(255);
  }
}
}  // namespace

namespace console {

void setTextMode() {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  m.leaveGraphics();
}

void clearScreen() {
  pc::Machine& m = pc::Machine::current();
  checkBreak(m);
  m.board.consoleClear();
}

void writeLine(std::string_view text) {
  pc::Machine& m = pc::Machine::current();
  checkBreak(m);
  m.board.consoleWriteLine(text);
}

char readKey() {
  pc::Machine& m = pc::Machine::current();
  checkBreak(m);
  const std::optional<char> key = m.board.consoleReadKey();
  checkBreak(m);
  if (!key) {
    m.board.consoleWriteLine("No more keys: standard input has ended.");
    m.exit(1);
  }
  return *key;
}

void setBreakCheck(bool on) {
  pc::Machine& m = pc::Machine::current();
  if (m.board.takeBreak() && m.console.breakCheck) m.console.breakNoted = true;
  m.console.breakCheck = on;
}

}  // namespace console
