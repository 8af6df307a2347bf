// Whole sessions on the issue's own files, driven by scripted keys and mouse states.
#include <gtest/gtest.h>

#include "browse/menu.h"
#include "content/tables.h"
#include "graphics/palette.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "rig/rig.h"
#include "rig/screen.h"
#include "shell/lifecycle.h"

namespace {

using moxel::browseState;

// A page change is a white flash of 9 + 9 retraces; input that comes and goes inside it is
// never seen, as on the real machine.
constexpr uint64_t kFlash = 30;

class Session : public ::testing::Test {
 protected:
  Session() : rig(MOXEL_ISSUE_DIR), session(rig) {
    rig.typeKeys("5");  // no sound
    // The pointer rests on the panel, clear of the buttons, so rows move only by key.
    session.mouse(100, 400);
  }

  std::string status() { return rig::cellText(rig.machine, moxel::GlyphSetBlock, 29, 59, 16); }
  std::array<uint8_t, 3> entry(int i) {
    return {moxel::WorkPalette[i * 3u], moxel::WorkPalette[i * 3u + 1], moxel::WorkPalette[i * 3u + 2]};
  }
  static constexpr std::array<uint8_t, 3> kCyan{0, 63, 63};
  static constexpr std::array<uint8_t, 3> kWhite{63, 63, 63};

