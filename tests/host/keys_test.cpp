// The hosts' shared input handling: key events to set-1 bytes, Alt+Enter, short taps, where
// the pointer rests while the person's is elsewhere, and the terminal's bytes and a window's
// keys to the quicksetup's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse/menu.h"
#include "platform/host/console_keys.h"
#include "input/keyboard.h"
#include "platform/host/keyfeed.h"
#include "platform/host/keystroke.h"
#include "rig/rig.h"
#include "rig/screen.h"
#include "shell/lifecycle.h"

namespace {

constexpr uint16_t kReturn = 40, kEscape = 41, kRight = 79, kDown = 81, kUp = 82, kKeypadEnter = 88, kLeftAlt = 226,
                   kRightAlt = 230;

struct Event {
  uint16_t usage;
  bool down;
  bool repeat;
  bool alt;
};

// Each event comes a frame after the one before; at the end every key is up.
TEST(KeyFeed, EveryKeyTableEntryIsZeroWhenEveryKeyIsUp) {
  const struct {
    const char* name;
    std::vector<Event> events;
    int toggles;
  } cases[] = {
      {"Alt+Enter, Enter released first",
       {{kLeftAlt, true, false, false}, {kReturn, true, false, true}, {kReturn, false, false, true},
        {kLeftAlt, false, false, false}},
       1},
      {"Alt+Enter, Alt released first while Enter repeats",
       {{kLeftAlt, true, false, false}, {kReturn, true, false, true}, {kReturn, true, true, true},
        {kLeftAlt, false, false, false}, {kReturn, true, true, false}, {kReturn, true, true, false},
        {kReturn, false, false, false}},
       1},
      {"Enter held, then Alt pressed while it repeats",
       {{kReturn, true, false, false}, {kReturn, true, true, false}, {kRightAlt, true, false, false},
        {kReturn, true, true, true}, {kReturn, true, true, true}, {kReturn, false, false, true},
        {kRightAlt, false, false, false}},
       0},
      {"keypad Enter with Alt, Alt released first",
       {{kRightAlt, true, false, false}, {kKeypadEnter, true, false, true}, {kRightAlt, false, false, false},
        {kKeypadEnter, true, true, false}, {kKeypadEnter, false, false, false}},
       1},
      {"Alt+Enter twice in one hold of Alt",
       {{kLeftAlt, true, false, false}, {kReturn, true, false, true}, {kReturn, false, false, true},
        {kReturn, true, false, true}, {kReturn, false, false, true}, {kLeftAlt, false, false, false}},
       2},
      {"repeats of an arrow, then its release",
       {{kRight, true, false, false}, {kRight, true, true, false}, {kRight, true, true, false},
        {kRight, false, false, false}},
       0},
  };
  for (const auto& c : cases) {
    rig::Rig rig(".");
    moxel::resetShell();
    moxel::installKeyHandler();
    int toggles = 0;
    uint64_t frame = 1;
    for (const Event& e : c.events) {
      rig.waitUntil(pc::Machine::frameStart(frame++), false);
      if (rig.input.key(e.usage, e.down, e.repeat, e.alt) == host::KeyFeed::Result::toggleFullscreen) {
        ++toggles;
      }
      rig.machine.deliverInterrupts();
    }
    rig.waitUntil(pc::Machine::frameStart(frame + 5), false);
    rig.machine.deliverInterrupts();
    EXPECT_EQ(toggles, c.toggles) << c.name;
    EXPECT_TRUE(rig.input.allKeysUp()) << c.name;
    for (int code = 0; code < 128; ++code) EXPECT_EQ(moxel::KeyStateTable[code].load(), 0) << c.name << ": entry " << code;
  }
}

TEST(KeyFeed, APressAndReleaseInOneInstantShowTheKeyForAWholeFrame) {
  rig::Rig rig(".");
  moxel::resetShell();
  moxel::installKeyHandler();
  std::vector<uint8_t> seen;  // the Right entry as the program would read it once a frame
  rig.waitUntil(pc::Machine::frameStart(10), false);
  rig.input.key(kRight, true, false, false);
  rig.input.key(kRight, false, false, false);
  rig.input.key(kRight, true, false, false);  // a second tap at once
  rig.input.key(kRight, false, false, false);
  for (uint64_t f = 10; f < 18; ++f) {
    rig.waitUntil(pc::Machine::frameStart(f) + 100, false);
    rig.machine.deliverInterrupts();
    seen.push_back(moxel::KeyStateTable[0x4D].load());
  }
  // Down from the tap's frame through the next, then up; the second tap inside the first
  // one's frames joins it, as a key cannot go down twice without coming up.
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x80, 0x80, 0, 0, 0, 0, 0, 0}));
}

