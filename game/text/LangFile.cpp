/*
 * Parsing walks the text line by line, checks each line's bytes with the decoder, and collects
 * rows in a local list. The caller's list is replaced only once the last line has passed, so a
 * failure halfway changes nothing but the error. The decoded code points are dropped here; only
 * whether decoding succeeds counts.
 */
#include "text/LangFile.h"

namespace LangFile {

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
  std::u32string out;
  for (size_t i = 0; i < bytes.size();) {
    auto b = static_cast<unsigned char>(bytes[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // A stray continuation byte, or a sequence cut off by the end of the input, fails here before
    // any byte past the end is read.
    if (extra < 0 || i + extra >= bytes.size()) return std::nullopt;
    // The shift keeps just the lead byte's payload bits: C3 A9 gives 3, then (3 << 6) | 0x29 =
    // 0xE9.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // kLeast refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

bool parse(std::string_view text, std::vector<LangEntry>& rows, std::string& error) {
  std::vector<LangEntry> read;
  size_t lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    // A final "\n" puts `at` at the end of the text, so it adds no empty row; a blank line
    // elsewhere fails the field check.
    at = end == std::string_view::npos ? text.size() : end + 1;
    ++lineNo;
    if (line.find('\r') != std::string_view::npos) return fail("carriage return (lines end in \\n alone)");
    if (!decodeUtf8(line)) return fail("not UTF-8");
    if (lineNo == 1) {
      if (line != kHeader) return fail("the header is not \"key<tab>locale<tab>text\"");
      continue;
    }
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos || line.find('\t', t2 + 1) != std::string_view::npos)
      return fail("not three fields split by tabs");
    // For "ok\ten\tOK" the tabs are at 2 and 5, giving "ok", "en" and "OK"; empty fields are
    // accepted.
    read.emplace_back(std::string(line.substr(0, t1)), std::string(line.substr(t1 + 1, t2 - t1 - 1)),
                      std::string(line.substr(t2 + 1)));
  }
  if (lineNo == 0) return fail("empty file, no header");
  rows = std::move(read);
  return true;
}

}  // namespace LangFile
