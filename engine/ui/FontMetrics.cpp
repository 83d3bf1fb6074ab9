/*
 * Measures text with FreeType: the width of a string, the height of a line, the band its ink fills
 * and the characters a font lacks. The measuring methods take the lock, get a cached face from
 * face() and walk the text one code point at a time. Sums stay in 26.6 fixed point until the end,
 * so rounding up happens once for a whole string and not for each glyph. Another implementation
 * can be installed in place of this one.
 */
#include "engine/ui/FontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/sys/Log.h"
#include "engine/sys/Utf8.h"

namespace eng {
namespace {
const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// 26.6 fixed point to whole pixels, as SDL_ttf rounds its font metrics.
int ceil64(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

// The fonts read with FreeType, measured the way SDL_ttf measures them: hinted advances, the line's picture
// as high as ascent to descent, set at the bottom of its line.
class FreeTypeMetrics final : public FontMetrics {
 public:
  ~FreeTypeMetrics() override {
    // The faces go first, since closing the library destroys those still open and would leave
    // these pointers dangling.
    for (auto& [k, f] : faces_)
      if (f) FT_Done_Face(f);
    if (lib_) FT_Done_FreeType(lib_);
  }

  int width(const std::string& utf8, const FontFace& ff) override {
    std::lock_guard lock(mu_);
    FT_Face f = face(ff);
    if (!f || utf8.empty()) return 0;
    FT_Pos pen = 0, right = 0;
    FT_UInt prev = 0;
    for (size_t i = 0; i < utf8.size();) {
      FT_UInt index = FT_Get_Char_Index(f, nextCode(utf8, i));
      if (prev && index && FT_HAS_KERNING(f)) {
        FT_Vector k{};
        if (FT_Get_Kerning(f, prev, index, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
      }
      // A glyph that does not load adds no width and leaves prev alone, so the next kerning pair
      // is formed with the last glyph that did load.
      if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) != 0) continue;
      const FT_Glyph_Metrics& m = f->glyph->metrics;
      right = std::max(right, pen + m.horiBearingX + m.width);
      pen += f->glyph->advance.x;
      prev = index;
    }
    // The last glyph may reach past its advance, as slanted letters do: with pen 630 and right 650
    // the width is 11 pixels, where pen alone would give 10.
    return ceil64(std::max(pen, right));
  }

  int lineHeight(const FontFace& ff) override {
    std::lock_guard lock(mu_);
    FT_Face f = face(ff);
    return f ? ceil64(FT_MulFix(f->height, f->size->metrics.y_scale)) : ff.px;
  }

  Band inkOf(const std::string& utf8, const FontFace& ff) override {
    // lineHeight() takes the same non-recursive mutex, so it must run before the lock below.
    int skip = lineHeight(ff);
    std::lock_guard lock(mu_);
    FT_Face f = face(ff);
    if (!f) return {0, ff.px};
    FT_Fixed s = f->size->metrics.y_scale;
    // The descender is negative, so the difference is the full picture height. With a line of 20,
    // a picture of 18 and an ascent of 14, the baseline lies at 20 - 18 + 14 = 16 from the top.
    int baseline = skip - ceil64(FT_MulFix(f->ascender - f->descender, s)) + ceil64(FT_MulFix(f->ascender, s));
    FT_Pos top = 0, bottom = 0;
    bool any = false;
    for (size_t i = 0; i < utf8.size();) {
      FT_UInt index = FT_Get_Char_Index(f, nextCode(utf8, i));
      if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) != 0) continue;
      const FT_Glyph_Metrics& m = f->glyph->metrics;
      if (m.width == 0 || m.height == 0) continue;  // a blank
      top = any ? std::max(top, m.horiBearingY) : m.horiBearingY;
      // Depth below the baseline is negative for a glyph that floats above it, such as a quotation
      // mark. The first inked glyph therefore sets both ends, as starting from 0 would stretch the
      // band down to the baseline.
      bottom = any ? std::max(bottom, m.height - m.horiBearingY) : m.height - m.horiBearingY;
      any = true;
    }
    if (!any) return {};
    return {baseline - ceil64(top), baseline + ceil64(bottom)};
  }

  std::u32string lacking(const std::string& utf8, const FontFace& ff) override {
    std::lock_guard lock(mu_);
    FT_Face f = face(ff);
    std::u32string out;
    if (!f) return out;  // no font, no letters at all: told once when the face is opened
    for (size_t i = 0; i < utf8.size();) {
      char32_t c = nextCode(utf8, i);
      if (!control(c) && FT_Get_Char_Index(f, c) == 0 && out.find(c) == std::u32string::npos) out += c;
    }
    return out;
  }

 private:
  FT_Face face(const FontFace& ff) {
    auto key = std::make_tuple(std::max(1, ff.px), ff.bold, ff.italic, ff.display);
    // A failed open is cached as null too, so the files are not tried again for that key.
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    if (!lib_ && FT_Init_FreeType(&lib_) != 0) lib_ = nullptr;
    FT_Face f = nullptr;
    auto open = [&](const std::string& file) {
      // The first file that opens wins, and the later calls do nothing: a missing display face
      // falls back to bold, then to the regular cut.
      if (f || !lib_ || !std::filesystem::exists(file)) return;
      if (FT_New_Face(lib_, file.c_str(), 0, &f) != 0) f = nullptr;
    };
    if (ff.display) open(displayFile());
    open(fileOf(ff.bold || ff.display, ff.italic));
    open(fileOf(false, false));
    if (f) {
      // With both resolutions 0 FreeType assumes 72 dpi, where one point is one pixel.
      FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::get<0>(key)) * 64, 0, 0);
    } else if (!warned_) {
      warned_ = true;
      Log::write("font unavailable for measuring: " + fileOf(false, false));
    }
    faces_[key] = f;
    return f;
  }

  // Guards the cache and also the faces themselves, since loading a glyph overwrites the face's
  // single glyph slot.
  std::mutex mu_;
  FT_Library lib_ = nullptr;
  std::map<std::tuple<int, bool, bool, bool>, FT_Face> faces_;
  bool warned_ = false;
};

FontMetrics* gInstalled = nullptr;
}  // namespace

FontMetrics& FontMetrics::current() {
  if (gInstalled) return *gInstalled;
  static FreeTypeMetrics freeType;
  return freeType;
}

// Only the pointer is kept, so the object must outlive its use here; null brings the FreeType
// metrics back.
void FontMetrics::install(FontMetrics* metrics) { gInstalled = metrics; }

// A character is listed once if at least one of the faces lacks it, even when the others have it.
std::u32string FontMetrics::lackingInSomeFace(const std::string& utf8) {
  // The cuts a label's runs are drawn in, and the display face of titles (its runs never change face).
  static constexpr FontFace kFaces[] = {
      {24, false, false, false}, {24, true, false, false}, {24, false, true, false},
      {24, true, true, false},   {24, false, false, true},
  };
  std::u32string out;
  for (const FontFace& f : kFaces)
    for (char32_t c : current().lacking(utf8, f))
      if (out.find(c) == std::u32string::npos) out += c;
  return out;
}

std::string FontMetrics::fileOf(bool bold, bool italic) {
  const char* file = bold && italic ? "DejaVuSans-BoldOblique.ttf"
                     : bold         ? "DejaVuSans-Bold.ttf"
                     : italic       ? "DejaVuSans-Oblique.ttf"
                                    : "DejaVuSans.ttf";
  return std::string(kFontDir) + file;
}

const char* FontMetrics::displayFile() { return "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf"; }

}  // namespace eng