class Taps : public ::testing::Test {
 protected:
  Taps() : rig(MOXEL_ISSUE_DIR), session(rig) {
    rig.typeKeys("5");
    session.mouse(100, 400);
  }
  std::string status() { return rig::cellText(rig.machine, moxel::GlyphSetBlock, 29, 59, 16); }
  rig::Rig rig;
  rig::Session session;
};

// Outside a page flash, a tap acts once, however short.
TEST_F(Taps, AnInstantTapActsOnceInTheContentsAndInAnArticle) {
  session.hostTap(kUp).wait(5).check([&] { EXPECT_EQ(moxel::browseState.currentRow, 19); });
  session.hostTap(kUp).wait(5).check([&] { EXPECT_EQ(moxel::browseState.currentRow, 18); });
  session.hostTap(kDown).wait(5).check([&] { EXPECT_EQ(moxel::browseState.currentRow, 19); });
  session.hostTap(kReturn).wait(30).check([&] {
    EXPECT_EQ(moxel::browseState.article, 1);
    EXPECT_EQ(status(), "Page/art : 01/02");
  });
  session.hostTap(kRight).wait(30).check([&] { EXPECT_EQ(status(), "Page/art : 02/02"); });
  session.hostTap(kEscape).wait(30).check([&] { EXPECT_EQ(status(), "Page/menu: 01/06"); });
  session.hostTap(kEscape);
  EXPECT_EQ(session.run(), 0);
}

// Outside a page flash, a click whose press and release come in one instant (a touchpad's
// tap, a touch, a synthetic click) acts once: also when it comes after the machine has gone
// over to waiting for input, which holds input back to its moment.
TEST_F(Taps, AnInstantClickActsOnceAlsoAfterAnIdleWait) {
  constexpr int kRightButtonX = 573, kLeftButtonX = 495, kArrowsY = 403;
  uint32_t waitsBefore = 0;
  session.hostClick(kRightButtonX, kArrowsY).wait(40).check([&] {
    EXPECT_EQ(status(), "Page/menu: 02/06");
    waitsBefore = rig.machine.idleWaits;
  });
  session.wait(120).check([&] { EXPECT_GT(rig.machine.idleWaits, waitsBefore) << "the machine waited for input"; });
  session.hostClick(kRightButtonX, kArrowsY).wait(40).check([&] { EXPECT_EQ(status(), "Page/menu: 03/06"); });
  session.wait(120).hostClick(kLeftButtonX, kArrowsY).wait(40).check([&] { EXPECT_EQ(status(), "Page/menu: 02/06"); });
  session.hostTap(kEscape);
  EXPECT_EQ(session.run(), 0);
}

// A reader who never touches the mouse: the pointer rests on the status bar until the
// person's pointer comes over the picture, and again once it has left, so Up and Down
// choose the row; while it is over the contents, the row under it is chosen.
TEST(PointerRule, KeysAloneChooseTheRowUnlessThePersonsPointerIsOverThePicture) {
  rig::Rig rig(MOXEL_ISSUE_DIR);
  rig.typeKeys("5");
  rig::Session session(rig);
  const host::PictureArea window{0, 0, 1280, 960};  // the picture at 2x
  auto atRest = [&] {
    EXPECT_EQ(rig.machine.mouse.x, host::Input::kRestX);
    EXPECT_EQ(rig.machine.mouse.y, host::Input::kRestY);
  };
  session.check(atRest);
  session.hostTap(kUp).wait(5).check([&] { EXPECT_EQ(moxel::browseState.currentRow, 19); });
  session.hostTap(kUp).wait(5).check([&] { EXPECT_EQ(moxel::browseState.currentRow, 18); });
  session.hostTap(kDown).wait(5).check([&] { EXPECT_EQ(moxel::browseState.currentRow, 19); });
  // Over row 6 the pointer chooses; Up is undone at once.
  session.check([&] { rig.input.pointerAt(window, 200, 6 * 32 + 10); }).wait(5).check([&] {
    EXPECT_EQ(rig.machine.mouse.y, 6 * 16 + 5);
    EXPECT_EQ(moxel::browseState.currentRow, 6);
  });
  session.hostTap(kUp).wait(5).check([&] { EXPECT_EQ(moxel::browseState.currentRow, 6); });
  // Gone from the window: at rest, and the keys choose again.
  session.check([&] { rig.input.pointerLeft(); }).wait(5).check(atRest);
  session.hostTap(kUp).wait(5).check([&] { EXPECT_EQ(moxel::browseState.currentRow, 5); });
  session.hostTap(kDown).wait(5).hostTap(kDown).wait(5).check([&] { EXPECT_EQ(moxel::browseState.currentRow, 7); });
  session.hostTap(kEscape);
  EXPECT_EQ(session.run(), 0);
}

