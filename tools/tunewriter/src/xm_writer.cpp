/*
 * Lays out an XM module as bytes: the fixed header with its 256-entry order table, each pattern
 * packed cell by cell, then each instrument with one sample header and its delta-coded 8-bit data.
 * moduleOverhead sums the same header and pattern sizes without sample data, so a caller can learn
 * how many bytes remain for samples before calling layOutModule. All integers are written
 * little-endian through Out.
 */
#include "xm_writer.h"

#include <algorithm>
#include <string>

namespace tunewriter {
namespace {

// The signature, title, 0x1A byte, tracker name and version take 60 bytes before the header size
// field. That field counts its own 4 bytes, 16 bytes of counts, flags and tempo, and the 256-byte
// order table, so the total is 60 + 276 = 336.
constexpr size_t kHeaderBytes = 336;            // fixed part, order table included
constexpr uint32_t kHeaderSizeField = 276;      // counted from the field itself
constexpr uint32_t kInstrumentHeaderBytes = 263;
constexpr uint32_t kSampleHeaderBytes = 40;
constexpr uint32_t kPatternHeaderBytes = 9;

class Out {
 public:
  void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  // A string longer than `width` is cut, and a shorter one is padded to it.
  void text(const std::string& s, size_t width, char pad) {
    for (size_t i = 0; i < width; ++i) u8(static_cast<uint8_t>(i < s.size() ? s[i] : pad));
  }
  void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
  std::vector<uint8_t> bytes;
};

// One row cell, packed: a flag byte says which fields follow, unless all five do.
void packCell(const Cell& c, std::vector<uint8_t>& out) {
  uint8_t mask = 0;
  if (c.note) mask |= 1;
  if (c.instrument) mask |= 2;
  if (c.volume) mask |= 4;
  if (c.effect) mask |= 8;
  if (c.param) mask |= 16;
  // When all five fields are present a flag byte would cost more than it saves, so the raw cell
  // goes out instead. Its note byte, at most 97, has the high bit clear, which tells it apart from
  // a flag. An empty cell packs to the single byte 0x80.
  if (mask == 0x1F) {
    out.insert(out.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
    return;
  }
  out.push_back(static_cast<uint8_t>(0x80 | mask));
  if (c.note) out.push_back(c.note);
  if (c.instrument) out.push_back(c.instrument);
  if (c.volume) out.push_back(c.volume);
  if (c.effect) out.push_back(c.effect);
  if (c.param) out.push_back(c.param);
}

std::vector<uint8_t> packPattern(const Pattern& p) {
  std::vector<uint8_t> data;
  for (const Cell& c : p.cells) packCell(c, data);
  return data;
}

}  // namespace

size_t moduleOverhead(const Score& score) {
  size_t n = kHeaderBytes;
  // Patterns are packed here only to be measured, with the same packPattern that layOutModule
  // uses, so both sizes agree.
  for (const Pattern& p : score.patterns) n += kPatternHeaderBytes + packPattern(p).size();
  n += score.instruments.size() * (kInstrumentHeaderBytes + kSampleHeaderBytes);
  return n;
}

std::vector<uint8_t> layOutModule(const Score& score, const std::vector<SampleData>& samples) {
  Out o;
  o.text("Extended Module: ", 17, ' ');
  o.text(score.title, 20, ' ');
  o.u8(0x1A);
  o.text("tunewriter", 20, ' ');
  o.u16(0x0104);
  o.u32(kHeaderSizeField);
  o.u16(static_cast<uint32_t>(score.order.size()));
  o.u16(static_cast<uint32_t>(score.restart));
  o.u16(static_cast<uint32_t>(score.channels));
  o.u16(static_cast<uint32_t>(score.patterns.size()));
  o.u16(static_cast<uint32_t>(score.instruments.size()));
  o.u16(1);  // linear frequency table
  o.u16(static_cast<uint32_t>(score.speed));
  o.u16(static_cast<uint32_t>(score.bpm));
  for (size_t i = 0; i < 256; ++i) o.u8(i < score.order.size() ? score.order[i] : 0);

  for (const Pattern& p : score.patterns) {
    const std::vector<uint8_t> data = packPattern(p);
    o.u32(kPatternHeaderBytes);
    o.u8(0);  // packing type
    o.u16(static_cast<uint32_t>(p.rows));
    o.u16(static_cast<uint32_t>(data.size()));
    o.bytes.insert(o.bytes.end(), data.begin(), data.end());
  }

  for (size_t i = 0; i < score.instruments.size(); ++i) {
    const Instrument& ins = score.instruments[i];
    // `samples` runs parallel to `instruments`, one entry each.
    const SampleData& s = samples[i];
    o.u32(kInstrumentHeaderBytes);
    o.text(ins.name, 22, '\0');
    o.u8(0);
    o.u16(1);  // one sample
    o.u32(kSampleHeaderBytes);
    o.zeros(96);  // every note plays sample 0
    for (size_t k = 0; k < 12; ++k) {
      if (k < ins.envelope.size()) {
        o.u16(static_cast<uint32_t>(ins.envelope[k].tick));
        o.u16(static_cast<uint32_t>(ins.envelope[k].value));
      } else {
        o.u32(0);
      }
    }
    o.zeros(48);  // panning envelope
    o.u8(static_cast<uint32_t>(ins.envelope.size()));
    o.u8(0);
    // A missing sustain or loop point (-1) is written as 0, and the envType bits below say whether
    // the point is used.
    o.u8(static_cast<uint32_t>(std::max(ins.envSustain, 0)));
    o.u8(static_cast<uint32_t>(std::max(ins.envLoopStart, 0)));
    o.u8(static_cast<uint32_t>(std::max(ins.envLoopEnd, 0)));
    o.zeros(3);
    uint32_t envType = 0;
    if (!ins.envelope.empty()) envType |= 1;
    if (ins.envSustain >= 0) envType |= 2;
    if (ins.envLoopStart >= 0) envType |= 4;
    o.u8(envType);
    o.u8(0);
    o.u8(static_cast<uint32_t>(ins.vibratoType));
    o.u8(static_cast<uint32_t>(ins.vibratoSweep));
    o.u8(static_cast<uint32_t>(ins.vibratoDepth));
    o.u8(static_cast<uint32_t>(ins.vibratoRate));
    o.u16(static_cast<uint32_t>(ins.fadeout));
    o.zeros(22);  // reserved

    o.u32(static_cast<uint32_t>(s.data.size()));
    o.u32(s.loopStart);
    o.u32(s.loopLength);
    o.u8(static_cast<uint32_t>(ins.volume));
    // Signed values are stored as their two's-complement byte, so a finetune of -16 becomes 0xF0.
    o.u8(static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(s.finetune))));
    o.u8(s.loopLength > 0 ? 1 : 0);  // forward loop, 8-bit
    o.u8(static_cast<uint32_t>(ins.pan));
    o.u8(static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(s.relativeNote))));
    o.u8(0);
    o.text(ins.name, 22, '\0');

    // Stored as differences from one sample to the next.
    int8_t previous = 0;
    for (int8_t v : s.data) {
      // Each byte is the change from the previous sample, mod 256. The values 100 then -100 give
      // 0x64 then 0x38, and a player adding 0x38 to 0x64 gets 0x9C, which is -100.
      o.u8(static_cast<uint8_t>(static_cast<uint8_t>(v) - static_cast<uint8_t>(previous)));
      previous = v;
    }
  }
  return o.bytes;
}

}  // namespace tunewriter
