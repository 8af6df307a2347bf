// The shell's own operations: the checksum, the display set-up paths, the archive read and
// the fatal path.
#include <gtest/gtest.h>

#include <fstream>

#include "content/archive.h"
#include "graphics/display.h"
#include "rig/rig.h"
#include "shell/checksum.h"
#include "shell/lifecycle.h"

namespace {

using rig::tempFolder;

// Writes the bytes as the whole file: the default open mode truncates, so rewriting with a shorter
// list leaves nothing of the old content, and an empty list makes an empty file.
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The cases pin where the zero replacement happens: 4096 x 10h sums to 65536, which is 0 in
// sixteen bits at the end of a read, so it is replaced; 4097 of them carry the replacement on and
// add 10h; 257 x FFh plus 01h reaches 0 inside a block and the final 05h leaves 5, unreplaced.
TEST(Checksum, BlocksZeroReplacementAndMask) {
  const auto dir = tempFolder("checksum");
  // 257 x FFh is 65535; one more byte makes the sum 0 in the middle of the block.
  std::vector<uint8_t> passesZero(257, 0xFF);
  passesZero.push_back(0x01);
  passesZero.push_back(0x05);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t expected;
  } cases[] = {
      {"empty", {}, moxel::kChecksumZeroReplacement ^ moxel::kChecksumMask},
      {"4096 of 10h", std::vector<uint8_t>(4096, 0x10), moxel::kChecksumZeroReplacement ^ moxel::kChecksumMask},
      {"8192 of 10h", std::vector<uint8_t>(8192, 0x10), moxel::kChecksumZeroReplacement ^ moxel::kChecksumMask},
      {"4096 of 01h", std::vector<uint8_t>(4096, 0x01), 4096 ^ moxel::kChecksumMask},
      {"4097 of 10h", std::vector<uint8_t>(4097, 0x10),
       static_cast<uint16_t>((moxel::kChecksumZeroReplacement + 0x10) ^ moxel::kChecksumMask)},
      {"through zero mid-block", passesZero, 5 ^ moxel::kChecksumMask},
  };
  for (const auto& c : cases) {
    writeFile(dir / "file", c.bytes);
    rig::Rig r(dir);
    // The open count shows each checksum opens the file exactly once.
    uint32_t opensBefore = r.machine.dos.opens;
    EXPECT_EQ(moxel::fileChecksum("file"), c.expected) << c.name;
    EXPECT_EQ(r.machine.dos.opens, opensBefore + 1) << c.name;
  }
  rig::Rig r(dir);
  // A missing file gives 0 with no mask applied, which is why the built-file test below requires a
  // non-zero checksum.
  EXPECT_EQ(moxel::fileChecksum("missing"), 0);  // no mask
}

TEST(Checksum, FourKilobytesIsOneReadAndNoEmptyOne) {
  const auto dir = tempFolder("one-read");
  std::vector<uint8_t> bytes(4096, 0x01);
  writeFile(dir / "file", bytes);
  rig::Rig r(dir);
  EXPECT_EQ(moxel::fileChecksum("file"), 4096 ^ moxel::kChecksumMask);
  // The appended byte makes a second read of one byte: 4096 + 2 = 4098, and since the first block
  // ended at 4096, not 0, nothing is replaced.
  bytes.push_back(0x02);
  writeFile(dir / "file", bytes);
  EXPECT_EQ(moxel::fileChecksum("file"), 4098 ^ moxel::kChecksumMask);
}

TEST(Checksum, AReadErrorEndsWithTheRunTimeReport) {
  const auto dir = tempFolder("unreadable");
  // A regular file that opens but cannot be read: the memory of this process, whose
  // first page is never mapped.
  std::filesystem::create_symlink("/proc/self/mem", dir / "file");
  rig::Rig r(dir);
  // run gives an exit code only when the program ends inside the callback, so its presence is
  // asserted before it is read.
  const auto code = r.run([] { moxel::fileChecksum("file"); });
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 30);
  EXPECT_NE(r.consoleLines.back().find("Runtime error 30"), std::string::npos);
}

// One initDisplay path: the status each emulated VESA call answers with, the exit code (none when
// initDisplay returns), the single console line expected and the calls made in order.
struct DisplayCase {
  const char* name;
  bool display;
  uint8_t setMode, modeInfo, lineLength;
  std::optional<int> exit;
  const char* message;
  std::vector<uint16_t> calls;
};

