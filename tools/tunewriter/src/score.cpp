/*
 * Reads a score line by line into a Score. run splits the text at newlines and tokenizes each
 * line. A line whose first unquoted word is a top-level keyword goes to topLevel, which closes any
 * open block. Other lines are read by instrumentLine or rowLine, depending on the block that
 * keyword opened. Once all lines are read, run resolves the order list by name and checks every
 * instrument as a whole. Each error goes through fail, which throws std::runtime_error with the
 * score name and line_, so every check first points line_ at the line to blame.
 */
#include "score.h"

#include "synth.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace tunewriter {
namespace {

// A quoted token is never taken as a keyword, separator, number or cell field.
struct Token {
  std::string text;
  bool quoted = false;
};

class Parser {
 public:
  Parser(std::string_view text, const std::string& name) : text_(text), name_(name) {}
  Score run();

 private:
  // line_ 0 is used for score-wide problems, which then carry no line number.
  [[noreturn]] void fail(const std::string& what) const {
    if (line_ == 0) throw std::runtime_error(name_ + ": " + what);
    throw std::runtime_error(name_ + ":" + std::to_string(line_) + ": " + what);
  }
  std::vector<Token> tokenize(std::string_view line) const;
  int number(const Token& t, int lo, int hi, const char* what) const;
  const Token& need(size_t i, const char* what) const;
  void topLevel();
  void instrumentLine();
  void parseOscillator();
  FilterShape parseFilter(size_t& i);
  void parseEnvelope();
  void rowLine();
  uint8_t note(const std::string& t) const;
  uint8_t instrumentRef(const std::string& t) const;
  uint8_t volumeColumn(const std::string& t) const;
  void effect(const std::string& t, Cell& cell) const;
  void finishPattern();

  std::string_view text_;
  std::string name_;
  int line_ = 0;
  std::vector<Token> tok_;
  Score score_;
  // Chooses how a line without a top-level keyword is read; any keyword line resets it.
  enum class Block { None, Instrument, Pattern } block_ = Block::None;
  // Holds 1-based indexes (the count after the push), the numbering cells use; 0 in a cell means
  // no instrument.
  std::map<std::string, int> instrumentIndex_;
  std::map<std::string, int> patternIndex_;
  // Names are resolved only after every line is read, so the order list may name patterns defined
  // further down; the line is kept for the error message.
  std::vector<std::pair<std::string, int>> orderNames_;  // name, line
  int restartLine_ = 0;
};

std::vector<Token> Parser::tokenize(std::string_view line) const {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // '#' counts only where a token would start; inside a word such as C#4 the word loop below
    // consumes it.
    if (c == '#') break;  // a comment starts where a word would (so C#4 is a note)
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '|') {
      out.push_back({"|", false});
      ++i;
    } else if (c == '"') {
      // No escapes: everything up to the next quote is kept, spaces and '|' included, and "" gives
      // an empty quoted token.
      const size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) fail("a quoted name has no closing quote");
      out.push_back({std::string(line.substr(i + 1, end - i - 1)), true});
      i = end + 1;
    } else {
      size_t end = i;
      // A word ends at a space, '|' or '"', so "C-4|" yields "C-4" then "|".
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != '|' &&
             line[end] != '"')
        ++end;
      out.push_back({std::string(line.substr(i, end - i)), false});
      i = end;
    }
  }
  return out;
}

