// What the web page learns of the page on the screen: the archive blocks the program reads,
// as the machine's read observer reports them, and the page they and the screen name;
// and the keys the page plays to bring the reader to an address.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "content/tables.h"
#include "input/keyboard.h"
#include "platform/web/played_keys.h"
#include "platform/web/shown_page.h"
#include "rig/rig.h"

namespace web {
void PrintTo(const Shown& s, std::ostream* os) {
  *os << "{kind " << static_cast<int>(s.kind) << ", contents " << s.contentsPage << " row " << s.row << ", block "
      << s.blockOffset << "+" << s.blockBytes << " page " << s.page << "}";
}
}  // namespace web

namespace {

struct Read {
  std::string file;
  uint32_t offset;
  size_t bytes;
  friend bool operator==(const Read&, const Read&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Read& r) {
    return os << r.file << "@" << r.offset << "+" << r.bytes;
  }
};

constexpr uint32_t kPages = moxel::kTextPagesOffset;
constexpr uint32_t kPageBytes = moxel::kTextPageBytes;
constexpr uint32_t kPictures = moxel::kPictureAreaOffset;

web::Shown contents(int page, int row = -1) {
  web::Shown s;
  s.kind = web::Shown::Kind::contents;
  s.contentsPage = page;
  s.row = row;
  return s;
}

// Page `page` of the article whose pages are the global pages first..first+count-1.
web::Shown article(uint32_t first, uint32_t count, int page) {
  web::Shown s;
  s.kind = web::Shown::Kind::article;
  s.blockOffset = kPages + first * kPageBytes;
  s.blockBytes = count * kPageBytes;
  s.page = page;
  return s;
}

// The rig with the page's watcher on it, every read of the archive after start-up noted.
struct Watched {
  rig::Rig rig{MOXEL_ISSUE_DIR};
  web::ShownPage shown{rig.machine, moxel::MenuPages};
  std::vector<Read> reads;
  int changes = 0;

