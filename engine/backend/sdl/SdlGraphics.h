#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

#include "engine/sys/Vec.h"
#include "engine/ui/FontMetrics.h"

namespace eng {

// What drawing needs besides the renderer: sprite textures by path and rendered texts, both cached; and the
// fonts' measures, by which labels are laid out.
class SdlGraphics : public FontMetrics {
 public:
  explicit SdlGraphics(SDL_Renderer* r);
  ~SdlGraphics() override;
  SdlGraphics(const SdlGraphics&) = delete;
  SdlGraphics& operator=(const SdlGraphics&) = delete;

  SDL_Renderer* renderer() const { return r_; }
  // The texture of a sprite path ("Sprites/lane" -> assets or generated PNG); null when there is none.
  SDL_Texture* sprite(const std::string& path);
  // The texture of a particle shape: a built-in one (ParticleShapes) made once, in white with its coverage
  // as alpha, else the sprite of that path.
  SDL_Texture* particleShape(const std::string& shape);

  struct TextImage {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  // A text drawn in white (tint it with SDL_SetTextureColorMod) at a pixel size, wrapped at wrapPx
  // (0: one line). Empty texture for an empty text or when no font could be opened.
  // `display`: the display face of titles (Bebas Neue) instead of DejaVu Sans.
  TextImage text(const std::string& utf8, int pixelSize, bool bold, bool italic, int wrapPx, int align,
                 bool display = false);
  // Line height of the font at a pixel size.
  int lineHeight(int pixelSize, bool bold, bool display = false);
  // Width in pixels of a text on one line.
  int textWidth(const std::string& utf8, int pixelSize, bool bold, bool italic, bool display = false);
  int width(const std::string& utf8, const FontFace& f) override {
    return textWidth(utf8, f.px, f.bold, f.italic, f.display);
  }
  int lineHeight(const FontFace& f) override { return lineHeight(f.px, f.bold, f.display); }
  Band inkOf(const std::string& utf8, const FontFace& f) override;
  // Drops cached texts not used since the last call (call once per frame).
  void endFrame();

 private:
  TTF_Font* font(int pixelSize, bool bold, bool italic, bool display = false);
  SDL_Renderer* r_;
  std::map<std::string, SDL_Texture*> sprites_;
  std::map<std::tuple<int, bool, bool, bool>, TTF_Font*> fonts_;
  struct CachedText {
    TextImage image;
    bool used = true;
  };
  std::map<std::tuple<std::string, int, bool, bool, int, int, bool>, CachedText> texts_;
};

inline SDL_Color toSdl(Color c, float alpha = 1) {
  auto b = [](float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a * alpha)};
}

}  // namespace eng
