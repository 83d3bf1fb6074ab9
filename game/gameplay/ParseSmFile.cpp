#include "gameplay/ParseSmFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Paths.h"

namespace {

// The call that a note character writes; none for any other character.
std::string_view callFor(char c) {
  switch (c) {
    case '1':
      return "addNote(";
    case '2':
      return "beginHold(";
    case '3':
      return "endHold(";
    default:
      return {};
  }
}

// Reads the text of a resource-store file by its path below the assets folder; only plain relative paths.
void readTextAsset(const eng::Json& j, TextAsset& out) {
  out.name = j.get<std::string>();
  out.text.clear();
  if (out.name.empty() || out.name[0] == '/' || out.name.find("..") != std::string::npos) {
    eng::Log::write("ParseSmFile: refused text asset path \"" + out.name + "\"");
    return;
  }
  std::ifstream f(eng::Paths::assetsDir() + "/" + out.name, std::ios::binary);
  if (!f) {
    eng::Log::write("ParseSmFile: no text asset \"" + out.name + "\"");
    return;
  }
  out.text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

eng::Class<ParseSmFile> reg("ParseSmFile", [](auto& c) {
  c.custom("fileToParse", [](eng::Component& comp, const eng::Json& j, eng::Instantiation&) {
    readTextAsset(j, dynamic_cast<ParseSmFile&>(comp).fileToParse);
  });
  c.field("BPM", &ParseSmFile::BPM);
  c.field("songOffset", &ParseSmFile::songOffset);
});

}  // namespace

namespace {
// The lines go out in pieces of about this size, so that a large chart never has its whole output in memory.
constexpr size_t kPieceBytes = size_t{1} << 16;
// The most one row writes: four lines of the longest call and a beat of seven digits, a point and a sign.
constexpr size_t kRowBytes = 4 * (1 + 10 + 1 + 2 + 64 + 4);

// Line feeds end pieces as dots do; carriage returns are not part of the text.
bool endsPiece(char c) { return c == '\n' || c == '.'; }

// The bytes of [b, e) that end a piece, eight at a time: a byte equal to c is a zero byte of w ^ (c * 0x01..01),
// and ((x & 0x7f..7f) + 0x7f..7f) | x has its high bit clear exactly at the zero bytes of x; the high bits
// left, shifted down to ones and multiplied by 0x01..01, add up in the top byte.
size_t countPieceEnds(const char* b, const char* e) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7f7f7f7f7f7f7f7full, kHigh = ~kLow7;
  auto zeros = [](uint64_t x) { return ~(((x & kLow7) + kLow7) | x) & kHigh; };
  size_t n = 0;
  for (; e - b >= 8; b += 8) {
    uint64_t w;
    std::memcpy(&w, b, 8);
    n += static_cast<size_t>((((zeros(w ^ ('\n' * kOnes)) | zeros(w ^ ('.' * kOnes))) >> 7) * kOnes) >> 56);
  }
  return n + static_cast<size_t>(std::count_if(b, e, endsPiece));
}

// A beat as eng::num::formatPlain(beat, 7) writes it, into `out`; its length. Seven significant digits, a
// decimal point only when needed, never an exponent. A chart's beats from 1 up to 10^7 take a short way: a
// float times 10^k, k at most 6, is exact in a double, so rounding it to a whole number (halves to even, the
// current rounding mode) gives the same seven digits as the general conversion. Other beats go that way.
size_t beatText(float beat, char* out) {
  static constexpr double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  double v = beat;
  if (!(v >= 1 && v < 1e7)) {
    std::string b = eng::num::formatPlain(beat, 7);
    return static_cast<size_t>(std::copy(b.begin(), b.end(), out) - out);
  }
  int e = 6;  // 10^e <= v < 10^(e+1)
  while (v < kTens[e]) --e;
  auto digits = static_cast<uint32_t>(std::nearbyint(v * kTens[6 - e]));
  if (digits == 10000000) {  // rounded up to the next power of ten
    digits = 1000000;
    ++e;
  }
  char d[7];
  for (int i = 6; i >= 0; --i, digits /= 10) d[i] = static_cast<char>('0' + digits % 10);
  int len = 7;
  while (len > 1 && d[len - 1] == '0') --len;
  int whole = e + 1;
  char* o = out;
  if (len <= whole) {
    o = std::copy(d, d + len, o);
    o = std::fill_n(o, whole - len, '0');
  } else {
    o = std::copy(d, d + whole, o);
    *o++ = '.';
    o = std::copy(d + whole, d + len, o);
  }
  return static_cast<size_t>(o - out);
}

// The lines of one conversion, handed on whenever a piece is full.
class Lines {
 public:
  explicit Lines(const ParseSmFile::Put& put) : put_(put), buf_(new char[kPieceBytes + kRowBytes]) {}
  // The lines of one row of four note characters at `beat`; false once a put refused a piece.
  bool row(const char* cells, float beat) {
    char text[64];
    size_t beatLen = 0;
    for (int lane = 1; lane <= 4; ++lane) {
      std::string_view call = callFor(cells[lane - 1]);
      if (call.empty()) continue;
      if (!beatLen) beatLen = beatText(beat, text);
      char* o = buf_.get() + used_;
      *o++ = '\t';
      o = std::copy(call.begin(), call.end(), o);
      *o++ = static_cast<char>('0' + lane);
      *o++ = ',';
      *o++ = ' ';
      o = std::copy(text, text + beatLen, o);
      o = std::copy_n("f);\n", 4, o);
      used_ = static_cast<size_t>(o - buf_.get());
    }
    return used_ < kPieceBytes || handOn();
  }
  bool handOn() {
    if (ok_ && used_) ok_ = put_(std::string_view(buf_.get(), used_));
    used_ = 0;
    return ok_;
  }

