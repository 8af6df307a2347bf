// Writes the manual page at build time: its template with the synopsis, the options and the
// environment variables filled in from the option table, so the page and --help never
// disagree.
//
//   moxel-manual TEMPLATE PAGE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/sdl/options.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: moxel-manual TEMPLATE PAGE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string manualTemplate{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in) {
    std::fprintf(stderr, "moxel-manual: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::optional<std::string> page = sdl::manualPage(manualTemplate);
  if (!page) {
    std::fprintf(stderr, "moxel-manual: %s lacks a line '.\\\" moxel-synopsis', '-options' or '-environment'\n",
                 argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << *page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "moxel-manual: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