int Parser::number(const Token& t, int lo, int hi, const char* what) const {
  const std::string& s = t.text;
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  // An optional sign plus at most 9 characters keeps stoi within int range; a lone sign fails
  // because i == s.size().
  if (t.quoted || i == s.size() || s.size() > 9) fail(std::string("bad ") + what + " '" + s + "'");
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) fail(std::string("bad ") + what + " '" + s + "'");
  const int v = std::stoi(s);
  if (v < lo || v > hi)
    fail(std::string(what) + " " + s + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

const Token& Parser::need(size_t i, const char* what) const {
  if (i >= tok_.size()) fail(std::string("missing ") + what);
  return tok_[i];
}

Score Parser::run() {
  size_t pos = 0;
  // Uses <= so a text ending in a newline yields one final empty line, and empty text still yields
  // one line; line_ counts from 1.
  while (pos <= text_.size()) {
    size_t end = text_.find('\n', pos);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos, end - pos);
    // Drops the carriage return of CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_;
    tok_ = tokenize(line);
    if (!tok_.empty()) {
      const std::string& k = tok_[0].text;
      // Keywords are recognised before the block is looked at, so such a line always closes an
      // instrument or pattern block.
      if (!tok_[0].quoted && (k == "title" || k == "channels" || k == "speed" || k == "bpm" || k == "restart" ||
                              k == "order" || k == "instrument" || k == "pattern")) {
        topLevel();
      } else if (block_ == Block::Instrument) {
        instrumentLine();
      } else if (block_ == Block::Pattern) {
        rowLine();
      } else {
        fail("unknown keyword '" + k + "'");
      }
    }
    pos = end + 1;
  }
  ++line_;
  finishPattern();

  // From here on, checks that concern the whole score report no line unless they set one.
  line_ = 0;
  if (score_.channels == 0) fail("the score never says how many channels it has");
  if (score_.instruments.empty()) fail("the score has no instruments");
  if (orderNames_.empty()) fail("the score has no order list");
  for (const auto& [name, ln] : orderNames_) {
    auto it = patternIndex_.find(name);
    line_ = ln;
    if (it == patternIndex_.end()) fail("unknown pattern '" + name + "' in the order list");
    // Fits uint8_t because at most 256 patterns exist, indexed 0..255.
    score_.order.push_back(static_cast<uint8_t>(it->second));
  }
  if (score_.order.size() > 256) fail("the order list is longer than 256");
  // Checked only after the order list is complete, since 'restart' may come before 'order'.
  if (score_.restart >= static_cast<int>(score_.order.size())) {
    line_ = restartLine_;
    fail("restart position " + std::to_string(score_.restart) + " is past the end of the order list");
  }
  int fills = 0;
  for (const Instrument& ins : score_.instruments) {
    // Errors in this loop point at the instrument's header line.
    line_ = ins.line;
    if (ins.oscillators.empty()) fail("instrument '" + ins.id + "' has no oscillator");
    if (ins.loopCycles == 0 && ins.lengthMs == 0) fail("instrument '" + ins.id + "' needs either a loop or a length");
    // With the check above, exactly one of loop or length is set. The root check that follows
    // requires cycle >> (4 - rootOctave) to be at least 32; e.g. root C-1 needs a cycle of at
    // least 256, since 256 >> 3 = 32.
    if (ins.loopCycles > 0 && ins.lengthMs > 0) fail("instrument '" + ins.id + "' has both a loop and a length");
    // The rate at the root note must be a whole number of samples a second.
    if (ins.rootOctave < 4 && (ins.cycle >> (4 - ins.rootOctave)) < 32)
      fail("instrument '" + ins.id + "' needs a longer cycle for a root this low");
    // Limits only looped instruments: every glide and decay must fit inside the attack time;
    // one-shots are not limited.
    auto tooLong = [&](int ms) {
      if (ins.loopCycles > 0 && ms > ins.attackMs)
        fail("instrument '" + ins.id + "' changes for " + std::to_string(ms) +
             " ms, longer than its attack of " + std::to_string(ins.attackMs) + " ms");
    };
    auto checkFilter = [&](const std::optional<FilterShape>& f) {
      if (f) tooLong(f->glideMs);
    };
    checkFilter(ins.filter);
    for (const Oscillator& o : ins.oscillators) {
      // A fixed-frequency layer may reach at most 45 % of the instrument's sample rate, e.g. 9922
      // Hz at 22050 Hz, whichever of its start and end is higher.
      if (o.fromHz > 0 && static_cast<int64_t>(std::max(o.fromHz, o.toHz)) * 100 > int64_t{sampleRate(ins)} * 45)
        fail("instrument '" + ins.id + "' has a layer above what its sample rate of " +
             std::to_string(sampleRate(ins)) + " Hz can hold");
      // A note-following layer needs at least four samples per period of its harmonic: cycle * den
      // >= 4 * multiple * num, so a cycle of 32 allows mult 8 at ratio 1/1 but not mult 9.
      if (o.fromHz == 0 && o.wave != Wave::Noise &&
          int64_t{ins.cycle} * o.ratioDen < int64_t{4} * o.multiple * o.ratioNum)
        fail("instrument '" + ins.id + "' has a harmonic too high for a cycle of " + std::to_string(ins.cycle) +
             " samples");
      // A loop repeats only what makes whole cycles in it.
      if (ins.loopCycles > 0 && (int64_t{ins.loopCycles} * o.ratioNum) % o.ratioDen != 0)
        fail("instrument '" + ins.id + "' has a ratio of " + std::to_string(o.ratioNum) + "/" +
             std::to_string(o.ratioDen) + ", which makes no whole number of cycles in its loop of " +
             std::to_string(ins.loopCycles));
      // An interval other than 1/1 is accepted only on layers that follow the played note and are
      // not noise.
      if ((o.ratioNum != o.ratioDen) && (o.fromHz > 0 || o.wave == Wave::Noise))
        fail("instrument '" + ins.id + "' sets an interval on a layer that does not follow the note");
      // Pulse-width sweeps need a looped square, and the swing must keep the width inside 1..99 %,
      // e.g. pw 50 with swing 49 is accepted, swing 50 is not.
      if (o.pwmTimes > 0 && (o.wave != Wave::Square || ins.loopCycles == 0))
        fail("instrument '" + ins.id + "' sweeps a pulse width, which only a looped square has");
      if (o.pwmTimes > 0 && (o.pulseWidth - o.pwmDepth < 1 || o.pulseWidth + o.pwmDepth > 99))
        fail("instrument '" + ins.id + "' swings its pulse width past 1..99 %");
      if (o.startMs > 0 && ins.loopCycles > 0)
        fail("instrument '" + ins.id + "' starts a layer late, which only a one-shot may do");
      tooLong(o.glideMs);
      tooLong(o.decayMs);
      checkFilter(o.filter);
      if (o.detune != 0 && ins.loopCycles == 0) fail("instrument '" + ins.id + "' detunes a layer but has no loop");
      // A loop repeats only what repeats exactly: layers that do not follow the played
      // pitch must be gone before it starts. (Noise may go on: a seam in noise is noise.)
      if (ins.loopCycles > 0 && o.fromHz > 0 && (o.decayMs == 0 || o.sustain != 0))
        fail("instrument '" + ins.id + "' loops, so its fixed-frequency layers must decay to silence");
      // The layer's cycles per loop after detune must stay positive; e.g. loop 4 at ratio 1/1 with
      // detune -4 gives 0 and fails.
      if (ins.loopCycles > 0 && int64_t{ins.loopCycles} * o.ratioNum / o.ratioDen + o.detune <= 0)
        fail("instrument '" + ins.id + "' detunes a layer by more than its loop's cycles");
    }
    if (ins.fill) ++fills;
  }
  line_ = 0;
  // Exactly one fill instrument, since writeModule sizes the module through it.
  if (fills != 1) fail("exactly one instrument must be marked 'fill', found " + std::to_string(fills));
  return score_;
}

