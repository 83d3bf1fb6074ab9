#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/sys/Vec.h"

struct _TTF_Font;

namespace eng {

// One plain picture: a rounded panel in a colour with a border, and lines of centred bold text.
struct IconPicture {
  int width = 256;
  int height = 256;
  Color background{0.1f, 0.1f, 0.12f, 1};  // outside the rounded corners
  Color fill{0.3f, 0.3f, 0.3f, 1};
  Color border{1, 1, 1, 1};
  int borderPx = 6;
  int radiusPx = 28;
  Color textColor{1, 1, 1, 1};
  struct Line {
    std::string text;
    int px = 32;  // wanted size; shrunk until the line fits the panel
  };
  std::vector<Line> lines;
};

// Paints pictures on a software surface (no window, no video driver) with DejaVu Sans Bold and saves
// them as PNG. For the tools that make the game's sprites at build time.
class SdlIconPainter {
 public:
  SdlIconPainter();
  ~SdlIconPainter();
  SdlIconPainter(const SdlIconPainter&) = delete;
  SdlIconPainter& operator=(const SdlIconPainter&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // Writes the picture to path (folders made); false with error() set when it could not.
  bool paint(const IconPicture& picture, const std::string& path);

 private:
  _TTF_Font* font(int px);
  std::map<int, _TTF_Font*> fonts_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace eng