// From the start, with no pointer ever over the window: Up then Enter opens the help, the
// row above "no row".
TEST(PointerRule, UpThenEnterOpensTheHelpWithoutAMouseMoved) {
  rig::Rig rig(MOXEL_ISSUE_DIR);
  rig.typeKeys("5");
  rig::Session session(rig);
  session.hostTap(kUp).wait(5).hostTap(kReturn).wait(30).check([&] {
    EXPECT_EQ(moxel::browseState.article, 1);
    EXPECT_EQ(rig::cellText(rig.machine, moxel::GlyphSetBlock, 29, 59, 16), "Page/art : 01/02");
  });
  session.hostTap(kEscape).wait(30).hostTap(kEscape);
  EXPECT_EQ(session.run(), 0);
}

// What a window's keys give the quicksetup: the terminal's keystroke for the same key.
TEST(WindowConsoleKeys, EachKeyGivesTheKeystrokeATerminalWouldGive) {
  constexpr uint16_t kA = 4, kC = 6, kZ = 29, kF1 = 58, kF12 = 69, kBackspace = 42, kTab = 43, kHome = 74, kLeft = 80;
  const struct {
    uint16_t usage;
    bool ctrl;
    std::string keystroke;  // what the console reads
    bool taken;
  } cases[] = {
      {kReturn, false, "\r", true},
      {kKeypadEnter, false, "\r", true},
      {kEscape, false, "\x1b", true},
      {kBackspace, false, "\b", true},
      {kTab, false, "\t", true},
      {kUp, false, std::string("\0H", 2), true},
      {kLeft, false, std::string("\0K", 2), true},
      {kHome, false, std::string("\0G", 2), true},
      {kF1, false, std::string("\0;", 2), true},
      {kF12, false, std::string("\0\x86", 2), true},
      {kA, true, "\x01", true},
      {kZ, true, "\x1a", true},
      {kA, false, "", false},  // a letter comes as text, in the keyboard's layout
      {kLeftAlt, false, "", false},
  };
  for (const auto& c : cases) {
    host::ConsoleKeys keys;
    EXPECT_EQ(keys.pressed(c.usage, c.ctrl), c.taken) << c.usage;
    std::string read;
    while (const std::optional<char> k = keys.next()) read += *k;
    EXPECT_EQ(read, c.keystroke) << c.usage;
    EXPECT_FALSE(keys.breakNoted()) << c.usage;
  }
  host::ConsoleKeys keys;
  EXPECT_TRUE(keys.pressed(kC, true));
  EXPECT_TRUE(keys.takeBreak()) << "Ctrl-C is the break";
  EXPECT_FALSE(keys.next());
  // Typed text in code page 437, after keys given ahead.
  keys.typeAhead("2");
  keys.typedText("9\xC3\xA4\xE2\x82\xAC");  // 9, a-diaeresis, the euro sign (none in the code page)
  std::string read;
  while (const std::optional<char> k = keys.next()) read += *k;
  EXPECT_EQ(read, "29\x84?");
}

class Bytes : public host::ByteSource {
 public:
  explicit Bytes(std::string text) : text_(std::move(text)) {}
  std::optional<uint8_t> first() override { return take(); }
  std::optional<uint8_t> follow() override { return take(); }

 private:
  std::optional<uint8_t> take() {
    if (pos_ >= text_.size()) return std::nullopt;
    return static_cast<uint8_t>(text_[pos_++]);
  }
  std::string text_;
  size_t pos_ = 0;
};

// What the quicksetup reads, key by key; "|" separates keystrokes, a dropped one is empty.
std::string keystrokes(const std::string& bytes) {
  Bytes source(bytes);
  std::string out;
  bool first = true;
  while (auto key = host::readKeystroke(source)) {
    if (!first) out += '|';
    first = false;
    for (char c : *key) {
      char hex[8];
      std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "<%02X>", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}

TEST(TerminalKeys, ASequenceIsOneKeystrokeAndGivesTheDialogNoDigit) {
  const struct {
    const char* bytes;
    const char* keys;
  } cases[] = {
      {"2912", "2|9|1|2"},
      {"\x1b[15~\x1b[12~", "<00>?|<00><"},   // F5, F2: DOS's extended pairs, no digits
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~", "<00>@|<00>A|<00>B|<00>C|<00>D|<00><85>|<00><86>"},
      {"\x1b[2~\x1b[3~\x1b[H\x1b[F\x1b[5~\x1b[6~", "<00>R|<00>S|<00>G|<00>O|<00>I|<00>Q"},
      {"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOP", "<00>H|<00>P|<00>M|<00>K|<00>H|<00>;"},
      {"\x1b[1;5C3", "|3"},  // Ctrl+Right: a key DOS has no pair for here, dropped whole
      {"\x1b" "5", ""},      // Alt+5
      {"\x1b", "<1B>"},      // Esc alone
      {"1\r2\n3", "1|<0D>|2|<0D>|3"},
  };
  for (const auto& c : cases) EXPECT_EQ(keystrokes(c.bytes), c.keys) << c.bytes + 1;
}

}  // namespace