// Runs when any keyword line ends a pattern and once after the last line, so every pattern ends up
// with at least one row.
void Parser::finishPattern() {
  if (block_ != Block::Pattern) return;
  Pattern& p = score_.patterns.back();
  if (p.rows == 0) {
    line_ = p.line;
    fail("pattern '" + p.name + "' has no rows");
  }
}

void Parser::topLevel() {
  const std::string k = tok_[0].text;
  // Any keyword, even 'title', closes an open pattern and checks it.
  finishPattern();
  block_ = Block::None;
  auto single = [&](const char* what) -> const Token& {
    if (tok_.size() != 2) fail(std::string("'") + k + "' takes one " + what);
    return tok_[1];
  };
  if (k == "title") {
    const Token& t = single("name");
    if (t.text.size() > 20) fail("the title is longer than 20 characters");
    score_.title = t.text;
  } else if (k == "channels") {
    // The channel count must be known before rows are read, since rowLine checks every row against
    // it.
    if (!score_.patterns.empty()) fail("'channels' must come before the first pattern");
    score_.channels = number(single("number"), 1, 32, "channel count");
  } else if (k == "speed") {
    score_.speed = number(single("number"), 1, 31, "speed");
  } else if (k == "bpm") {
    score_.bpm = number(single("number"), 32, 255, "tempo");
  } else if (k == "restart") {
    score_.restart = number(single("number"), 0, 255, "restart position");
    restartLine_ = line_;
  } else if (k == "order") {
    if (tok_.size() < 2) fail("'order' needs pattern names");
    // Several 'order' lines append to one list.
    for (size_t i = 1; i < tok_.size(); ++i) orderNames_.emplace_back(tok_[i].text, line_);
  } else if (k == "instrument") {
    if (tok_.size() < 2 || tok_.size() > 3) fail("'instrument' takes an id and a quoted name");
    const std::string& id = tok_[1].text;
    // isalpha plus the all-lowercase-or-digit test means the first character must be a lower-case
    // letter and the second a lower-case letter or digit.
    const bool idOk = id.size() == 2 && std::isalpha(static_cast<unsigned char>(id[0])) &&
                      std::all_of(id.begin(), id.end(), [](char c) {
                        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
                      });
    if (!idOk) fail("instrument id '" + id + "' must be two characters, a lower-case letter then a letter or digit");
    if (instrumentIndex_.count(id)) fail("instrument '" + id + "' is defined twice");
    // Caps the count at 128, so 1-based indexes run 1..128.
    if (score_.instruments.size() >= 128) fail("more than 128 instruments");
    Instrument ins;
    ins.id = id;
    // Without a quoted name the id is used as the name.
    ins.name = tok_.size() == 3 ? tok_[2].text : id;
    if (ins.name.size() > 22) fail("instrument name '" + ins.name + "' is longer than 22 characters");
    ins.line = line_;
    score_.instruments.push_back(ins);
    instrumentIndex_[id] = static_cast<int>(score_.instruments.size());
    block_ = Block::Instrument;
  } else {  // pattern
    if (score_.channels == 0) fail("'channels' must come before the first pattern");
    if (tok_.size() != 2) fail("'pattern' takes a name");
    const std::string& name = tok_[1].text;
    if (patternIndex_.count(name)) fail("pattern '" + name + "' is defined twice");
    if (score_.patterns.size() >= 256) fail("more than 256 patterns");
    Pattern p;
    p.name = name;
    p.line = line_;
    // Pattern indexes are 0-based and equal the pattern's position in score_.patterns.
    patternIndex_[name] = static_cast<int>(score_.patterns.size());
    score_.patterns.push_back(p);
    block_ = Block::Pattern;
  }
}

