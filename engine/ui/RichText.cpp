/*
 * Turns marked-up text into runs of one style each. parse() gathers letters in a buffer and, at a
 * tag it accepts, flushes them in the style so far before changing it; bold and italic are nesting
 * counts, sizes and colours are stacks whose top applies. A tag it does not accept stays in the
 * text as written. runs() and shownText() parse anew on each call, so they follow changes to the
 * text.
 */
#include "engine/ui/RichText.h"

#include <optional>
#include <string_view>

#include "engine/scene/Registry.h"
#include "engine/sys/Numbers.h"

namespace eng {
namespace {
struct Named {
  const char* name;
  Color c;
};
constexpr Named kNamed[] = {
    {"black", {0, 0, 0, 1}}, {"white", {1, 1, 1, 1}},   {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
    {"lime", {0, 1, 0, 1}},  {"blue", {0, 0, 1, 1}},    {"yellow", {1, 1, 0, 1}},        {"orange", {1, 0.647f, 0, 1}},
    {"cyan", {0, 1, 1, 1}},  {"magenta", {1, 0, 1, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"purple", {0.5f, 0, 0.5f, 1}},
};

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

std::optional<Color> parseColor(std::string_view v) {
  if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!v.empty() && v.front() == '#') {
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    // Alpha stays 1 when only six digits are given: #FF8000 becomes 1, 128/255, 0, 1.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); i += 2) {
      int hi = hexDigit(v[i]), lo = hexDigit(v[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
  }
  for (const auto& n : kNamed)
    if (v == n.name) return n.c;
  return std::nullopt;
}
}  // namespace

std::vector<RichText::Run> RichText::parse(const std::string& s, Color base) {
  std::vector<Run> out;
  int bold = 0, italic = 0;
  std::vector<int> sizes;
  std::vector<Color> colors;
  std::string cur;
  auto style = [&] {
    Run r;
    r.bold = bold > 0;
    r.italic = italic > 0;
    r.size = sizes.empty() ? 0 : sizes.back();
    r.color = colors.empty() ? base : colors.back();
    return r;
  };
  auto flush = [&] {
    if (cur.empty()) return;
    Run r = style();
    r.text = std::move(cur);
    cur.clear();
    // Joins equal neighbours, so a bold opened and closed at once between two letters does not
    // split their run.
    if (!out.empty() && out.back().bold == r.bold && out.back().italic == r.italic && out.back().size == r.size &&
        out.back().color == r.color) {
      out.back().text += r.text;
    } else {
      out.push_back(std::move(r));
    }
  };
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      size_t close = s.find('>', i + 1);
      if (close != std::string::npos) {
        std::string_view tag(s.data() + i + 1, close - i - 1);
        bool ok = true;
        // Apply the tag to the style for the text that follows.
        auto apply = [&]() -> bool {
          // The flush must come before the count changes, since style() reads the count and the
          // gathered letters belong to the old style.
          if (tag == "b") return flush(), ++bold, true;
          if (tag == "i") return flush(), ++italic, true;
          // A closing tag with nothing open is refused and shows as text. Each kind closes by
          // itself, whatever the order of opening.
          if (tag == "/b") return bold > 0 ? (flush(), --bold, true) : false;
          if (tag == "/i") return italic > 0 ? (flush(), --italic, true) : false;
          if (tag == "/size") return !sizes.empty() ? (flush(), sizes.pop_back(), true) : false;
          if (tag == "/color") return !colors.empty() ? (flush(), colors.pop_back(), true) : false;
          if (tag.substr(0, 5) == "size=") {
            auto n = num::parseInt(tag.substr(5));
            // Refusing sizes below 1 keeps 0 free to mean that no size is open.
            if (!n || *n <= 0) return false;
            flush();
            sizes.push_back(*n);
            return true;
          }
          if (tag.substr(0, 6) == "color=") {
            auto c = parseColor(tag.substr(6));
            if (!c) return false;
            flush();
            colors.push_back(*c);
            return true;
          }
          return false;
        };
        ok = apply();
        if (ok) {
          i = close + 1;
          continue;
        }
      }
    }
    // Takes a single character as text, so a tag that starts inside a refused one is still found.
    cur.push_back(s[i]);
    ++i;
  }
  flush();
  return out;
}

std::vector<RichText::Run> RichText::runs() const { return parse(text, color); }

std::string RichText::shownText() const {
  std::string out;
  for (const auto& r : runs()) out += r.text;
  return out;
}

namespace {
Class<RichText> reg("RichText", [](Class<RichText>& c) { c.base<TextBase>(); });
}  // namespace

}  // namespace eng
