#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/backend/sdl/SdlDrawList.h"
#include "engine/backend/sdl/SdlTextureHull.h"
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
  // SDL's software renderer (the fallback where no GPU driver exists), which needs its geometry fitted.
  bool software() const { return software_; }
  // The texture of a sprite path ("Sprites/lane" -> assets or generated PNG); empty when there is none.
  DrawTexture sprite(const std::string& path);
  // The texture of a particle shape: a built-in one (ParticleShapes) made once, in white with its coverage
  // as alpha and with its hull, else the sprite of that path.
  DrawTexture particleShape(const std::string& shape);

  // A text drawn in white (tinted when drawn) at a pixel size, wrapped at wrapPx (0: one line). Empty for an
  // empty text or when no font could be opened.
  // `display`: the display face of titles (Bebas Neue) instead of DejaVu Sans.
  DrawTexture text(const std::string& utf8, int pixelSize, bool bold, bool italic, int wrapPx, int align,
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
  std::u32string lacking(const std::string& utf8, const FontFace& f) override;
  // Records a copy of a texture's texels `src` onto `dst`. On the software renderer a copy that stretches or
  // flips is recorded from the texels made to its size once (kept while drawn every frame): drawing is then a
  // plain copy, quick, and the same wherever a clip cuts it.
  void copy(DrawList& list, const DrawTexture& tex, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod,
            SDL_BlendMode mode, SDL_RendererFlip flip = SDL_FLIP_NONE);
  // Drops cached texts, widths and stretched copies not used since the last call, and sprites and fonts not used
  // for a while (call once per frame).
  void endFrame();

 private:
  TTF_Font* font(int pixelSize, bool bold, bool italic, bool display = false);
  DrawTexture adopt(SDL_Texture* t, bool opaque);
  DrawTexture stretched(const DrawTexture& tex, const SDL_Rect& src, int w, int h, SDL_RendererFlip flip);
  SDL_Renderer* r_;
  bool software_ = false;
  uint64_t nextId_ = 1;
  // A sprite's texture stays while it is drawn and some frames after, so a screen shown again soon finds it;
  // one long out of sight gives its memory back (a missing sprite is remembered, as it holds nothing).
  static constexpr int kSpriteIdleFrames = 180;
  struct CachedSprite {
    DrawTexture image;
    int idle = 0;                             // frames since it was last asked for
    std::shared_ptr<const TextureHull> hull;  // what image.hull points to
  };
  std::map<std::string, CachedSprite> sprites_;
  // A font at a size no label asked for in a while closes: fitting a label tries many sizes, and each open face
  // holds its tables and glyphs (some hundred kilobytes). One that failed to open is remembered.
  static constexpr int kFontIdleFrames = 180;
  struct CachedFont {
    TTF_Font* font = nullptr;
    int idle = 0;
  };
  std::map<std::tuple<int, bool, bool, bool>, CachedFont> fonts_;
  struct CachedText {
    DrawTexture image;
    bool used = true;
  };
  using TextKey = std::tuple<std::string, int, bool, bool, int, int, bool>;
  std::map<TextKey, CachedText> texts_;
  struct CachedWidth {
    int w = 0;
    bool used = true;
  };
  std::map<std::tuple<std::string, int, bool, bool, bool>, CachedWidth> widths_;
  std::map<std::tuple<uint64_t, int, int, int, int, int, int, int>, CachedText> stretched_;
};

inline SDL_Color toSdl(Color c, float alpha = 1) {
  auto b = [](float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a * alpha)};
}

}  // namespace eng
