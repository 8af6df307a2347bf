// mkissue ISSUE_DIR OUT_DIR
// Builds OUT_DIR/glomwick (the archive) and OUT_DIR/wickglom (the player driver file)
// from the editable sources in ISSUE_DIR. Both files are made in memory first and only
// then written, so a refusal leaves the previous files as they were.
#include <cstdio>
#include <exception>

#include "mkissue/builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkissue ISSUE_DIR OUT_DIR\n");
    return 2;
  }
  try {
    const mkissue::IssueFiles files = mkissue::buildIssueFiles(argv[1]);
    mkissue::writeIssueFiles(files, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkissue: %s\n", e.what());
    return 1;
  }
  return 0;
}