  Watched() {
    rig.typeKeys("5");
    rig.machine.dos.readObserver = [this](std::string_view file, uint32_t offset, std::span<const uint8_t> data) {
      if (file == moxel::kArchiveName) reads.push_back({std::string(file), offset, data.size()});
      shown.archiveRead(file, offset, data);
    };
    rig.onPresent = [this] { changes += shown.update() ? 1 : 0; };
  }
};

TEST(ShownPage, TheBlocksReadAndTheScreenNameEveryPageTurnedTo) {
  Watched w;
  rig::Session s(w.rig);
  constexpr uint64_t kSettle = 40;
  // A key, and time for the reader to act on it (a page's flash) before the next.
  auto press = [&](uint8_t key, int times = 1) {
    for (int i = 0; i < times; ++i) s.tap(key).wait(25);
  };
  auto expect = [&](const char* what, web::Shown want, std::vector<Read> reads) {
    s.wait(kSettle).check([&w, what, want, reads] {
      EXPECT_EQ(w.shown.shown(), want) << what;
      EXPECT_EQ(w.reads, reads) << what;
      w.reads.clear();
    });
  };
  // The pointer below the text area, where it leaves the rows to the keys.
  s.mouse(300, 420).wait(kSettle).check([&] {
    EXPECT_EQ(w.shown.shown(), contents(1));
    // The glyph set and the cover's picture were read on the way.
    EXPECT_NE(std::find(w.reads.begin(), w.reads.end(), Read{"glomwick", 0, moxel::kGlyphSetBytes}), w.reads.end());
    EXPECT_EQ(w.reads.back(), (Read{"glomwick", kPictures + 93093, 44467}));
    w.reads.clear();
  });
  press(moxel::kKeyRight);
  expect("Right", contents(2), {});
  press(moxel::kKeyRight);
  press(moxel::kKeyDown);  // Down with no row chosen: the next page's row 0
  expect("Right, Down", contents(4, 0), {});
  press(moxel::kKeyDown, 4);
  expect("Down x 4", contents(4, 4), {});
  press(moxel::kKeyEnter);
  expect("Enter: article 19, read whole", article(80, 7, 1), {{"glomwick", kPages + 80 * kPageBytes, 7 * kPageBytes}});
  press(moxel::kKeyRight, 3);
  expect("Right x 3: nothing read", article(80, 7, 4), {});
  press(moxel::kKeyRight);
  expect("Right: the page with a picture", article(80, 7, 5), {{"glomwick", kPictures + 42108, 40132}});
  // The pointer over the text, over the picture and over the status line names no other page.
  s.check([&] { w.changes = 0; });
  for (auto [x, y] : {std::pair{8, 8}, {400, 100}, {360, 250}, {100, 310}, {530, 470}, {300, 420}}) s.mouse(x, y).wait(2);
  s.wait(kSettle).check([&] {
    EXPECT_EQ(w.changes, 0);
    EXPECT_EQ(w.shown.shown(), article(80, 7, 5));
  });
  press(moxel::kKeyDown);
  expect("Down: the next article, read whole", article(87, 4, 1), {{"glomwick", kPages + 87 * kPageBytes, 4 * kPageBytes}});
  press(moxel::kKeyEsc);
  expect("Esc", contents(4, 4), {});
  // Article 15 shows a picture on its pages 3 and 5, over the text's right half.
  press(moxel::kKeyLeft);
  press(moxel::kKeyDown, 6);
  press(moxel::kKeyEnter);
  press(moxel::kKeyRight, 2);
  expect("article 15 page 3", article(53, 6, 3),
         {{"glomwick", kPages + 53 * kPageBytes, 6 * kPageBytes}, {"glomwick", kPictures + 82240, 7045}});
  press(moxel::kKeyRight, 2);
  expect("article 15 page 5", article(53, 6, 5), {{"glomwick", kPictures + 89285, 3808}});
  press(moxel::kKeyEsc, 2);
  EXPECT_EQ(s.run(), 0);
  EXPECT_TRUE(w.shown.update());
  EXPECT_EQ(w.shown.shown(), web::Shown{}) << "text mode again";
}

TEST(PlayedKeys, TheKeysOfAnAddressBringTheReaderThereWhereverThePointerIs) {
  Watched w;
  web::PlayedKeys keys(w.rig);
  bool finished = false;
  uint64_t tookFrames = 0;
  uint64_t from = 0;
  w.rig.onPresent = [&] {
    w.shown.update();
    keys.presented(w.rig.machine.frameChange.any());
  };
  w.rig.trace = [&](uint64_t frame) {
    if (keys.active() && keys.frame(frame)) {
      finished = true;
      tookFrames = frame - from;
    }
  };
  rig::Session s(w.rig);
  // The pointer rests over the text, on row 6 of the contents: it would choose that row.
  s.mouse(320, 100).wait(30).check([&] {
    ASSERT_EQ(w.shown.shown(), contents(1, 6));
    from = w.rig.frame();
    // Contents page 4, row 4 from row 6, the article, its page 5: the way the page takes
    // to #article-19-page-5 from here.
    for (int i = 0; i < 3; ++i) keys.add(79);  // Right
    for (int i = 0; i < 2; ++i) keys.add(82);  // Up
    keys.add(40);                                // Enter
    for (int i = 0; i < 4; ++i) keys.add(79);
    w.rig.machine.mouse.calls.clear();
  });
  s.wait(1500).check([&] {
    EXPECT_TRUE(finished);
    EXPECT_FALSE(keys.active());
    EXPECT_EQ(w.shown.shown(), article(80, 7, 5));
    EXPECT_EQ(w.rig.machine.mouse.x, web::PlayedKeys::kRestX);
    EXPECT_EQ(w.rig.machine.mouse.y, web::PlayedKeys::kRestY);
    EXPECT_TRUE(w.rig.machine.idleWait) << "given back";
    // 8 pages drawn (18 frames each) and 10 taps: no tap waited much longer than it must.
    EXPECT_LT(tookFrames, 8u * 18 + 10u * 12);
  });
  s.tap(moxel::kKeyEsc).wait(40).tap(moxel::kKeyEsc);
  EXPECT_EQ(s.run(), 0);
}

}  // namespace
