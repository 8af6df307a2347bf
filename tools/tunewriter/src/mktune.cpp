// mktune SCORE OUT.xm SIZE: writes one tune, for listening to it while composing.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "issue/files.h"
#include "tunewriter/module_writer.h"

// Returns 2 for a wrong argument count and 1 for any exception; the output file is written only
// after writeModule returned a module of exactly SIZE bytes, so a failing score or size never
// reaches the write.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: mktune SCORE OUT.xm SIZE\n";
    return 2;
  }
  try {
    const std::string text = tunewriter::readScoreFile(argv[1]);
    const auto bytes = tunewriter::writeModule(text, tunewriter::parseModuleSize(argv[3]), argv[1]);
    issue::writeFileAtomically(argv[2], bytes);
    std::cout << argv[2] << ": " << bytes.size() << " bytes\n";
  } catch (const std::exception& e) {
    std::cerr << "mktune: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
