#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace eng {

struct TextureHull;

// A texture as drawing knows it: its id is never given to another texture, so two frames that name the same
// id drew the same picture; `opaque` when every texel is fully opaque.
struct DrawTexture {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  uint64_t id = 0;
  bool opaque = false;
  // The part of it that is not wholly transparent, in texture coordinates, a texel to spare on each side (so
  // that filtering outside it meets only transparent texels): a quad cut to it draws the same.
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // Finer still, where known: the triangles that hold every texel that can show (owned by the graphics).
  const TextureHull* hull = nullptr;
  explicit operator bool() const { return texture != nullptr; }
};

// One frame's drawing, recorded before any of it is drawn, each operation with the pixels it can touch and a
// key of everything that decides them. Two frames compare by their keys: where they agree the pixels agree.
class DrawList {
 public:
  struct Op {
    enum Kind : uint8_t { Clear, Fill, Copy, Geometry };
    Kind kind = Clear;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    bool covers = false;  // every pixel of `cover` ends up its own colour, whatever lay below
    SDL_Texture* texture = nullptr;
    SDL_Color color{0, 0, 0, 0};  // clear or fill colour; a copy's colour and alpha modulation
    SDL_Rect src{0, 0, 0, 0};     // a copy's texels
    SDL_FRect dst{0, 0, 0, 0};    // a copy's or a fill's pixels
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // geometry
    SDL_Rect bounds{0, 0, 0, 0};  // the pixels it may touch, inside the target
    SDL_Rect cover{0, 0, 0, 0};   // pixels it paints over entirely (when `covers`)
    uint64_t key = 0;
  };

  void begin(int w, int h);
  int width() const { return w_; }
  int height() const { return h_; }

  void clear(SDL_Color c);
  void fill(const SDL_FRect& dst, SDL_Color c, SDL_BlendMode mode);
  // A texture's texels `src` onto `dst`, tinted and faded by `mod`.
  void copy(const DrawTexture& tex, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod, SDL_BlendMode mode,
            SDL_RendererFlip flip = SDL_FLIP_NONE);
  // Triangles, untextured when `tex` is empty: three indices each, `indexBase` naming `v[0]`.
  void geometry(const DrawTexture& tex, SDL_BlendMode mode, const SDL_Vertex* v, int vertexCount, const int* indices,
                int indexCount, int indexBase = 0);

  const std::vector<Op>& ops() const { return ops_; }
  const std::vector<SDL_Vertex>& vertices() const { return verts_; }
  const std::vector<int>& indices() const { return indices_; }

 private:
  bool place(Op& op, float x0, float y0, float x1, float y1);
  int w_ = 0, h_ = 0;
  std::vector<Op> ops_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
};

// When two triangles (six indices into `v`, less `indexBase`) draw an axis-aligned rectangle with a texture
// laid straight on it: its pixels, and the corners' texture coordinates (u0, v0 at its top left).
struct RectQuad {
  SDL_FRect dst{0, 0, 0, 0};
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  SDL_Color color{0, 0, 0, 0};
};
bool asRectQuad(const SDL_Vertex* v, const int* idx, int indexBase, RectQuad& out);

// Where two recorded frames of one target differ: the operations of either that the other lacks, matched in
// order, give their pixels. Empty when the frames draw the same. `whole` when they are not comparable (another
// size) or differ nearly everywhere.
struct Damage {
  std::vector<SDL_Rect> rects;
  bool whole = false;
  bool empty() const { return !whole && rects.empty(); }
  long area() const;
};
Damage damageBetween(const DrawList& before, const DrawList& now);

// The first `count` operations of a frame drawn once into a texture of the target's size.
struct DrawnBase {
  SDL_Texture* texture = nullptr;
  size_t count = 0;
};

// Draws the recorded frame onto the renderer's target: whole, or only inside the damage (each rectangle
// from the last operation that paints over all of it; over a copy of `base` where that operation is one of
// the base's). Returns the pixels the operations covered.
long drawList(SDL_Renderer* r, const DrawList& list, const Damage* only = nullptr, const DrawnBase* base = nullptr);

// Draws recorded frames onto one target. A frame equal to the one shown is not drawn again; one that differs
// is drawn again only where it differs while the target still holds the frame before, else whole.
class FrameDrawer {
 public:
  explicit FrameDrawer(SDL_Renderer* r) : r_(r) {}
  ~FrameDrawer();
  FrameDrawer(const FrameDrawer&) = delete;
  FrameDrawer& operator=(const FrameDrawer&) = delete;
  // Whether the target keeps its pixels once presented (a window whose back buffer survives the swap, a
  // software surface); without, every frame that changed is drawn whole.
  void setKeepsPixels(bool keeps) { keeps_ = keeps; }
  // Draws `frame` and takes it over (the caller records the next frame into what it gets back); false
  // when the target already shows it and nothing was drawn.
  bool draw(DrawList& frame);
  // The frame was presented.
  void presented();
  // Before reading the target back: makes it hold the last frame whole.
  void makeWhole();
  // The target's pixels are not the frame last drawn any more (a window exposed or resized).
  void forget();
  const DrawList& last() const { return last_; }
  // What the last drawn frame cost: the pixels its operations covered, and the damage it was drawn in.
  long lastPixels() const { return pixels_; }
  const Damage& lastDamage() const { return damage_; }
  // How many of the frame's first operations the last frame took from the base drawn once (0: none).
  size_t lastBase() const { return usedBase_; }

 private:
  bool baseFits(const DrawList& frame) const;
  void followBase(const DrawList& frame, size_t samePrefix);
  SDL_Renderer* r_;
  bool keeps_ = true;
  bool onScreen_ = false;  // the target shows `last_`
  bool holds_ = false;     // the target's pixels are `last_` whole
  DrawList last_;
  Damage damage_;
  long pixels_ = 0;
  // What does not change, drawn once: the longest start that stayed the same over a stretch of frames.
  DrawnBase base_;
  int baseW_ = 0, baseH_ = 0;
  std::vector<uint64_t> baseKeys_;
  size_t usedBase_ = 0;
  size_t steadyPrefix_ = 0;
  int steadyFrames_ = 0;
};

// Whether the renderer's window keeps the pixels of its back buffer through a present: draws two frames of
// colours nobody sees (almost black) and reads them back.
bool keepsPixelsThroughPresent(SDL_Renderer* r);

}  // namespace eng