// Consumes the type, the cutoff and then any 'to HZ in MS' or 'res N' in any order, a repeated one
// overriding the earlier; it stops at the first word it does not know and leaves i there for the
// caller.
FilterShape Parser::parseFilter(size_t& i) {
  FilterShape f;
  const std::string& type = need(i, "filter type").text;
  if (type == "low") f.type = FilterType::Low;
  else if (type == "high") f.type = FilterType::High;
  else if (type == "band") f.type = FilterType::Band;
  else fail("unknown filter type '" + type + "' (low, high or band)");
  f.fromHz = number(need(i + 1, "cutoff frequency"), 20, 30000, "cutoff frequency");
  // Without 'to' the cutoff does not move.
  f.toHz = f.fromHz;
  i += 2;
  while (i < tok_.size()) {
    const std::string& k = tok_[i].text;
    if (k == "to") {
      f.toHz = number(need(i + 1, "cutoff frequency"), 20, 30000, "cutoff frequency");
      if (need(i + 2, "'in'").text != "in") fail("a glide is written 'to HZ in MS'");
      f.glideMs = number(need(i + 3, "glide time"), 1, 60000, "glide time");
      i += 4;
    } else if (k == "res") {
      f.resonance = number(need(i + 1, "resonance"), 0, 95, "resonance");
      i += 2;
    } else {
      break;
    }
  }
  return f;
}

