// The machine model through its ports and services, as the program sees it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <numeric>
#include <random>

#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/mouse.h"
#include "platform/pc/frame.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "rig/rig.h"

namespace {

using rig::tempFolder;

TEST(Dac, IndexAndComponentCounterStepThroughEntries) {
  rig::Rig r(".");
  ports::out(ports::kDacWriteIndex, 254);
  for (int v : {1, 2, 3, 0xFF, 5, 6}) ports::out(ports::kDacData, static_cast<uint8_t>(v));
  EXPECT_EQ(r.machine.dac.rgb[254 * 3], 1);
  EXPECT_EQ(r.machine.dac.rgb[255 * 3], 0x3F);  // six bits only
  EXPECT_EQ(r.machine.dac.rgb[255 * 3 + 2], 6);
  EXPECT_EQ(r.machine.dac.uploads, 1u);         // entry 255 completed
  ports::out(ports::kDacWriteIndex, 0);         // a new index restarts at red
  ports::out(ports::kDacData, 9);
  EXPECT_EQ(r.machine.dac.rgb[0], 9);
}

TEST(InputStatus, RetraceBitTogglesAtEdgesWithoutSpinning) {
  rig::Rig r(".");
  // Mid-frame: the first read waits for the retrace to begin, the next for it to end.
  r.waitUntil(5000, false);
  EXPECT_EQ(ports::in(ports::kInputStatus1) & ports::kRetraceBit, ports::kRetraceBit);
  EXPECT_EQ(r.wallMicros(), pc::Machine::frameStart(1));
  EXPECT_EQ(ports::in(ports::kInputStatus1) & ports::kRetraceBit, 0);
  EXPECT_EQ(r.wallMicros(), pc::Machine::frameStart(1) + pc::Machine::kRetraceMicros);
}

TEST(Frames, TheChangeNamesTheLinesAndThePaletteThatDiffer) {
  rig::Rig r(".");
  ASSERT_EQ(video::vbeSetMode(0x101), 0x004F);
  auto nextFrame = [&] { r.machine.sleepUntil(pc::Machine::frameStart(r.frame() + 1), false); };
  r.machine.presentIfDue();
  EXPECT_TRUE(r.machine.frameChange.palette);  // a new screen is news all over
  EXPECT_EQ(r.machine.frameChange.firstLine, 0);
  EXPECT_EQ(r.machine.frameChange.endLine, 480);
  nextFrame();
  EXPECT_FALSE(r.machine.frameChange.any());
  // Two lines of bank 3 (lines 192..255) differ; the bank is the one the window is on,
  // selected since the last frame or not.
  const dos::FarPointer window{0xC000, 0x0100};
  video::callWindowFunction(window, 0, 0, 3);
  video::windowA()[(200 - 192) * 1024 + 5] = 7;
  video::windowA()[(230 - 192) * 1024 + 639] = 7;
  nextFrame();
  EXPECT_FALSE(r.machine.frameChange.palette);
  EXPECT_EQ(r.machine.frameChange.firstLine, 200);
  EXPECT_EQ(r.machine.frameChange.endLine, 231);
  video::windowA()[(231 - 192) * 1024 + 700] = 7;  // past the visible 640 columns
  video::windowA()[(200 - 192) * 1024 + 5] = 7;    // as it was
  nextFrame();
  EXPECT_FALSE(r.machine.frameChange.any());
  ports::out(ports::kDacWriteIndex, 9);
  for (int c = 0; c < 3; ++c) ports::out(ports::kDacData, 1);
  nextFrame();
  EXPECT_TRUE(r.machine.frameChange.palette);
  EXPECT_EQ(r.machine.frameChange.firstLine, 0);
  EXPECT_EQ(r.machine.frameChange.endLine, 0);
}

TEST(Frames, TheConverterDrawsTheLinesAskedForAsTheWholeFrameHasThem) {
  rig::Rig r(".");
  std::mt19937 random(23);
  for (uint8_t& b : r.machine.vesa.memory) b = static_cast<uint8_t>(random());
  for (uint8_t& c : r.machine.dac.rgb) c = static_cast<uint8_t>(random() & 0x3F);
  std::vector<uint32_t> whole(640 * 480);
  pc::renderFrame(r.machine, whole.data(), 640);
  EXPECT_EQ(whole[0] >> 24, 0xFFu);
  // Past the cache or not; a pitch wider than the picture, aligned for streamed stores or not.
  const struct {
    pc::PixelOrder order;
    bool pastCache;
    int factor, firstLine, endLine, pitchBeyond;
  } cases[] = {
      {pc::PixelOrder::argb, false, 1, 0, 480, 3}, {pc::PixelOrder::argb, false, 1, 200, 217, 3},
      {pc::PixelOrder::abgr, false, 1, 479, 480, 3}, {pc::PixelOrder::argb, false, 2, 3, 40, 3},
      {pc::PixelOrder::abgr, false, 3, 100, 103, 3}, {pc::PixelOrder::argb, false, 1, 5, 5, 3},
      {pc::PixelOrder::argb, true, 1, 0, 480, 8},    {pc::PixelOrder::abgr, true, 1, 17, 19, 8},
      {pc::PixelOrder::argb, true, 1, 40, 50, 3},    {pc::PixelOrder::argb, true, 2, 40, 50, 8},
  };
  constexpr uint32_t kUntouched = 0x12345678;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", lines " << c.firstLine << ".." << c.endLine
                                    << (c.pastCache ? ", past the cache" : ""));
    pc::FrameConverter converter(c.order, c.pastCache);
    EXPECT_TRUE(converter.takeDac(r.machine));
    // What lies beside and below the lines stays as it was.
    const size_t pitch = 640 * static_cast<size_t>(c.factor) + static_cast<size_t>(c.pitchBeyond);
    const size_t rows = static_cast<size_t>(c.endLine - c.firstLine) * static_cast<size_t>(c.factor);
    std::vector<uint32_t> buffer(pitch * (rows + 1) + 8, kUntouched);
    uint32_t* out = buffer.data();
    while (reinterpret_cast<uintptr_t>(out) % 32 != 0) ++out;
    converter.convert(r.machine, c.firstLine, c.endLine, out, pitch, c.factor);
    size_t wrong = 0;
    for (size_t row = 0; row < rows + 1; ++row) {
      for (size_t x = 0; x < pitch; ++x) {
        uint32_t want = kUntouched;
        if (row < rows && x < 640 * static_cast<size_t>(c.factor)) {
          want = whole[(static_cast<size_t>(c.firstLine) + row / static_cast<size_t>(c.factor)) * 640 + x / static_cast<size_t>(c.factor)];
          if (c.order == pc::PixelOrder::abgr) want = (want & 0xFF00FF00u) | (want >> 16 & 0xFF) | (want & 0xFF) << 16;
        }
        wrong += out[row * pitch + x] != want;
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
  // The colour table is made again when, and only when, the DAC changed.
  pc::FrameConverter converter;
  EXPECT_TRUE(converter.takeDac(r.machine));
  EXPECT_FALSE(converter.takeDac(r.machine));
  const uint8_t index = r.machine.vesa.memory[0];
  r.machine.dac.rgb[index * 3 + 1] ^= 0x3F;
  EXPECT_TRUE(converter.takeDac(r.machine));
  EXPECT_FALSE(converter.takeDac(r.machine));
  converter.convert(r.machine, 0, 1, whole.data(), 640);
  const uint32_t converted = whole[0];
  pc::renderFrame(r.machine, whole.data(), 640);
  EXPECT_EQ(converted, whole[0]);
}

TEST(Frames, OnlyTheLinesThatLookDifferentAreConvertedAgain) {
  rig::Rig r(".");
  ASSERT_EQ(video::vbeSetMode(0x101), 0x004F);
  auto& memory = r.machine.vesa.memory;
  auto line = [&](int y) { return memory.begin() + static_cast<ptrdiff_t>(y) * 1024; };
  // Lines 0..99 in entries 40..59, 100..199 in entry 5, the rest in entry 0 but for the last
  // visible pixel of line 300 (entry 50) and a pixel past the visible columns of line 400.
  // A line is known by its lowest and highest entry: line 300 counts as showing 0..50.
  auto fill = [&] {
    for (int y = 0; y < 480; ++y) std::fill_n(line(y), 1024, y < 100 ? 40 : y < 200 ? 5 : 0);
    for (int y = 0; y < 100; ++y) std::iota(line(y), line(y) + 20, uint8_t{40});
    line(300)[639] = 50;
    line(400)[700] = 50;
  };
  fill();
  using Runs = std::vector<std::pair<int, int>>;
  pc::FrameConverter converter;
  // The next frame presented, and the runs the converter gives for it.
  auto take = [&](bool all = false) {
    r.machine.vesa.touchedBanks = 0xFFFF;
    r.machine.sleepUntil(pc::Machine::frameStart(r.frame() + 1), false);
    converter.takeDac(r.machine);
    Runs runs;
    for (const pc::LineRun& run : converter.linesToConvert(r.machine, all)) runs.emplace_back(run.first, run.end);
    return runs;
  };
  auto recolour = [&](int entry) { r.machine.dac.rgb[static_cast<size_t>(entry) * 3] ^= 0x3F; };
  EXPECT_EQ(take(), (Runs{{0, 480}}));  // the first frame is all new
  line(150)[3] = 9, line(151)[3] = 9;
  EXPECT_EQ(take(), (Runs{{150, 152}}));
  EXPECT_EQ(take(), Runs{});
  line(150)[3] = 5, line(151)[3] = 5;
  recolour(50);
  EXPECT_EQ(take(), (Runs{{0, 100}, {150, 152}, {300, 301}}));
  recolour(5);
  line(400)[1] = 1, line(409)[1] = 1;
  EXPECT_EQ(take(), (Runs{{100, 200}, {300, 301}, {400, 410}}));
  recolour(255);  // shown nowhere
  EXPECT_EQ(take(), Runs{});
  recolour(41);  // lines a few apart are joined
  line(103)[0] = 2;
  EXPECT_EQ(take(), (Runs{{0, 104}, {300, 301}}));
  EXPECT_EQ(take(true), (Runs{{0, 480}}));
  // A page's white flash: entries 32 and up; the lines in the first colours stay.
  for (int entry = 32; entry < 256; ++entry) recolour(entry);
  EXPECT_EQ(take(), (Runs{{0, 100}, {300, 301}}));
  // More runs than a converter keeps: the last one takes in the rest.
  for (int y = 200; y < 480; y += 20) line(y)[0] = 77;
  take();
  recolour(77);
  const Runs many = take();
  ASSERT_EQ(many.size(), pc::FrameConverter::kMaxRuns);
  EXPECT_EQ(many.back(), (std::pair{340, 461}));
}

TEST(Frames, APictureKeptBetweenFramesStaysTheWholeFrame) {
  // Random drawing and random colour changes, frame after frame, converted only where the
  // converter says: the kept picture is always what the whole frame converts to.
  rig::Rig r(".");
  ASSERT_EQ(video::vbeSetMode(0x101), 0x004F);
  std::mt19937 random(4);
  auto& memory = r.machine.vesa.memory;
  for (int y = 0; y < 480; ++y) {
    std::fill_n(memory.begin() + static_cast<ptrdiff_t>(y) * 1024, 640, static_cast<uint8_t>(y / 16 * 8));
  }
  pc::FrameConverter converter;
  std::vector<uint32_t> kept(640 * 480), whole(640 * 480);
  for (int frame = 0; frame < 200; ++frame) {
    for (int n = static_cast<int>(random() % 3); n > 0; --n) {
      const size_t y = random() % 480, x = random() % 640;
      memory[y * 1024 + x] = static_cast<uint8_t>(random());
      r.machine.vesa.touchedBanks = 0xFFFF;
    }
    const int first = static_cast<int>(random() % 256), count = static_cast<int>(random() % 40);
    for (int entry = first; entry < std::min(256, first + count); ++entry) {
      r.machine.dac.rgb[static_cast<size_t>(entry) * 3 + random() % 3] = static_cast<uint8_t>(random() & 0x3F);
    }
    r.machine.sleepUntil(pc::Machine::frameStart(r.frame() + 1), false);
    converter.takeDac(r.machine);
    for (const pc::LineRun& run : converter.linesToConvert(r.machine)) {
      converter.convert(r.machine, run.first, run.end, kept.data() + static_cast<size_t>(run.first) * 640, 640);
    }
    pc::renderFrame(r.machine, whole.data(), 640);
    ASSERT_EQ(kept, whole) << "frame " << frame;
  }
}

TEST(IdleWait, EveryRetraceComesAndAKeyAtItsFrame) {
  // A retrace loop with nothing to draw, as the program's waits are, and a key at frame
  // 200: with the idle wait the loop sees the same retraces and the key at the same
  // point of its own time; only the wake-ups are fewer.
  static uint64_t keyFrame;
  for (bool idle : {false, true}) {
    SCOPED_TRACE(idle);
    rig::Rig r(".");
    r.machine.idleWait = idle;
    ASSERT_EQ(video::vbeSetMode(0x101), 0x004F);
    keyFrame = 0;
    dos::setVector(9, cpu::addressOf([] {
      pc::Machine& m = pc::Machine::current();
      keyFrame = pc::Machine::frameAt(m.programMicros());
      ports::in(ports::kKeyboardData);
      ports::out(ports::kPicCommand, ports::kEndOfInterrupt);
    }));
    r.keyByteAt(200, 0x1C);
    std::vector<uint64_t> edges;
    while (edges.size() < 300) {
      while ((ports::in(ports::kInputStatus1) & ports::kRetraceBit) == 0) {}
      edges.push_back(pc::Machine::frameAt(r.machine.programMicros()));
      while ((ports::in(ports::kInputStatus1) & ports::kRetraceBit) != 0) {}
    }
    for (size_t i = 0; i < edges.size(); ++i) ASSERT_EQ(edges[i], i);  // frame 0's retrace is on at once
    EXPECT_EQ(keyFrame, 200u);
    EXPECT_EQ(pc::Machine::frameAt(r.machine.programMicros()), 299u);
    // A loop that ends by itself after a count, with no input, ends on time by its own
    // clock but up to an idle wait late by the board's: the retraces of that wait are
    // only handed over once it is over. In silence a wait lasts up to a second. The
    // reader's quiet loops all end on input.
    EXPECT_GE(r.frame(), 299u);
    EXPECT_LT(r.frame(), 299u + pc::Machine::kSilentIdleWaitFrames);
    if (idle) {
      // In silence a second at a time, its retraces handed over one by one all the same.
      EXPECT_GE(r.machine.idleWaits, 4u);
      EXPECT_LT(r.presents, 120u);  // one a wait, a frame each around the key
    } else {
      EXPECT_EQ(r.machine.idleWaits, 0u);
    }
  }
}

TEST(Keyboard, BytesReachVectorNineOneAtATimeAfterEachEndOfInterrupt) {
  rig::Rig r(".");
  static std::vector<uint8_t> seen;
  static bool sendEoi;
  seen.clear();
  sendEoi = true;
  dos::setVector(9, cpu::addressOf([] {
    seen.push_back(ports::in(ports::kKeyboardData));
    if (sendEoi) ports::out(ports::kPicCommand, ports::kEndOfInterrupt);
  }));
  r.machine.keyByte(0x1C);
  r.machine.keyByte(0x9C);
  ports::in(0x61);  // interrupts come between platform calls
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x1C, 0x9C}));

  // A handler that never ends its interrupt gets no further interrupts.
  sendEoi = false;
  r.machine.keyByte(0x01);
  r.machine.keyByte(0x81);
  ports::in(0x61);
  ports::in(0x61);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(Keyboard, BiosHandlerConsumesBytesBeforeTheProgramTakesTheVector) {
  rig::Rig r(".");
  r.machine.keyByte(0x1C);
  ports::in(0x61);
  EXPECT_TRUE(r.machine.keyboard.pending.empty());
  EXPECT_FALSE(r.machine.pic.inService);
}

