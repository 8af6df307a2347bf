// The rig's frames of the pages the web page's test visits, as raw 640 x 480 RGB, for a
// comparison pixel for pixel with the page's canvas; and the text of the pages whose text
// the page lays over the canvas, as UTF-8 lines.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/tables.h"
#include "input/keyboard.h"
#include "rig/rig.h"

namespace {
void writeRgb(const rig::Rig& rig, const std::string& path) {
  const std::vector<uint8_t> rgb = rig.screenRgb();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

// The characters the issue's glyphs draw: code page 437, with codes 0 and FFh blank.
const std::u16string kCp437 =
    u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    u" !\"#$%&'()*+,-./0123456789:;<=>?"
    u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    u"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    u"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";

void writeText(const uint8_t* page, const std::string& path) {
  std::string text;
  for (int row = 0; row < moxel::kPageRows; ++row) {
    for (int col = 0; col < moxel::kPageColumns; ++col) {
      const char16_t c = kCp437[page[row * moxel::kTextLineBytes + 2 + col]];
      if (c < 0x80) {
        text += static_cast<char>(c);
      } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    text += '\n';
  }
  std::ofstream(path, std::ios::binary) << text;
}

// The quicksetup answered with the page's buttons (a card, 44 KHz, IRQ 5, port 220h), then
// the mouse alone: over a row, which the contents select, to the panel's right arrow, which
// turns to the second contents page, and a click on the row there opens its article ("How to
// contact us").
int mouseOnlyFrames(const std::string& issue, const std::string& out) {
  rig::Rig rig(issue);
  rig.typeKeys("2932");
  rig::Session s(rig);
  constexpr uint64_t kSettle = 40;
  s.mouse(200, 120).wait(kSettle);
  s.click(573, 403).wait(kSettle).check([&] { writeRgb(rig, out + "/mouse-contents2.rgb"); });
  s.click(200, 120).wait(kSettle).check([&] { writeRgb(rig, out + "/mouse-article.rgb"); });
  s.tap(moxel::kKeyEsc).wait(kSettle).tap(moxel::kKeyEsc);
  return s.run();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: webframes ISSUE_DIR OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[2];
  // The text of a contents page, of the help's page 1 and of the party report's page 5.
  std::ifstream file(std::string(argv[1]) + "/" + moxel::kArchiveName, std::ios::binary);
  const std::vector<uint8_t> archive{std::istreambuf_iterator<char>(file), {}};
  auto articlePage = [&](int article, int page) {
    return archive.data() + moxel::kTextPagesOffset + (moxel::ArticleIndex[article] + page - 1u) * moxel::kTextPageBytes;
  };
  if (archive.size() != moxel::kArchiveBytes) {
    std::fprintf(stderr, "webframes: %s/%s is not the issue's archive\n", argv[1], moxel::kArchiveName);
    return 1;
  }
  writeText(moxel::MenuPages[3].data(), out + "/contents-4.txt");
  writeText(articlePage(1, 1), out + "/article-1-page-1.txt");
  writeText(articlePage(19, 5), out + "/article-19-page-5.txt");

  {
    rig::Rig rig(argv[1]);
    rig.typeKeys("5");
    rig::Session s(rig);
    constexpr uint64_t kSettle = 40;
    // The pointer where the test puts it, the help (two pages) opened from the keys, its page
    // turned with Right, back with a tap on the left-arrow button, on again with a click on
    // the right-arrow button, then back to the contents.
    s.mouse(300, 420).wait(kSettle).check([&] { writeRgb(rig, out + "/cover.rgb"); });
    // The person's pointer gone from the canvas: the reader's pointer at rest on the status bar.
    s.check([&] { rig.input.pointerLeft(); }).wait(kSettle).check([&] { writeRgb(rig, out + "/cover-rest.rgb"); });
    s.mouse(300, 420).wait(kSettle);
    s.tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(kSettle).check([&] { writeRgb(rig, out + "/help1.rgb"); });
    s.tap(moxel::kKeyRight).wait(kSettle).check([&] { writeRgb(rig, out + "/help2.rgb"); });
    s.click(495, 403).wait(kSettle).check([&] { writeRgb(rig, out + "/help1-tapped.rgb"); });
    s.click(573, 403).wait(kSettle).check([&] { writeRgb(rig, out + "/help2-clicked.rgb"); });
    s.tap(moxel::kKeyEsc).wait(kSettle).check([&] { writeRgb(rig, out + "/back.rgb"); });
    s.tap(moxel::kKeyEsc);
    if (const int code = s.run(); code != 0) return code;
  }
  {
    // The party report's page 5, with its picture, browsed to by a person with the keys: the
    // contents' page 4, its row 4 chosen from below, the article and its pages.
    rig::Rig rig(argv[1]);
    rig.typeKeys("5");
    rig::Session s(rig);
    auto press = [&](uint8_t key, int times = 1) {
      for (int i = 0; i < times; ++i) s.tap(key).wait(25);
    };
    s.mouse(300, 420).wait(40);
    press(moxel::kKeyRight, 3);
    press(moxel::kKeyUp, 16);
    press(moxel::kKeyEnter);
    press(moxel::kKeyRight, 4);
    s.wait(40).check([&] { writeRgb(rig, out + "/article-19-page-5.rgb"); });
    s.tap(moxel::kKeyEsc).wait(40).tap(moxel::kKeyEsc);
    if (const int code = s.run(); code != 0) return code;
  }
  return mouseOnlyFrames(argv[1], out);
}