void Parser::parseOscillator() {
  Oscillator o;
  const std::string& w = need(1, "waveform").text;
  if (w == "sine") o.wave = Wave::Sine;
  else if (w == "square") o.wave = Wave::Square;
  else if (w == "saw") o.wave = Wave::Saw;
  else if (w == "triangle") o.wave = Wave::Triangle;
  else if (w == "noise") o.wave = Wave::Noise;
  else fail("unknown waveform '" + w + "' (sine, square, saw, triangle or noise)");
  Instrument& ins = score_.instruments.back();
  // The default seed depends only on the instrument count (this instrument is already pushed) and
  // the layer's position, so it is the same on every run; 'seed' replaces it.
  o.seed = 0x9E3779B9u * static_cast<uint32_t>(score_.instruments.size()) + 0x7F4A7C15u * static_cast<uint32_t>(ins.oscillators.size() + 1);
  size_t i = 2;
  while (i < tok_.size()) {
    const std::string& k = tok_[i].text;
    if (k == "level") {
      o.level = number(need(i + 1, "level"), 0, 100, "level");
      i += 2;
    } else if (k == "pw") {
      o.pulseWidth = number(need(i + 1, "pulse width"), 1, 99, "pulse width");
      i += 2;
    } else if (k == "detune") {
      o.detune = number(need(i + 1, "detune"), -64, 64, "detune");
      i += 2;
    } else if (k == "mult") {
      o.multiple = number(need(i + 1, "multiple"), 1, 16, "multiple");
      i += 2;
    } else if (k == "ratio") {
      const std::string& r = need(i + 1, "ratio").text;
      const size_t slash = r.find('/');
      if (slash == std::string::npos) fail("a ratio is written A/B, not '" + r + "'");
      // Each side must be 1..1024, so "3/0", "/2" and "-1/2" all fail.
      o.ratioNum = number({r.substr(0, slash), false}, 1, 1024, "ratio");
      o.ratioDen = number({r.substr(slash + 1), false}, 1, 1024, "ratio");
      i += 2;
    } else if (k == "pwm") {
      o.pwmDepth = number(need(i + 1, "pulse width swing"), 1, 98, "pulse width swing");
      o.pwmTimes = number(need(i + 2, "pulse width sweeps"), 1, 64, "pulse width sweeps");
      i += 3;
    } else if (k == "start") {
      o.startMs = number(need(i + 1, "start time"), 1, 10000, "start time");
      i += 2;
    } else if (k == "seed") {
      o.seed = static_cast<uint32_t>(number(need(i + 1, "seed"), 1, 999999, "seed"));
      i += 2;
    } else if (k == "freq") {
      o.fromHz = number(need(i + 1, "frequency"), 1, 20000, "frequency");
      o.toHz = o.fromHz;
      i += 2;
      // 'to' is taken only directly after 'freq'; anywhere else it is an unknown setting.
      if (i < tok_.size() && tok_[i].text == "to") {
        o.toHz = number(need(i + 1, "frequency"), 1, 20000, "frequency");
        if (need(i + 2, "'in'").text != "in") fail("a glide is written 'to HZ in MS'");
        o.glideMs = number(need(i + 3, "glide time"), 1, 60000, "glide time");
        i += 4;
      }
    } else if (k == "decay") {
      o.decayMs = number(need(i + 1, "decay time"), 1, 60000, "decay time");
      i += 2;
      // Without 'to', sustain keeps the Oscillator's default.
      if (i < tok_.size() && tok_[i].text == "to") {
        o.sustain = number(need(i + 1, "sustain level"), 0, 100, "sustain level");
        i += 2;
      }
    } else if (k == "filter") {
      // parseFilter stops at the first word it does not know, which this loop then reads as
      // another oscillator setting.
      ++i;
      o.filter = parseFilter(i);
    } else {
      fail("unknown oscillator setting '" + k + "'");
    }
  }
  ins.oscillators.push_back(o);
}

