// The costs that have a floor set by memory bandwidth: presenting a frame, drawing a page
// between the fades, decoding the background.
#include <benchmark/benchmark.h>

#include <vector>

#include "browse/pages.h"
#include "content/archive.h"
#include "graphics/display.h"
#include "graphics/picture.h"
#include "graphics/pointer.h"
#include "platform/heap.h"
#include "platform/pc/frame.h"
#include "platform/video.h"
#include "rig/rig.h"
#include "shell/lifecycle.h"

namespace {

// A machine in graphics mode with the issue's font, background and first article loaded.
struct Reader {
  Reader() : rig(MOXEL_ISSUE_DIR) {
    rig.machine.dac.uploadObserver = nullptr;  // the recorder would grow with every pass
    rig.maxFrames = ~0ull >> 1;                 // thousands of passes, each with its fades
    moxel::resetShell();
    rig.run([] {
      moxel::initDisplay();
      moxel::PictureBuffer = heap::getMem(moxel::kPictureBufferBytes);
      moxel::GlyphSetBlock = heap::getMem(moxel::kGlyphSetBlockBytes);
      moxel::PageBuffer = heap::getMem(moxel::kPageBufferBytes);
      moxel::readArchiveBlock(moxel::kArchiveName, moxel::GlyphSetBlock, 0, moxel::kGlyphSetBytes);
      moxel::readArchiveBlock(moxel::kArchiveName, moxel::PictureBuffer, moxel::kPictureAreaOffset,
                              moxel::kBackgroundReadBytes);
      moxel::loadArticlePages(14);
    });
  }
  rig::Rig rig;
};

void PresentFrame(benchmark::State& state) {
  Reader reader;
  std::vector<uint32_t> pixels(640 * 480);
  for (auto _ : state) {
    pc::renderFrame(reader.rig.machine, pixels.data(), 640);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(PresentFrame)->Unit(benchmark::kMicrosecond);

// What a window pays for a frame of a page's white flash on contents page 2 (on the
// background): entries 32 and up change, so the lines showing them go through a colour table
// made again, into pixels written past the cache as for the display server; and for a frame
// in which only the pointer moved: its sixteen lines.
void PresentFadeStep(benchmark::State& state) {
  Reader reader;
  moxel::browseState.menuPage = 2;
  reader.rig.run([] {
    moxel::drawPicture(0, 0, 0, 255, 0, 0, 640, 480, 640, moxel::PictureBuffer, moxel::kBackgroundLength, 255);
    moxel::drawMenuPage();
  });
  std::vector<uint32_t> pixels(640 * 480 + 8);
  uint32_t* out = pixels.data();
  while (reinterpret_cast<uintptr_t>(out) % 32 != 0) ++out;
  pc::FrameConverter converter(pc::PixelOrder::argb, true);
  pc::Machine& m = reader.rig.machine;
  converter.takeDac(m);
  converter.linesToConvert(m);
  int lines = 0;
  for (auto _ : state) {
    m.dac.rgb[32 * 3] ^= 1;  // a new palette each frame, from entry 32 to 255
    m.dac.rgb[255 * 3] ^= 1;
    converter.takeDac(m);
    lines = 0;
    for (const pc::LineRun& run : converter.linesToConvert(m)) {
      converter.convert(m, run.first, run.end, out + static_cast<size_t>(run.first) * 640, 640);
      lines += run.end - run.first;
    }
    benchmark::DoNotOptimize(out);
  }
  state.counters["lines"] = lines;
}
BENCHMARK(PresentFadeStep)->Unit(benchmark::kMicrosecond);

void PresentPointerMove(benchmark::State& state) {
  Reader reader;
  std::vector<uint32_t> pixels(640 * 480);
  pc::FrameConverter converter;
  converter.takeDac(reader.rig.machine);
  for (auto _ : state) {
    converter.convert(reader.rig.machine, 200, 216, pixels.data() + 200 * 640, 640);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(PresentPointerMove)->Unit(benchmark::kMicrosecond);

// What the machine pays each frame to tell an unchanged frame: the compare of the bank the
// pointer is drawn in (the program selects it every pass) with the frame shown before.
void CompareUnchangedFrame(benchmark::State& state) {
  Reader reader;
  pc::Machine& m = reader.rig.machine;
  m.idleWait = false;
  for (auto _ : state) {
    video::callWindowFunction(pc::kWindowRoutine, 0, 0, 6);
    m.sleepUntil(pc::Machine::frameStart(reader.rig.frame() + 1), false);
  }
  if (m.frameChange.any()) state.SkipWithError("the frame changed");
}
BENCHMARK(CompareUnchangedFrame)->Unit(benchmark::kMicrosecond);

void DecodeBackground(benchmark::State& state) {
  Reader reader;
  for (auto _ : state) {
    moxel::drawPicture(0, 0, 0, 255, 0, 0, 640, 480, 640, moxel::PictureBuffer, moxel::kBackgroundLength, 255);
  }
}
BENCHMARK(DecodeBackground)->Unit(benchmark::kMicrosecond);

// The fades wait on the rig's virtual clock, so what is measured is the drawing between them.
void DrawMenuPageWithCover(benchmark::State& state) {
  Reader reader;
  moxel::browseState.menuPage = 1;
  for (auto _ : state) reader.rig.run([] { moxel::drawMenuPage(); });
}
BENCHMARK(DrawMenuPageWithCover)->Unit(benchmark::kMicrosecond);

void DrawArticlePage(benchmark::State& state) {
  Reader reader;
  moxel::browseState.article = 14;
  moxel::browseState.articlePage = 2;
  for (auto _ : state) reader.rig.run([] { moxel::drawArticlePage(); });
}
BENCHMARK(DrawArticlePage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
