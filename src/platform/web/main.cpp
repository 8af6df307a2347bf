// The page's program: the web host and the machine beneath the reader, then the reader's
// entry. The page has put the issue files in the current folder before this runs.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/web/web_board.h"
#include "shell/lifecycle.h"

// The keys given ahead in the page's address (?keys=...), as the console reads them.
EM_JS(char*, page_keys_ahead, (), {
  const keys = Module.page.keysAhead || "";
  const size = lengthBytesUTF8(keys) + 1;
  const text = _malloc(size);
  stringToUTF8(keys, text, size);
  return text;
});

int main() {
  char* keys = page_keys_ahead();
  // The board and its machine live for as long as the page runs the program: its waits
  // return to the browser and the page's events reach the board in between.
  new web::WebBoard(keys);
  std::free(keys);
  moxel::runProgram();
}
