#pragma once
// The terminal of the text phase: one key at a time without echo, but only while a key is
// being read, and the terminal put back as it was on every way out, signals included.
#include <atomic>
#include <optional>
#include <string>

namespace sdl::terminal {

// Saves the terminal's state and installs the handlers that put it back: SIGTERM, SIGHUP
// and SIGQUIT restore it and end the process as the signal would; Ctrl-Z restores it while
// stopped; a write to a closed standard output is ignored instead of killing the process.
// Ctrl-C sets `breakNoted`, for the program's own break check.
void install(std::atomic<bool>& breakNoted);

// Whether standard input can give the console its keys: a terminal, a pipe, a socket or a
// file. A desktop's menu starts a program with /dev/null there, or with nothing.
bool givesKeys();

// Reads one keystroke from standard input, with the terminal raw only meanwhile.
std::optional<std::string> readKey();

// Puts the saved state back (safe in a signal handler).
void restore();

}  // namespace sdl::terminal