TEST(Cpu, HaltSleepsUntilInputOrTheNextFrame) {
  rig::Rig r(".");
  r.keyByteAt(5, 0x01);
  for (int i = 0; i < 3; ++i) cpu::halt();
  EXPECT_EQ(r.frame(), 3u);  // each halt ends with a frame
  cpu::halt();
  cpu::halt();
  EXPECT_EQ(r.frame(), 5u);  // the key byte arrives at frame 5
}

TEST(Dos, FilesOpenSeekReadCloseWithCarryAndCodes) {
  const auto dir = tempFolder("files");
  { std::ofstream(dir / "data", std::ios::binary) << "0123456789"; }
  rig::Rig r(dir);
  const dos::Result open = dos::openFile("data", dos::kAccessRead);
  ASSERT_FALSE(open.carry);
  const dos::Result end = dos::seekFile(open.ax, dos::kSeekFromEnd, 0);
  EXPECT_EQ(end.ax, 10);
  dos::seekFile(open.ax, dos::kSeekFromStart, 7);
  char buffer[8] = {};
  const dos::Result read = dos::readFile(open.ax, buffer, 8);
  EXPECT_FALSE(read.carry);
  EXPECT_EQ(read.ax, 3);  // a short read at the end is no error
  EXPECT_STREQ(buffer, "789");
  EXPECT_FALSE(dos::closeFile(open.ax).carry);
  EXPECT_TRUE(dos::closeFile(open.ax).carry);  // closed twice: invalid handle

  const struct {
    const char* name;
    uint16_t code;
  } failures[] = {{"missing", 2}, {"../data", 2}, {"/etc/passwd", 2}, {"", 2}};
  for (const auto& f : failures) {
    const dos::Result r2 = dos::openFile(f.name, dos::kAccessRead);
    EXPECT_TRUE(r2.carry) << f.name;
    EXPECT_EQ(r2.ax, f.code) << f.name;
  }
}