void Parser::parseEnvelope() {
  Instrument& ins = score_.instruments.back();
  // A later 'env' line replaces the whole envelope, including sustain and loop, rather than adding
  // to it.
  ins.envelope.clear();
  ins.envSustain = ins.envLoopStart = ins.envLoopEnd = -1;
  size_t i = 1;
  while (i < tok_.size()) {
    const std::string& t = tok_[i].text;
    if (t == "sustain") {
      // Point numbers are checked only against the maximum here and against the real point count
      // after the whole line is read.
      ins.envSustain = number(need(i + 1, "sustain point"), 0, 11, "sustain point");
      i += 2;
    } else if (t == "loop") {
      ins.envLoopStart = number(need(i + 1, "loop start point"), 0, 11, "loop start point");
      ins.envLoopEnd = number(need(i + 2, "loop end point"), 0, 11, "loop end point");
      i += 3;
    } else {
      const size_t colon = t.find(':');
      if (colon == std::string::npos) fail("envelope points are written TICK:VOLUME, not '" + t + "'");
      EnvelopePoint p;
      p.tick = number({t.substr(0, colon), false}, 0, 65535, "envelope tick");
      p.value = number({t.substr(colon + 1), false}, 0, 64, "envelope volume");
      if (!ins.envelope.empty() && p.tick <= ins.envelope.back().tick) fail("envelope ticks must rise");
      // Together with the check above, the first point sits at tick 0 and every later tick is
      // higher than the one before.
      if (ins.envelope.empty() && p.tick != 0) fail("the first envelope point must be at tick 0");
      ins.envelope.push_back(p);
      ++i;
    }
  }
  const int n = static_cast<int>(ins.envelope.size());
  if (n < 2 || n > 12) fail("an envelope has 2 to 12 points");
  // -1 means unset and passes the upper-bound tests; a loop needs start <= end.
  if (ins.envSustain >= n || ins.envLoopStart >= n || ins.envLoopEnd >= n || ins.envLoopStart > ins.envLoopEnd)
    fail("an envelope sustain or loop names a point it does not have");
}