TEST(InitDisplay, EveryPathEndsWithItsMessageAndCode) {
  // Each failure stops the sequence at the refused call, so the list grows by one call per stage;
  // status 1 fails a stage while 0, 2 and 3 all pass it.
  const DisplayCase cases[] = {
      {"no VESA", false, 0, 0, 0, 50, "Can't initialize VESA! Load your VESA driver first!", {0x4F03}},
      {"mode refused", true, 1, 0, 0, 50, "Can't initialize the 640x480x256 VESA mode!", {0x4F03, 0x4F02}},
      {"mode information fails", true, 0, 1, 0, 53, "Your VESA is broken!", {0x4F03, 0x4F02, 0x4F01}},
      {"line length fails", true, 0, 0, 1, 52, "Your VESA version is too old!", {0x4F03, 0x4F02, 0x4F01, 0x4F06}},
      {"status 2 passes", true, 2, 2, 2, std::nullopt, nullptr, {0x4F03, 0x4F02, 0x4F01, 0x4F06}},
      {"status 3 passes", true, 3, 3, 3, std::nullopt, nullptr, {0x4F03, 0x4F02, 0x4F01, 0x4F06}},
  };
  for (const auto& c : cases) {
    rig::Rig r(".");
    moxel::resetShell();
    r.display = c.display;
    r.machine.vesa.setModeStatus = c.setMode;
    r.machine.vesa.modeInfoStatus = c.modeInfo;
    r.machine.vesa.lineLengthStatus = c.lineLength;
    const auto code = r.run([] { moxel::initDisplay(); });
    EXPECT_EQ(code, c.exit) << c.name;
    EXPECT_EQ(r.machine.vesa.calls, c.calls) << c.name;
    if (c.message != nullptr) {
      EXPECT_EQ(r.consoleLines, std::vector<std::string>{c.message}) << c.name;
      EXPECT_FALSE(r.machine.vesa.graphics) << c.name;  // back in text mode
    } else {
      EXPECT_EQ(r.machine.vesa.lineLength, 1024) << c.name;
    }
  }
}

// The file holds i x 7 at each position i, so any byte's expected value follows from its offset;
// 65539 + 65535 = 131074 stays inside the 140000 bytes, and 65535 is the largest length sixteen
// bits can hold.
TEST(Archive, ReadsABlockAtAThirtyTwoBitOffset) {
  const auto dir = tempFolder("archive");
  std::vector<uint8_t> bytes(140000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  writeFile(dir / "glomwick", bytes);
  rig::Rig r(dir);
  std::vector<uint8_t> block(65535, 0xAA);
  moxel::readArchiveBlock("glomwick", block.data(), 65536 + 3, 65535);
  EXPECT_EQ(block[0], static_cast<uint8_t>(65539 * 7));
  EXPECT_EQ(block[65534], static_cast<uint8_t>((65539 + 65534) * 7));
}

TEST(Archive, AFileThatEndsInsideTheBlockIsCutShort) {
  const auto dir = tempFolder("short");
  writeFile(dir / "glomwick", std::vector<uint8_t>(1000, 1));
  rig::Rig r(dir);
  moxel::resetShell();
  std::vector<uint8_t> block(2000);
  // The read needs bytes 500 to 1499 of a 1000-byte file, so it ends with code 10, the code the
  // fatal path gives below; the 2000-byte buffer is larger than the request.
  EXPECT_EQ(r.run([&] { moxel::readArchiveBlock("glomwick", block.data(), 500, 1000); }), 10);
}

TEST(Archive, AMissingArchiveEndsThroughTheFatalPath) {
  const auto dir = tempFolder("no-archive");
  rig::Rig r(dir);
  moxel::resetShell();
  // Graphics is set first so the assertions can see the fatal path switch back to text mode.
  r.machine.vesa.graphics = true;
  uint8_t b[16];
  const auto code = r.run([&] { moxel::readArchiveBlock("glomwick", b, 0, 16); });
  EXPECT_EQ(code, 10);
  EXPECT_EQ(r.consoleLines, (std::vector<std::string>{"Fatal system error.", "\a"}));
  EXPECT_FALSE(r.machine.vesa.graphics);
}

}  // namespace

namespace {

// The expected checksums in the program are those of the issue's own files; a change of
// the content makes them drift, and this names the new values.
TEST(Checksum, TheProgramKnowsTheBuiltFiles) {
  rig::Rig r(MOXEL_ISSUE_DIR);
  const uint16_t archive = moxel::fileChecksum("glomwick");
  const uint16_t driver = moxel::fileChecksum("wickglom");
  char names[128];
  // The message prints both values in the form of the program's constants, ready to copy when the
  // content changes.
  std::snprintf(names, sizeof names, "kArchiveChecksum = 0x%04X, kDriverChecksum = 0x%04X", archive, driver);
  EXPECT_NE(archive, 0) << names;
  EXPECT_NE(driver, 0) << names;
  EXPECT_EQ(archive, moxel::kArchiveChecksum) << "the archive changed: " << names;
  EXPECT_EQ(driver, moxel::kDriverChecksum) << "the driver file changed: " << names;
}

}  // namespace
