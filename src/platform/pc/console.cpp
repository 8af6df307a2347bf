// The console layer: text screen and keyboard of the text phase, with the break check.
#include "platform/console.h"

#include "platform/pc/machine.h"

namespace pc {
void leaveGraphicsMode(Machine& m);
}

namespace {
// With the check on, a Ctrl-C that came since the last console operation ends the
// program here, as the run time's break handling does.
void checkBreak(pc::Machine& m) {
  const bool pressed = m.board.takeBreak();
  if (pressed && m.console.breakCheck) {
    m.board.consoleWriteLine("^C");
    m.exit(255);
  }
}
}  // namespace

namespace console {

void setTextMode() {
  pc::Machine& m = pc::Machine::current();
  m.deliverInterrupts();
  pc::leaveGraphicsMode(m);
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
  if (!on) m.board.takeBreak();  // a Ctrl-C from before is forgotten with the check
  m.console.breakCheck = on;
}

}  // namespace console
