// The faults a reader's machine really has: the issue's files missing, empty, cut short,
// changed or unreadable, before start or while browsing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "input/keyboard.h"
#include "platform/pc/software_player.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

namespace {

namespace fs = std::filesystem;

fs::path freshCopy(const std::string& name) {
  const fs::path dir = rig::tempFolder("faults-" + name);
  for (const char* file : {"glomwick", "wickglom"}) fs::copy_file(fs::path(MOXEL_ISSUE_DIR) / file, dir / file);
  return dir;
}

void changeByte(const fs::path& path, std::streamoff at) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(at);
  const char c = static_cast<char>(f.get());
  f.seekp(at);
  f.put(static_cast<char>(c ^ 0x5A));
}

struct Fault {
  const char* name;
  void (*damage)(const fs::path& dir);
};

TEST(Faults, DamagedFilesEndBeforeTheDialogWithTheFatalMessage) {
  const Fault faults[] = {
      {"archive missing", [](const fs::path& d) { fs::remove(d / "glomwick"); }},
      {"driver missing", [](const fs::path& d) { fs::remove(d / "wickglom"); }},
      {"archive empty", [](const fs::path& d) { fs::resize_file(d / "glomwick", 0); }},
      {"driver empty", [](const fs::path& d) { fs::resize_file(d / "wickglom", 0); }},
      {"archive truncated", [](const fs::path& d) { fs::resize_file(d / "glomwick", 500000); }},
      {"driver truncated", [](const fs::path& d) { fs::resize_file(d / "wickglom", 16); }},
      {"archive byte changed", [](const fs::path& d) { changeByte(d / "glomwick", 300000); }},
      {"driver byte changed", [](const fs::path& d) { changeByte(d / "wickglom", 40); }},
      // Nothing DOS could open as a file stands in a file's place: refused at the open,
      // at once, as a missing file is (a pipe would block a plain open for ever, and a
      // file of 4 GiB or more has positions DOS cannot reach).
      {"archive a folder", [](const fs::path& d) {
         fs::remove(d / "glomwick");
         fs::create_directory(d / "glomwick");
       }},
      {"archive a pipe", [](const fs::path& d) {
         fs::remove(d / "glomwick");
         mkfifo((d / "glomwick").c_str(), 0600);
       }},
      {"driver a device", [](const fs::path& d) {
         fs::remove(d / "wickglom");
         fs::create_symlink("/dev/zero", d / "wickglom");
       }},
      {"archive 4 GiB longer", [](const fs::path& d) { fs::resize_file(d / "glomwick", (uint64_t{1} << 32) + 584967); }},
      {"archive of 8 GiB", [](const fs::path& d) { fs::resize_file(d / "glomwick", (uint64_t{1} << 33) - 1); }},
  };
  for (const Fault& f : faults) {
    const fs::path dir = freshCopy("start");
    f.damage(dir);
    rig::Rig r(dir);
    r.typeKeys("42");
    EXPECT_EQ(r.runProgram(), 10) << f.name;
    EXPECT_EQ(r.consoleLines, (std::vector<std::string>{"Fatal system error.", "\a"})) << f.name;
    EXPECT_TRUE(r.machine.vesa.calls.empty()) << f.name;  // nothing shown in graphics
    EXPECT_TRUE(r.machine.player->requests.empty()) << f.name;
  }
}

TEST(Faults, TheArchiveGoneWhileBrowsingEndsFromTheGraphicsScreen) {
  for (const bool truncate : {false, true}) {
    const fs::path dir = freshCopy("browsing");
    rig::Rig r(dir);
    r.typeKeys("42");
    rig::Session s(r);
    s.mouse(100, 400).wait(5).check([&] {
      if (truncate) {
        fs::resize_file(dir / "glomwick", 1000);  // the pages of article 1 are past the end now
      } else {
        fs::remove(dir / "glomwick");
      }
    });
    s.tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(40);
    EXPECT_EQ(s.run(), 10) << truncate;
    EXPECT_EQ(r.consoleLines.back(), "\a");
    EXPECT_FALSE(r.machine.vesa.graphics);                                // text mode again
    EXPECT_EQ(r.machine.pic.vectors[9], pc::kBiosKeyboardHandler);  // handler restored
    EXPECT_EQ(r.machine.player->requests.back().ax, 3);                   // the music stopped
    EXPECT_FALSE(r.machine.player->playing());
  }
}

TEST(Faults, BreakBeforeTheDialogEndsWithCaretC) {
  rig::Rig r(freshCopy("break"));
  r.console.noteBreak();
  r.typeKeys("5");
  EXPECT_EQ(r.runProgram(), 255);
  EXPECT_EQ(r.consoleLines, std::vector<std::string>{"^C"});
}

TEST(Faults, EveryOpenIsReadOnly) {
  rig::Rig r(freshCopy("read-only"));
  r.typeKeys("42");
  rig::Session s(r);
  s.mouse(100, 400).tap(moxel::kKeyUp).tap(moxel::kKeyEnter).wait(40).tap(moxel::kKeyF2).wait(5);
  s.tap(moxel::kKeyEsc).wait(40).tap(moxel::kKeyEsc);
  EXPECT_EQ(s.run(), 0);
  EXPECT_GT(r.machine.dos.openModes.size(), 5u);
  for (uint8_t mode : r.machine.dos.openModes) EXPECT_EQ(mode, 0);
}

}  // namespace
