// Tunes that are slow to parse or cannot be parsed, in an archive whose checksum still
// matches: the program runs on while the player parses, and what cannot be parsed is silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "input/keyboard.h"
#include "platform/pc/software_player.h"
#include "player_probe.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

namespace {

using music_test::loudness;
using music_test::requestWords;

namespace fs = std::filesystem;

constexpr size_t kTune1Offset = 437648;
constexpr size_t kTune1Bytes = 54158;

void put16(std::vector<uint8_t>& out, size_t at, unsigned v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// An extended module of empty patterns and no instruments: silent whatever it holds.
struct ModuleShape {
  unsigned channels = 8, patterns = 1, rows = 64;
  unsigned version = 0x0104;
};

std::vector<uint8_t> module(const ModuleShape& shape) {
  std::vector<uint8_t> out(336, 0);
  std::memcpy(out.data(), "Extended Module: crafted", 24);
  out[37] = 0x1A;
  put16(out, 58, shape.version);
  put16(out, 60, 276);  // header bytes from here
  put16(out, 64, 256);  // orders
  put16(out, 68, shape.channels);
  put16(out, 70, shape.patterns);
  put16(out, 74, 1);    // linear frequencies
  put16(out, 76, 6);    // speed
  put16(out, 78, 125);  // tempo
  for (size_t i = 0; i < 256; ++i) out[80 + i] = static_cast<uint8_t>(i % shape.patterns);
  for (unsigned p = 0; p < shape.patterns; ++p) {
    const size_t at = out.size();
    out.resize(at + 9, 0);
    out[at] = 9;  // pattern header bytes; no packed data: every row is empty
    put16(out, at + 5, shape.rows);
  }
  return out;
}

uint16_t byteSum(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  uint32_t sum = 0;
  for (size_t i = from; i < from + count; ++i) sum += bytes[i];
  return static_cast<uint16_t>(sum);
}

// A copy of the issue's files with `tune` in the place of tune 1, and bytes after it set so
// that the region's byte sum, and with it the archive's checksum, is what it was.
fs::path issueWithTune1(const std::string& name, const std::vector<uint8_t>& tune) {
  const fs::path dir = rig::tempFolder("tune-loader-" + name);
  const fs::path issue = MOXEL_ISSUE_DIR;
  fs::copy_file(issue / "wickglom", dir / "wickglom");
  std::ifstream in(issue / "glomwick", std::ios::binary);
  std::vector<uint8_t> archive{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const uint16_t wanted = byteSum(archive, kTune1Offset, kTune1Bytes);
  std::fill_n(archive.begin() + kTune1Offset, kTune1Bytes, 0);
  std::copy_n(tune.begin(), std::min(tune.size(), kTune1Bytes), archive.begin() + kTune1Offset);
  unsigned missing = static_cast<uint16_t>(wanted - byteSum(archive, kTune1Offset, kTune1Bytes));
  for (size_t at = kTune1Offset + kTune1Bytes - 1; missing > 0; --at) {
    archive[at] = static_cast<uint8_t>(std::min(missing, 255u));
    missing -= archive[at];
  }
  std::ofstream(dir / "glomwick", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  return dir;
}

// The largest tune the format allows: 256 empty patterns of 256 rows on 32 channels. Its
// parse takes a good part of a second, thousands of the rig's frames.
const ModuleShape kSlowToParse{32, 256, 256};

TEST(TuneLoader, FramesAndKeysGoOnWhileATuneParsesAndTheMusicStartsWhenItIsDone) {
  rig::Rig r(issueWithTune1("slow", module(kSlowToParse)));
  r.typeKeys("42");
  rig::Session s(r);
  bool loadingAtFirst = false, loadingLater = false;
  uint32_t presentsAtFirst = 0, presentsLater = 0;
  uint8_t pageLater = 0;
  s.mouse(100, 400).check([&] {
    loadingAtFirst = r.machine.player->loading();
    presentsAtFirst = r.presents;
  });
  s.tap(moxel::kKeyRight).wait(40).check([&] {
    loadingLater = r.machine.player->loading();
    presentsLater = r.presents;
    pageLater = moxel::browseState.menuPage;
  });
  bool parsed = false;
  s.check([&] {
    r.machine.player->waitForTune();
    parsed = r.machine.player->hasTune() && r.machine.player->playing();
  });
  s.tap(moxel::kKeyEsc);
  EXPECT_EQ(s.run(), 0);
  EXPECT_TRUE(loadingAtFirst);  // the menu is up and browsing before the parse is done
  EXPECT_TRUE(loadingLater);
  EXPECT_GT(presentsLater, presentsAtFirst);  // the next contents page was shown meanwhile
  EXPECT_EQ(pageLater, 2);
  EXPECT_TRUE(parsed);  // and once parsed it plays without another request
  EXPECT_EQ(requestWords(r), (std::vector<uint16_t>{0x8101, 7, 2, 3, 8}));
}

TEST(TuneLoader, ASwitchDuringAParsePlaysTheTuneTakenLast) {
  rig::Rig r(issueWithTune1("switch", module(kSlowToParse)));
  r.typeKeys("42");
  rig::Session s(r);
  double second = 0;
  bool loadingAfterSwitch = false;
  s.mouse(100, 400).tap(moxel::kKeyF2).wait(3).check([&] { loadingAfterSwitch = r.machine.player->loading(); });
  s.check([&] { second = loudness(r, 44100); });  // the slow tune is silent; tune 2 is not
  s.tap(moxel::kKeyEsc);
  EXPECT_EQ(s.run(), 0);
  EXPECT_TRUE(loadingAfterSwitch);
  EXPECT_GT(second, 0.02);
}

TEST(TuneLoader, ATuneOutsideTheFormatIsSilenceAndEverythingElseGoesOn) {
  struct Case {
    const char* what;
    std::vector<uint8_t> tune;
  };
  std::vector<uint8_t> pastTheBuffer = module({32, 2, 64});
  put16(pastTheBuffer, 336 + 9 + 2, 4);  // the second pattern's header claims 256 KB
  std::vector<uint8_t> zeroRows = module({8, 2, 64});
  put16(zeroRows, 336 + 5, 0);
  const std::vector<Case> cases = {
      // libopenmpt alone would build 200 MB for this and parse it for seconds
      {"127 channels of 1024 rows", module({127, 256, 1024})},
      {"33 channels", module({33, 1, 64})},
      {"a pattern of 257 rows", module({32, 4, 257})},
      {"a pattern without rows", zeroRows},
      {"a pattern past the buffer", pastTheBuffer},
      {"an older version", module({8, 1, 64, 0x0103})},
      {"not a module", std::vector<uint8_t>(5000, 0x42)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig::Rig r(issueWithTune1("refused", c.tune));
    r.typeKeys("42");
    rig::Session s(r);
    double first = 1, second = 0;
    bool parsed = true;
    s.mouse(100, 400).wait(5).check([&] {
      first = loudness(r, 4410);
      parsed = r.machine.player->hasTune();
    });
    s.tap(moxel::kKeyF2).wait(3).check([&] { second = loudness(r, 44100); });
    s.tap(moxel::kKeyEsc);
    EXPECT_EQ(s.run(), 0);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(first, 0.0);
    EXPECT_GT(second, 0.02);
    EXPECT_EQ(requestWords(r), (std::vector<uint16_t>{0x8101, 7, 2, 3, 8, 7, 2, 3, 8}));
  }
}

}  // namespace