// Whatever stands in a file's place, the open answers at once: only regular files DOS
// could hold open; a pipe never blocks it.
TEST(Dos, OnlyRegularFilesBelowFourGibOpen) {
  namespace fs = std::filesystem;
  using pc::OpenRefusal;
  const auto dir = tempFolder("kinds");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  fs::create_symlink("/dev/zero", dir / "zero");
  const struct {
    const char* name;
    uint64_t size;  // of a sparse regular file; 0: made above
    bool opens;
    OpenRefusal why;
    uint16_t code;
  } cases[] = {
      {"fifo", 0, false, OpenRefusal::NotRegular, 5},
      {"folder", 0, false, OpenRefusal::Folder, 5},
      {"zero", 0, false, OpenRefusal::NotRegular, 5},
      {"missing", 0, false, OpenRefusal::NotFound, 2},
      {"largest", (uint64_t{1} << 32) - 1, true, {}, 0},
      {"wraps-to-the-archive", (uint64_t{1} << 32) + 584967, false, OpenRefusal::TooLarge, 2},
      {"eight-gib", (uint64_t{1} << 33) - 1, false, OpenRefusal::TooLarge, 2},
  };
  for (const auto& c : cases) {
    if (c.size != 0) fs::resize_file((std::ofstream(dir / c.name), dir / c.name), c.size);
  }
  rig::Rig r(dir);
  for (const auto& c : cases) {
    r.refusals.clear();
    const dos::Result open = dos::openFile(c.name, dos::kAccessRead);
    EXPECT_EQ(open.carry, !c.opens) << c.name;
    if (open.carry) {
      EXPECT_EQ(open.ax, c.code) << c.name;
      EXPECT_EQ(r.refusals, (std::vector<rig::Rig::Refusal>{{c.name, c.why}})) << c.name;
      continue;
    }
    EXPECT_TRUE(r.refusals.empty()) << c.name;
    dos::closeFile(open.ax);
  }
}