void Parser::instrumentLine() {
  Instrument& ins = score_.instruments.back();
  const std::string k = tok_[0].text;
  auto one = [&](const char* what, int lo, int hi) {
    if (tok_.size() != 2) fail("'" + k + "' takes one " + what);
    return number(tok_[1], lo, hi, what);
  };
  if (k == "copy") {
    if (tok_.size() != 2) fail("'copy' takes an instrument id");
    auto it = instrumentIndex_.find(tok_[1].text);
    // An index equal to the instrument count is the instrument being defined, so an instrument
    // cannot copy itself.
    if (it == instrumentIndex_.end() || it->second == static_cast<int>(score_.instruments.size()))
      fail("unknown instrument '" + tok_[1].text + "'");
    // Converts the 1-based index; everything but id, name, line and the fill mark is taken over,
    // so settings written before 'copy' in this block are lost.
    Instrument copy = score_.instruments[static_cast<size_t>(it->second - 1)];
    copy.id = ins.id;
    copy.name = ins.name;
    copy.line = ins.line;
    copy.fill = false;
    ins = copy;
  } else if (k == "cycle") {
    const int c = one("cycle length", 32, 1024);
    // c & (c - 1) is zero only for powers of two, so together with the range this allows 32, 64,
    // ..., 1024.
    if ((c & (c - 1)) != 0) fail("the cycle length must be a power of two from 32 to 1024");
    ins.cycle = c;
  } else if (k == "root") {
    const std::string r = tok_.size() == 2 ? tok_[1].text : "";
    // Only C notes, giving rootOctave 1..7.
    if (r.size() != 3 || r[0] != 'C' || r[1] != '-' || r[2] < '1' || r[2] > '7')
      fail("'root' takes a C note from C-1 to C-7");
    ins.rootOctave = r[2] - '0';
  } else if (k == "loop") {
    ins.loopCycles = one("cycle count", 1, 4096);
  } else if (k == "attack") {
    ins.attackMs = one("time", 0, 10000);
  } else if (k == "length") {
    ins.lengthMs = one("length", 1, 10000);
  } else if (k == "osc") {
    if (ins.oscillators.size() >= 8) fail("more than 8 oscillators");
    parseOscillator();
  } else if (k == "filter") {
    size_t i = 1;
    ins.filter = parseFilter(i);
    // Unlike an oscillator's filter, an instrument's filter line must be fully consumed.
    if (i != tok_.size()) fail("unknown filter setting '" + tok_[i].text + "'");
  } else if (k == "volume") {
    ins.volume = one("volume", 0, 64);
  } else if (k == "pan") {
    ins.pan = one("panning", 0, 255);
  } else if (k == "env") {
    parseEnvelope();
  } else if (k == "fadeout") {
    ins.fadeout = one("fadeout", 0, 4095);
  } else if (k == "vibrato") {
    const std::string& t = need(1, "vibrato waveform").text;
    if (t == "sine") ins.vibratoType = 0;
    else if (t == "square") ins.vibratoType = 1;
    else if (t == "rampdown") ins.vibratoType = 2;
    else if (t == "rampup") ins.vibratoType = 3;
    else fail("unknown vibrato waveform '" + t + "'");
    // The waveform is checked before the token count, so an unknown waveform is what gets reported
    // first.
    if (tok_.size() != 5) fail("'vibrato' takes a waveform, a sweep, a depth and a rate");
    ins.vibratoSweep = number(tok_[2], 0, 255, "vibrato sweep");
    ins.vibratoDepth = number(tok_[3], 0, 15, "vibrato depth");
    ins.vibratoRate = number(tok_[4], 0, 63, "vibrato rate");
  } else if (k == "drive") {
    ins.drive = one("drive", 0, 900);
  } else if (k == "fill") {
    if (tok_.size() != 1) fail("'fill' takes nothing");
    ins.fill = true;
  } else {
    fail("unknown instrument setting '" + k + "'");
  }
}

// Notes map to 1..96: C-0 is 1, C#4 is 4 * 12 + 1 + 1 = 50, B-7 is 96; "---" gives 0 (no note) and
// "===" gives 97, the key-off note.
uint8_t Parser::note(const std::string& t) const {
  if (t == "---") return 0;
  if (t == "===") return 97;
  // Pairs of characters per semitone, sharps only; flats and lower case do not match.
  static const char* names = "C-C#D-D#E-F-F#G-G#A-A#B-";
  if (t.size() == 3 && t[2] >= '0' && t[2] <= '7') {
    for (int s = 0; s < 12; ++s) {
      if (t[0] == names[2 * s] && t[1] == names[2 * s + 1]) return static_cast<uint8_t>((t[2] - '0') * 12 + s + 1);
    }
  }
  fail("bad note '" + t + "'");
}

uint8_t Parser::instrumentRef(const std::string& t) const {
  // ".." leaves the instrument column empty.
  if (t == "..") return 0;
  auto it = instrumentIndex_.find(t);
  if (it == instrumentIndex_.end()) fail("unknown instrument '" + t + "'");
  return static_cast<uint8_t>(it->second);
}

