// mktune SCORE OUT.xm SIZE: writes one tune, for listening to it while composing.
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "issue/files.h"
#include "tunewriter/module_writer.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: mktune SCORE OUT.xm SIZE\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string sizeText = argv[3];
    if (sizeText.empty() || sizeText.find_first_not_of("0123456789") != std::string::npos || sizeText.size() > 9)
      throw std::runtime_error("SIZE must be a number of bytes, not '" + sizeText + "'");
    const auto bytes = tunewriter::writeModule(text.str(), std::stoul(sizeText), argv[1]);
    issue::writeFileAtomically(argv[2], bytes);
    std::cout << argv[2] << ": " << bytes.size() << " bytes\n";
  } catch (const std::exception& e) {
    std::cerr << "mktune: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