// DOS keeps a position in 32 bits: seeks wrap at 4 GiB instead of going below 0 or above
// the largest position, and the host's file position always equals the one reported.
TEST(Dos, SeeksWrapAtFourGib) {
  const auto dir = tempFolder("seeks");
  std::filesystem::resize_file((std::ofstream(dir / "largest"), dir / "largest"), (uint64_t{1} << 32) - 1);
  { std::ofstream(dir / "small", std::ios::binary) << "0123456789"; }
  rig::Rig r(dir);
  auto position = [](dos::Result s) { return (uint32_t{s.dx} << 16) | s.ax; };
  const uint16_t large = dos::openFile("largest", dos::kAccessRead).ax;
  EXPECT_EQ(position(dos::seekFile(large, dos::kSeekFromEnd, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(position(dos::seekFile(large, dos::kSeekFromCurrent, 1)), 0u);  // past the top: 0
  EXPECT_EQ(position(dos::seekFile(large, dos::kSeekFromStart, 0xFFFFFFF0u)), 0xFFFFFFF0u);
  char b[32];
  EXPECT_EQ(dos::readFile(large, b, 32).ax, 15);  // the last 15 bytes, then the end
  const uint16_t small = dos::openFile("small", dos::kAccessRead).ax;
  EXPECT_EQ(position(dos::seekFile(small, dos::kSeekFromEnd, static_cast<uint32_t>(-12))), 0xFFFFFFFEu);
  EXPECT_EQ(position(dos::seekFile(small, dos::kSeekFromCurrent, 5)), 3u);  // below 0 and back
  EXPECT_EQ(dos::readFile(small, b, 2).ax, 2);
  EXPECT_EQ(std::string(b, 2), "34");
}

TEST(Dos, MemoryBlocksBySegment) {
  rig::Rig r(".");
  const dos::Result a = dos::allocateMemory(0x4000);
  ASSERT_FALSE(a.carry);
  const dos::Result b = dos::allocateMemory(0x4000);
  ASSERT_FALSE(b.carry);
  EXPECT_GE(b.ax, a.ax + 0x4000);
  EXPECT_TRUE(dos::allocateMemory(0x9000).carry);  // more than is left below A000h
  EXPECT_FALSE(dos::freeMemory(a.ax).carry);
  EXPECT_TRUE(dos::freeMemory(a.ax).carry);
  dos::farPointer(b.ax, 0)[262143] = 7;  // the whole block is addressable
}

TEST(Heap, ExhaustionEndsTheProgramWith203AndAReport) {
  rig::Rig r(".");
  const auto code = r.run([] {
    heap::getMem(180000);
    heap::getMem(30000);
  });
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 203);
  ASSERT_EQ(r.consoleLines.size(), 1u);
  EXPECT_NE(r.consoleLines[0].find("203"), std::string::npos);
}

TEST(Vesa, AnswersFollowTheSettings) {
  rig::Rig r(".");
  EXPECT_EQ(video::vbeGetCurrentMode() & 0xFF, 0x4F);
  r.machine.vesa.setModeStatus = 2;
  EXPECT_EQ(video::vbeSetMode(0x101), 0x024F);
  uint8_t block[256];
  EXPECT_EQ(video::vbeGetModeInfo(0x101, block) >> 8, 0);
  const dos::FarPointer routine{static_cast<uint16_t>(block[0x0E] | block[0x0F] << 8),
                                static_cast<uint16_t>(block[0x0C] | block[0x0D] << 8)};
  video::callWindowFunction(routine, 0, 0, 7);
  video::windowA()[32383] = 42;
  EXPECT_EQ(r.machine.vesa.memory[7 * 65536 + 32383], 42);
  r.display = false;
  EXPECT_NE(video::vbeGetCurrentMode() & 0xFF, 0x4F);
}

TEST(Mouse, AbsentDriverAnswersNothing) {
  rig::Rig r(".");
  r.machine.mouse.installed = false;
  EXPECT_EQ(mouse::reset(), 0);
  EXPECT_EQ(mouse::readState().bx, 0);
}

TEST(Mouse, PositionIsKeptInTheRange) {
  rig::Rig r(".");
  ASSERT_EQ(mouse::reset(), 0xFFFF);
  // Moved while the range still ends at line 199: the pointer follows the host's pointer
  // once the range reaches it.
  r.machine.mouseMoved(300, 420);
  EXPECT_EQ(mouse::readState().dx, 199);
  mouse::setVerticalRange(0, 479);
  EXPECT_EQ(mouse::readState().dx, 420);
  mouse::setHorizontalRange(0, 639);
  mouse::setVerticalRange(0, 479);
  r.machine.mouseMoved(900, 700);
  const mouse::Registers s = mouse::readState();
  EXPECT_EQ(s.cx, 639);
  EXPECT_EQ(s.dx, 479);
}

}  // namespace
