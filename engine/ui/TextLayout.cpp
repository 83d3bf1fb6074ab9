/*
 * Turns a label into placed pieces of text in pixels, shrinking the letters when the label allows
 * it. `of` takes a picture's border off the rectangle, `fitted` picks the size, and `layAt` makes
 * one complete layout at a given size. `layAt` cuts the runs into words, wraps them into lines,
 * aligns the lines and measures their ink, from which `wide` and `tall` follow. No layout is kept
 * between calls, so a search for a size repeats the whole work at each step.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {
// Slack, in pixels, before letters count as outside the rectangle: antialiasing and the rounding of sizes.
constexpr float kSlack = 1.0f;

struct Token {
  TextLayout::Piece piece;
  bool lineBreak = false;
};
struct Line {
  std::vector<Token> tokens;
  int w = 0, h = 0, trimmed = 0;
};

// Canvas units to whole pixels, rounded and at least 1: 24 units at 1.5 units per pixel give 16.
int pixels(float units, float upp) { return std::max(1, static_cast<int>(std::lround(units / upp))); }

// Cuts after the spaces that follow a word, so "one  two" gives "one  " and "two". A newline
// becomes a token of its own that keeps the style, which sets the height of a blank line.
void split(const std::string& s, const TextLayout::Piece& style, std::vector<Token>& out) {
  size_t i = 0;
  while (i < s.size()) {
    Token t{style};
    if (s[i] == '\n') {
      t.lineBreak = true;
      out.push_back(t);
      ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\n') ++j;
    while (j < s.size() && s[j] == ' ') ++j;
    t.piece.text = s.substr(i, j - i);
    out.push_back(t);
    i = j;
  }
}

TextLayout layAt(const TextBase& label, const std::vector<RichText::Run>& runs, int basePx, int px, float w, float h,
                 float upp, FontMetrics& m) {
  const bool display = label.font == "display", bold = label.font == "bold";
  std::vector<Token> tokens;
  for (const auto& run : runs) {
    TextLayout::Piece style;
    style.face.bold = run.bold || bold;
    style.face.display = display;
    style.face.italic = run.italic;
    int size = run.size > 0 ? pixels(static_cast<float>(run.size), upp) : basePx;
    // A run with its own size shrinks in step with the label: 40 px in a 20 px label tried at 10
    // px becomes 20 px.
    style.face.px = px == basePx ? size : std::max(1, static_cast<int>(std::lround(float(size) * px / basePx)));
    style.color = run.color;
    split(run.text, style, tokens);
  }
  FontFace base{px, bold, false, display};
  std::vector<Line> lines(1);
  const int maxW = static_cast<int>(w);
  for (auto& t : tokens) {
    if (t.lineBreak) {
      if (lines.back().h == 0) lines.back().h = m.lineHeight(t.piece.face);
      lines.emplace_back();
      continue;
    }
    t.piece.w = m.width(t.piece.text, t.piece.face);
    // The first word of a line stays there even when it is wider than the rectangle, as moving it
    // down would just leave an empty line.
    if (!lines.back().tokens.empty() && lines.back().w + t.piece.w > maxW) lines.emplace_back();
    Line& line = lines.back();
    line.tokens.push_back(t);
    line.w += t.piece.w;
    line.h = std::max(line.h, m.lineHeight(t.piece.face));
  }
  int total = 0;
  for (auto& l : lines) {
    // Neither a word nor a break gave this line a height: the text is empty or ends in a newline.
    if (l.h == 0) l.h = m.lineHeight(base);
    total += l.h;
    l.trimmed = l.w;
    if (!l.tokens.empty()) {  // the trailing spaces of a line take no room
      const auto& last = l.tokens.back().piece;
      // For a piece made of spaces alone the search gives npos, and npos + 1 wraps to 0, so `bare`
      // is empty.
      std::string bare = last.text.substr(0, last.text.find_last_not_of(' ') + 1);
      l.trimmed -= last.w - m.width(bare, last.face);
    }
  }

  TextLayout out;
  out.px = px;
  out.lines = static_cast<int>(lines.size());
  int row = std::clamp(label.alignment, 0, 8) / 3, col = std::clamp(label.alignment, 0, 8) % 3;
  float y = row == 0 ? 0 : row == 1 ? (h - static_cast<float>(total)) * 0.5f : h - static_cast<float>(total);
  bool inked = false;
  for (const auto& l : lines) {
    float x = col == 0 ? 0 : col == 1 ? (w - static_cast<float>(l.trimmed)) * 0.5f : w - static_cast<float>(l.trimmed);
    if (!l.tokens.empty() && l.trimmed > 0) {
      float top = 1e9f, bottom = -1e9f;
      for (const auto& t : l.tokens) {
        FontMetrics::Band b = m.inkOf(t.piece.text, t.piece.face);
        if (b.bottom <= b.top) continue;  // blanks
        // Smaller letters stand at the bottom of the line: a face 24 px high in a line of 40 px
        // has its ink moved down by 16.
        float drop = static_cast<float>(l.h - m.lineHeight(t.piece.face));
        top = std::min(top, y + drop + static_cast<float>(b.top));
        bottom = std::max(bottom, y + drop + static_cast<float>(b.bottom));
      }
      if (bottom > top) {
        UIRect r{x, top, x + static_cast<float>(l.trimmed), bottom};
        // The first inked line sets the extent outright; joining it to the zero rectangle would
        // pull in the top left corner.
        out.ink = inked ? UIRect{std::min(out.ink.xMin, r.xMin), std::min(out.ink.yMin, r.yMin),
                                 std::max(out.ink.xMax, r.xMax), std::max(out.ink.yMax, r.yMax)}
                        : r;
        inked = true;
      }
    }
    for (const auto& t : l.tokens) {
      TextLayout::Piece p = t.piece;
      p.x = x;
      p.y = y;
      p.lineH = l.h;
      x += static_cast<float>(p.w);
      out.pieces.push_back(std::move(p));
    }
    y += static_cast<float>(l.h);
  }
  // Letters a little off centre (the room above the capitals is not below the descenders) still fit.
  if (inked) {
    out.wide = out.ink.xMax - out.ink.xMin > w + kSlack;
    out.tall = out.ink.yMax - out.ink.yMin > h + kSlack;
  }
  return out;
}
}  // namespace

std::vector<RichText::Run> TextLayout::runsOf(const TextBase& t) {
  if (auto* rich = dynamic_cast<const RichText*>(&t)) return rich->runs();
  if (auto* field = dynamic_cast<const InputField*>(&t); field && field->text.empty()) {
    Color dim = t.color;
    dim.a *= 0.5f;
    return {{field->placeholder, false, true, 0, dim}};
  }
  return {{t.text, false, false, 0, t.color}};
}

// At 1 unit per pixel a 200 x 40 card gets 6 px, 0.15 of its short side; a 100 x 100 card would
// get 15 and is held to 12.
float TextLayout::padding(float w, float h, float upp) { return std::min(12.0f / upp, 0.15f * std::min(w, h)); }

TextLayout TextLayout::of(const TextBase& label, float w, float h, float upp, FontMetrics& m) {
  // A label on its own picture (a button, a plate, an input field) keeps off the picture's border.
  const Object* o = label.owner();
  Ref<Image> own = o ? o->getComponent<Image>() : Ref<Image>();
  if (own && own->enabled()) {
    float pad = padding(w, h, upp);
    // `wide` and `tall` are judged against the inner rectangle; the pieces and the ink are then
    // moved by the padding into the outer one's coordinates.
    TextLayout out = fitted(label, w - 2 * pad, h - 2 * pad, upp, m);
    for (auto& p : out.pieces) {
      p.x += pad;
      p.y += pad;
    }
    if (out.ink.xMax > out.ink.xMin)
      out.ink = {out.ink.xMin + pad, out.ink.yMin + pad, out.ink.xMax + pad, out.ink.yMax + pad};
    return out;
  }
  return fitted(label, w, h, upp, m);
}

// Full size comes first, so a label that fits costs one layout. Without a smallest size minPx
// equals basePx, and the full layout is returned whether it fits or not. The search relies on
// smaller sizes fitting whenever a larger one does.
TextLayout TextLayout::fitted(const TextBase& label, float w, float h, float upp, FontMetrics& m) {
  auto runs = runsOf(label);
  int basePx = pixels(static_cast<float>(label.fontSize), upp);
  TextLayout full = layAt(label, runs, basePx, basePx, w, h, upp, m);
  int minPx = label.minFontSize > 0 ? pixels(static_cast<float>(label.minFontSize), upp) : basePx;
  if (full.fits() || minPx >= basePx) return full;
  // The largest size that fits, else the smallest allowed.
  int lo = minPx, hi = basePx - 1;
  while (lo < hi) {
    // Rounding up lets `lo = mid` move on: with lo 10 and hi 11, rounding down would give 10 again
    // without end.
    int mid = (lo + hi + 1) / 2;
    if (layAt(label, runs, basePx, mid, w, h, upp, m).fits())
      lo = mid;
    else
      hi = mid - 1;
  }
  // If lo is still minPx it has not been tried, so this layout may not fit; fits() tells.
  return layAt(label, runs, basePx, lo, w, h, upp, m);
}

}  // namespace eng