  rig::Rig rig;
  rig::Session session;
};

TEST_F(Session, StartUpEndsOnTheCoverWithItsPaletteAndLeavesWithEsc) {
  std::array<uint8_t, 768> atStart{};
  session.check([&] {
    atStart = moxel::WorkPalette;
    EXPECT_EQ(status(), "Page/menu: 01/06");
  });
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
  for (int i = 48; i <= 254; ++i) {
    if (i == 68) continue;  // the no-row entry has been set white by the loop anyway
    if (i >= 96 && i <= 159) continue;  // the cover picture's colours
    EXPECT_EQ(atStart[i * 3u], 63) << i;
  }
  EXPECT_EQ(atStart[255 * 3], 0);
  EXPECT_FALSE(rig.machine.vesa.graphics);
  EXPECT_EQ(rig.uploads.back()[40 * 3], 0);  // faded to black before text mode
}

TEST_F(Session, EnterAndEscTogetherTakeTheEnterBranch) {
  // No row is selected: Enter opens nothing, and Esc waits behind it.
  session.press(moxel::kKeyEnter).press(moxel::kKeyEsc).wait(10).check([&] {
    EXPECT_FALSE(browseState.leaveRequested);
  });
  session.release(moxel::kKeyEnter).wait(5).release(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, LeftHeldOnPageOneBlocksTheTestsAfterIt) {
  session.press(moxel::kKeyLeft).press(moxel::kKeyRight).press(moxel::kKeyDown).wait(10).check([&] {
    EXPECT_EQ(browseState.menuPage, 1);
    EXPECT_EQ(browseState.currentRow, 20);
  });
  session.release(moxel::kKeyLeft).wait(kFlash).check([&] { EXPECT_EQ(browseState.menuPage, 2); });
  session.release(moxel::kKeyRight).release(moxel::kKeyDown).wait(5).tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, UpAndDownAtTheEdgesOfRowsAndPages) {
  session.tap(moxel::kKeyUp).wait(3).check([&] {
    EXPECT_EQ(browseState.currentRow, 19);  // no row selected: Up selects row 19 of the same page
    EXPECT_EQ(browseState.menuPage, 1);
    EXPECT_EQ(entry(48 + 19), kCyan);
    EXPECT_EQ(entry(68), kWhite);
  });
  session.tap(moxel::kKeyUp).wait(3).check([&] {
    EXPECT_EQ(browseState.currentRow, 18);
    EXPECT_EQ(entry(48 + 18), kCyan);
    EXPECT_EQ(entry(48 + 19), kWhite);  // the previous row white again
  });
  session.tap(moxel::kKeyDown).tap(moxel::kKeyDown).wait(kFlash).check([&] {
    EXPECT_EQ(browseState.currentRow, 0);  // row 19 of page 1, then row 0 of page 2
    EXPECT_EQ(browseState.menuPage, 2);
    EXPECT_EQ(status(), "Page/menu: 02/06");
  });
  session.tap(moxel::kKeyUp).wait(kFlash).check([&] {
    EXPECT_EQ(browseState.menuPage, 1);
    EXPECT_EQ(browseState.currentRow, 19);
  });
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, TheLastPageStopsDownAndTheFirstStopsUp) {
  for (int i = 0; i < 5; ++i) session.tap(moxel::kKeyRight, true).wait(kFlash);
  session.wait(3).check([&] { EXPECT_EQ(browseState.menuPage, 6); });
  session.tap(moxel::kKeyRight).tap(moxel::kKeyDown).wait(3).check([&] {
    EXPECT_EQ(browseState.menuPage, 6);   // Right on page 6 and Down without a row (20 -> no
    EXPECT_EQ(browseState.currentRow, 20);  // next page) change nothing
  });
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, UpOnTheFirstRowOfTheCoverChangesNothing) {
  for (int i = 0; i < 21; ++i) session.tap(moxel::kKeyUp);
  session.wait(3).check([&] {
    EXPECT_EQ(browseState.menuPage, 1);
    EXPECT_EQ(browseState.currentRow, 0);
    EXPECT_EQ(entry(48), kCyan);
  });
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, ThePointerSelectsRowsOnlyInTheTextArea) {
  session.mouse(300, 5 * 16 + 3).wait(3).check([&] { EXPECT_EQ(browseState.currentRow, 5); });
  session.mouse(300, 319).wait(3).check([&] { EXPECT_EQ(browseState.currentRow, 19); });
  session.mouse(300, 320).wait(3).check([&] { EXPECT_EQ(browseState.currentRow, 19); });
  session.click(100, 400).wait(3).check([&] { EXPECT_EQ(browseState.currentRow, 19); });  // the panel
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, ThePointerAndUpInOnePassLeaveOneRowHighlighted) {
  session.mouse(300, 5 * 16 + 3).wait(3);
  session.mouse(300, 8 * 16 + 3).press(moxel::kKeyUp).wait(3).release(moxel::kKeyUp).wait(5).check([&] {
    int cyan = 0;
    for (int row = 0; row < 20; ++row) cyan += entry(48 + row) == kCyan ? 1 : 0;
    EXPECT_EQ(cyan, 1);
    EXPECT_EQ(entry(48 + 5), kWhite);
    EXPECT_EQ(entry(48 + browseState.currentRow), kCyan);
  });
  session.mouse(100, 400).tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, AClickOnALinkedRowOpensItsArticleAtOnce) {
  session.mouse(40, 19 * 16 + 8, true).wait(kFlash).check([&] {
    EXPECT_EQ(browseState.article, 1);  // the cover's row 19 links Help
    EXPECT_EQ(status(), "Page/art : 01/02");
  });
  session.mouse(40, 19 * 16 + 8, false).wait(3);
  session.click(600, 420).wait(kFlash).check([&] { EXPECT_EQ(status(), "Page/menu: 01/06"); });  // button 8
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, WalkingThroughEveryArticleShowsPageOneAndItsCount) {
  session.tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(kFlash);
  for (int a = 1; a <= 37; ++a) {
    session.check([&, a] {
      EXPECT_EQ(browseState.article, a);
      const int pages = moxel::ArticleIndex[a + 1] - moxel::ArticleIndex[a];
      char expected[32];
      std::snprintf(expected, sizeof expected, "Page/art : 01/%02d", pages);
      EXPECT_EQ(status(), expected) << a;
    });
    session.tap(moxel::kKeyDown, true).wait(kFlash);
  }
  session.tap(moxel::kKeyDown).wait(3).check([&] { EXPECT_EQ(browseState.article, 37); });
  for (int a = 37; a > 1; --a) session.tap(moxel::kKeyUp).wait(kFlash);
  session.tap(moxel::kKeyUp).wait(3).check([&] { EXPECT_EQ(browseState.article, 1); });
  session.tap(moxel::kKeyEsc).wait(kFlash).tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, EscHeldWithTheLeftButtonOnButtonEightReturnsOnlyWhenBothAreUp) {
  session.tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(kFlash);
  session.press(moxel::kKeyEsc).mouse(600, 420, true).wait(20).check([&] {
    EXPECT_EQ(status(), "Page/art : 01/02");  // still in the viewer
  });
  session.release(moxel::kKeyEsc).wait(20).check([&] { EXPECT_EQ(status(), "Page/art : 01/02"); });
  session.mouse(600, 420, false).wait(kFlash).check([&] { EXPECT_EQ(status(), "Page/menu: 01/06"); });
  session.tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, OnePageArticlesDoNotTurn) {
  // Article 9 is on contents page 2, row 10.
  session.tap(moxel::kKeyRight).wait(kFlash);
  session.mouse(40, 10 * 16 + 4, true).wait(kFlash).mouse(40, 400, false).wait(3);
  session.tap(moxel::kKeyRight).tap(moxel::kKeyLeft).wait(3).check([&] {
    EXPECT_EQ(browseState.article, 9);
    EXPECT_EQ(status(), "Page/art : 01/01");
  });
  session.tap(moxel::kKeyEsc).wait(kFlash).tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, PicturePagesAndTheirColours) {
  // Article 15 (page 3, row 10) shows picture 1 on its page 3.
  session.tap(moxel::kKeyRight).wait(kFlash).tap(moxel::kKeyRight).wait(kFlash);
  session.mouse(40, 10 * 16 + 4, true).wait(kFlash).mouse(40, 400, false).wait(3);
  session.tap(moxel::kKeyRight).wait(kFlash).tap(moxel::kKeyRight).wait(kFlash).check([&] {
    EXPECT_EQ(status(), "Page/art : 03/06");
    rig.writePng(std::filesystem::path(MOXEL_ISSUE_DIR) / ".." / "article15-page3.png");
  });
  session.tap(moxel::kKeyRight).wait(kFlash).check([&] {
    // Picture 1's colours stay in 96 and up on a page without a picture.
    const auto here = moxel::WorkPalette;
    EXPECT_NE(std::vector<uint8_t>(here.begin() + 96 * 3, here.begin() + 160 * 3), std::vector<uint8_t>(192, 63));
  });
  session.tap(moxel::kKeyEsc).wait(kFlash).tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
}

TEST_F(Session, WithoutAMouseTheKeyboardDoesEverything) {
  rig.machine.mouse.installed = false;
  session.tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(kFlash).check([&] {
    EXPECT_EQ(browseState.article, 1);
    EXPECT_EQ(moxel::mouseState.y, 479);
  });
  session.tap(moxel::kKeyRight).wait(kFlash).check([&] { EXPECT_EQ(status(), "Page/art : 02/02"); });
  session.tap(moxel::kKeyEsc).wait(kFlash).tap(moxel::kKeyEsc);
  EXPECT_EQ(session.run(), 0);
  EXPECT_EQ(rig.machine.mouse.calls, std::vector<uint16_t>{0});  // the reset only
}

}  // namespace