// Returns -1 for anything that is not a hex digit; both cases are accepted, so a caller wanting
// upper case must check it itself.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

uint8_t Parser::volumeColumn(const std::string& t) const {
  if (t == "..") return 0;
  if (t.size() == 2 && hexDigit(t[0]) >= 0 && hexDigit(t[1]) >= 0) {
    const int v = hexDigit(t[0]) * 16 + hexDigit(t[1]);
    // Stored as 0x10 + volume, the volume column's set-volume range, e.g. "40" becomes 0x50 while
    // "41" is refused.
    if (v <= 0x40) return static_cast<uint8_t>(0x10 + v);
  }
  fail("bad volume '" + t + "' (two hex digits, 00 to 40)");
}

void Parser::effect(const std::string& t, Cell& cell) const {
  if (t == "...") return;
  // The effects this writer lets through: the ones every player of the format knows.
  static const std::string known = "0123456789ABCDEFGHKLPRTX";
  if (t.size() == 3 && known.find(t[0]) != std::string::npos && hexDigit(t[1]) >= 0 && hexDigit(t[2]) >= 0 &&
      !std::islower(static_cast<unsigned char>(t[1])) && !std::islower(static_cast<unsigned char>(t[2]))) {
    cell.effect = static_cast<uint8_t>(t[0] <= '9' ? t[0] - '0' : t[0] - 'A' + 10);
    cell.param = static_cast<uint8_t>(hexDigit(t[1]) * 16 + hexDigit(t[2]));
    return;
  }
  fail("bad effect '" + t + "'");
}

void Parser::rowLine() {
  Pattern& p = score_.patterns.back();
  size_t i = 0;
  // An optional row number in front keeps long patterns in step; it must be right.
  if (tok_.size() > 0 && !tok_[0].text.empty() && std::isdigit(static_cast<unsigned char>(tok_[0].text[0])) &&
      tok_[0].text.size() <= 3 && tok_.size() % 5 == 0) {
    const int n = number(tok_[0], 0, 255, "row number");
    // The number must equal the count of rows already read, so the first row is 0.
    if (n != p.rows) fail("row number " + tok_[0].text + " should be " + std::to_string(p.rows));
    i = 1;
  }
  // Checked before adding, so the 257th row is refused.
  if (p.rows >= 256) fail("pattern '" + p.name + "' has more than 256 rows");
  std::vector<Cell> row;
  while (true) {
    // Each cell needs four tokens, none a separator or quoted.
    if (i + 4 > tok_.size()) fail("a row cell is NOTE INSTRUMENT VOLUME EFFECT, e.g. 'C-4 ld 30 ...'");
    for (size_t k = i; k < i + 4; ++k)
      if (tok_[k].text == "|" || tok_[k].quoted) fail("a row cell is NOTE INSTRUMENT VOLUME EFFECT, e.g. 'C-4 ld 30 ...'");
    Cell c;
    c.note = note(tok_[i].text);
    c.instrument = instrumentRef(tok_[i + 1].text);
    c.volume = volumeColumn(tok_[i + 2].text);
    effect(tok_[i + 3].text, c);
    row.push_back(c);
    i += 4;
    // A row must end right after a cell; a trailing '|' fails at the next pass for lack of four
    // tokens.
    if (i == tok_.size()) break;
    if (tok_[i].text != "|") fail("channels are separated by '|'");
    ++i;
  }
  if (static_cast<int>(row.size()) != score_.channels)
    fail("the row has " + std::to_string(row.size()) + " channels, the score has " + std::to_string(score_.channels));
  // Cells are stored row after row, with a row's channels next to each other.
  p.cells.insert(p.cells.end(), row.begin(), row.end());
  ++p.rows;
}

}  // namespace

// Each call uses a fresh Parser, so no state carries from one score to the next.
Score parseScore(std::string_view text, const std::string& scoreName) { return Parser(text, scoreName).run(); }

}  // namespace tunewriter