 private:
  const ParseSmFile::Put& put_;
  std::unique_ptr<char[]> buf_;
  size_t used_ = 0;
  bool ok_ = true;
};
}  // namespace

bool ParseSmFile::convertTo(std::string_view text, const Put& put, bool logCounts) {
  Lines lines(put);
  float a = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  for (;;) {
    const char* stop = p == end ? end : static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
    if (!stop) stop = end;
    // The pieces of the measure, each ended by a line feed or a dot; what follows the last end is never read.
    int d = static_cast<int>(countPieceEnds(p, stop));
    if (logCounts) eng::Log::write("ncount = " + std::to_string(d));
    const char* q = p;
    for (int j = 0; j < d; ++j) {
      const char* e = q;
      while (!endsPiece(*e)) ++e;
      const char* cells = q;
      char kept[4];
      bool plain =
          (e - q == 4 || (e - q == 5 && q[4] == '\r')) && q[0] != '\r' && q[1] != '\r' && q[2] != '\r' && q[3] != '\r';
      if (!plain) {
        // Only a row of four characters once its carriage returns are gone counts.
        size_t len = 0;
        for (const char* c = q; c < e && len <= 4; ++c)
          if (*c != '\r') {
            if (len < 4) kept[len] = *c;
            ++len;
          }
        cells = len == 4 ? kept : nullptr;
      }
      q = e + 1;
      if (cells && !lines.row(cells, static_cast<float>(j * 4) / static_cast<float>(d) + a)) return false;
    }
    a += 4;
    if (stop == end) break;
    p = stop + 1;
  }
  return lines.handOn();
}

std::string ParseSmFile::convert(std::string_view text) {
  std::string out;
  convertTo(text, [&out](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

bool ParseSmFile::convertToFile(std::string_view text) {
  std::ofstream f("output.txt", std::ios::binary | std::ios::trunc);
  if (!f) {
    eng::Log::write("ParseSmFile: cannot write output.txt");
    return false;
  }
  convertTo(text, [&f](std::string_view piece) { return static_cast<bool>(f.write(piece.data(), piece.size())); });
  // What is still buffered goes out on close: a full disk shows only there.
  f.close();
  if (f.fail()) {
    eng::Log::write("ParseSmFile: cannot write output.txt");
    return false;
  }
  return true;
}

void ParseSmFile::Start() { convertToFile(fileToParse.text); }

std::vector<std::string> ParseSmFile::danceSingleBlocks(std::string_view sm) {
  auto views = danceSingleBlockViews(sm);
  return {views.begin(), views.end()};
}

std::vector<std::string_view> ParseSmFile::danceSingleBlockViews(std::string_view sm) {
  std::vector<std::string_view> blocks;
  size_t pos = 0;
  while ((pos = sm.find("#NOTES:", pos)) != std::string_view::npos) {
    pos += 7;
    // Five header fields end with ":" (type, author, difficulty, meter, radar values); the rows follow.
    size_t fieldStart = pos;
    std::string_view type;
    bool ok = true;
    for (int f = 0; f < 5; ++f) {
      size_t colon = sm.find(':', pos);
      size_t semi = sm.find(';', pos);
      if (colon == std::string_view::npos || (semi != std::string_view::npos && semi < colon)) {
        ok = false;
        break;
      }
      if (f == 0) type = sm.substr(fieldStart, colon - fieldStart);
      pos = colon + 1;
    }
    if (!ok) continue;
    size_t end = sm.find(';', pos);
    if (end == std::string_view::npos) end = sm.size() - 1;
    auto trim = [](std::string_view s) {
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
      return s;
    };
    if (trim(type) == "dance-single") {
      size_t first = pos;
      while (first < end && std::isspace(static_cast<unsigned char>(sm[first]))) ++first;
      blocks.push_back(sm.substr(first, end + 1 - first));
    }
    pos = end + 1;
  }
  return blocks;
}
