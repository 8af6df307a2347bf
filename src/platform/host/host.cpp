/*
 * Implements what all hosts share. It builds the machine with this host as its board and makes it
 * the current one. It carries audio from the device's thread to the program's render. It keeps the
 * record of files DOS refused.
 */
#include "platform/host/host.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/software_player.h"

namespace host {

// The machine is built with `*this` as its board before any derived host's part exists.
Host::Host() : machine(*this) { pc::Machine::setCurrent(&machine); }

Host::~Host() = default;  // the machine stops being the current one with it

void Host::stopMachine() { machine.player->shutdown(); }

bool Host::openAudio(int rate, int channels, pc::AudioRender render) {
  // In place before the device starts pulling.
  render_ = std::move(render);
  audioChannels_ = channels;
  audioOpen_ = openAudioDevice(rate, channels);
  // On failure the render and channel count are cleared, so renderAudio falls back to silence.
  if (!audioOpen_) {
    render_ = nullptr;
    audioChannels_ = 0;
  }
  return audioOpen_;
}

void Host::closeAudio() {
  if (!audioOpen_) return;
  audioOpen_ = false;
  closeAudioDevice();
  render_ = nullptr;
}

void Host::renderAudio(int16_t* samples, int frames) {
  if (frames <= 0) return;
  if (audioOpen_ && render_) {
    render_(samples, frames);
  } else {
    // Silence fills frames times channels samples, at least one channel: 512 stereo frames give
    // 1024 zeros.
    std::fill(samples, samples + static_cast<size_t>(frames) * static_cast<size_t>(std::max(audioChannels_, 1)), 0);
  }
}

const float* Host::renderAudioPlanes(int frames) {
  const size_t count = static_cast<size_t>(std::max(frames, 0));
  const size_t channels = static_cast<size_t>(std::max(audioChannels_, 1));
  // For 2 channels and 256 frames, sample i of channel 1 is read at interleaved index i*2+1 and
  // written to planes_[256+i]. Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.
  interleaved_.resize(count * channels);
  planes_.resize(count * channels);
  renderAudio(interleaved_.data(), frames);
  for (size_t c = 0; c < channels; ++c) {
    float* plane = planes_.data() + c * count;
    const int16_t* from = interleaved_.data() + c;
    for (size_t i = 0; i < count; ++i) plane[i] = static_cast<float>(from[i * channels]) * (1.0f / 32768.0f);
  }
  return planes_.data();
}

void Host::fileRefused(std::string_view name, pc::OpenRefusal why, int hostError) {
  refusals.push_back({std::string(name), why, hostError});
  reportRefusal(refusals.back());
}

std::string Host::mismatchedFile(int code) const {
  constexpr int kFatal = 10;
  // The last file DOS opened is named only for code 10 with no refusal on record.
  if (code != kFatal || !refusals.empty()) return {};
  return machine.dos.lastOpened;
}

}  // namespace host
