// The hosts' shared audio render: what a page's audio output takes are the player's own
// samples, as float planes.
#include <gtest/gtest.h>

#include <vector>

#include "rig/rig.h"

namespace {

TEST(AudioPlanes, ThePlayersSamplesOneChannelAPlane) {
  const std::vector<int16_t> samples = {0, -32768, 32767, 1, -1, 16384, -16384, 100, 7, -7};
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    rig::Rig rig(".");
    ASSERT_TRUE(rig.openAudio(44100, channels, [&](int16_t* out, int frames) {
      for (int i = 0; i < frames * channels; ++i) out[i] = samples[static_cast<size_t>(i) % samples.size()];
    }));
    const int frames = static_cast<int>(samples.size()) / channels;
    const float* planes = rig.renderAudioPlanes(frames);
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(planes[c * frames + i], samples[static_cast<size_t>(i * channels + c)] / 32768.0f)
            << "channel " << c << ", frame " << i;
      }
    }
    // Closed, it is silence.
    rig.closeAudio();
    planes = rig.renderAudioPlanes(frames);
    for (int i = 0; i < frames * channels; ++i) EXPECT_EQ(planes[i], 0.0f);
  }
}

}  // namespace
