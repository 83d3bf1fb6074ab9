/*
 * Records a frame as keyed draw operations, finds the rectangles where it differs from the frame
 * before, and replays just the operations that touch them. DrawList gives each operation a key
 * over what it draws, the bounds it may touch and the cover it surely hides; damageBetween
 * compares two lists by key and bounds, and drawList uses the cover to skip whatever lies hidden.
 * FrameDrawer ties these together over time: it holds the last list, a texture with the steady
 * first operations drawn once, and flags for what the target and the screen still show. For each
 * frame draw() comes first and presented() follows once the result is on screen.
 */
#include "engine/backend/sdl/SdlDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace {
// A key of a run of bytes, eight at a time.
struct Key {
  // Not zero: from zero, words of zero would leave the key at zero and runs of different lengths
  // would share it.
  uint64_t h = 0x9E3779B97F4A7C15ull;
  void add(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      mix(w);
    }
    if (n) {
      // The leftover bytes are padded with zeros and their count goes into the top byte, so four
      // zero bytes and two zero bytes give different words.
      uint64_t w = 0;
      std::memcpy(&w, p, n);
      mix(w ^ (static_cast<uint64_t>(n) << 56));
    }
  }
  template <class T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
  // Each of the three steps can be undone (the multiplier is odd), so two runs with the same
  // number of words that differ in one word never end in the same key. The order of the words
  // counts.
  void mix(uint64_t w) {
    h ^= w;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
};

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that lie apart give a size of zero, never a negative one, so areas can be summed
  // without a check.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
// Edges that merely touch do not overlap: a rectangle ending at x = 10 and one starting at x = 10
// share no pixel.
bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
// Equal rectangles count as contained; a clear's cover has to match the whole target this way.
bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}
long areaOf(const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; }

// The pixels a rectangle paints whole whichever way a renderer rounds its edges: two pixels in from each edge.
SDL_Rect inner(float x0, float y0, float x1, float y1) {
  // From x = 10.3 to 50.7 this gives 13 to 48. Too small a cover costs some drawing, too large a
  // one would leave old pixels showing. Anything too narrow ends with a width of zero and covers
  // nothing.
  int ix0 = static_cast<int>(std::ceil(x0)) + 2, iy0 = static_cast<int>(std::ceil(y0)) + 2;
  int ix1 = static_cast<int>(std::floor(x1)) - 2, iy1 = static_cast<int>(std::floor(y1)) - 2;
  return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}
// Whether the painted pixels hide what lay under them. Blending does so only at full alpha with
// opaque texels; modes other than these two may let the pixels beneath show through, so they never
// count.
bool paintsOver(SDL_BlendMode mode, Uint8 alpha, bool opaqueTexels) {
  return opaqueTexels && (mode == SDL_BLENDMODE_NONE || (mode == SDL_BLENDMODE_BLEND && alpha == 255));
}

constexpr float kCornerTol = 1e-3f;
// The corner of the rectangle (x0, y0)-(x1, y1) a point stands on, numbered round it (0 and 2, 1 and 3 are
// opposite), or -1.
int cornerOf(const SDL_FPoint& p, float x0, float y0, float x1, float y1) {
  bool left = std::fabs(p.x - x0) < kCornerTol, right = std::fabs(p.x - x1) < kCornerTol;
  bool top = std::fabs(p.y - y0) < kCornerTol, bottom = std::fabs(p.y - y1) < kCornerTol;
  if (!(left || right) || !(top || bottom)) return -1;
  return top ? (left ? 0 : 1) : (left ? 3 : 2);
}

// Whether two triangles of the rectangle's corners tile it: they share a diagonal.
bool tilesRectangle(const SDL_Vertex* v, const int* idx, float x0, float y0, float x1, float y1) {
  // Each triangle becomes a set of corner bits. Indices 0 1 2, 2 3 0 give a = 0111 and b = 1101,
  // which share 0101 = 5, the diagonal 0-2; the diagonal 1-3 gives 10.
  unsigned a = 0, b = 0;
  for (int i = 0; i < 6; ++i) {
    int c = cornerOf(v[idx[i]].position, x0, y0, x1, y1);
    if (c < 0) return false;
    (i < 3 ? a : b) |= 1u << c;
  }
  unsigned shared = a & b;
  // Three bits in each set refuse a triangle that names a corner twice; together they must reach
  // all four corners.
  return __builtin_popcount(a) == 3 && __builtin_popcount(b) == 3 && (a | b) == 15u && (shared == 5u || shared == 10u);
}
}  // namespace

// Reads six indices as one upright textured rectangle with a single colour. The caller vouches
// that the indices, less indexBase, lie within v, as no vertex count is passed. `out` is written
// only on success.
bool asRectQuad(const SDL_Vertex* v, const int* idx, int indexBase, RectQuad& out) {
  int at[6];
  for (int i = 0; i < 6; ++i) at[i] = idx[i] - indexBase;
  float x0 = v[at[0]].position.x, x1 = x0, y0 = v[at[0]].position.y, y1 = y0;
  for (int i : at) {
    x0 = std::min(x0, v[i].position.x);
    x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y);
    y1 = std::max(y1, v[i].position.y);
  }
  // Written as !(… > 0) so that NaN is refused too. The tiling test must come before the corner
  // lookup below: it rules out -1 as an index and makes sure all four corners get filled.
  if (!(x1 - x0 > 0) || !(y1 - y0 > 0) || !tilesRectangle(v, at, x0, y0, x1, y1)) return false;
  const SDL_Vertex* corner[4] = {};
  for (int i : at) corner[cornerOf(v[i].position, x0, y0, x1, y1)] = &v[i];
  constexpr float kUvTol = 1e-4f;
  auto same = [&](float a, float b) { return std::fabs(a - b) < kUvTol; };
  const SDL_FPoint &tl = corner[0]->tex_coord, &tr = corner[1]->tex_coord, &br = corner[2]->tex_coord,
                   &bl = corner[3]->tex_coord;
  // Each side must keep one texture coordinate constant, so a picture turned by 90 degrees is
  // refused. A mirrored one passes, with u0 greater than u1 or v0 greater than v1.
  if (!same(tl.y, tr.y) || !same(bl.y, br.y) || !same(tl.x, bl.x) || !same(tr.x, br.x)) return false;
  for (const SDL_Vertex* c : corner)
    if (std::memcmp(&c->color, &corner[0]->color, sizeof(SDL_Color)) != 0) return false;
  out.dst = {x0, y0, x1 - x0, y1 - y0};
  out.u0 = tl.x;
  out.v0 = tl.y;
  out.u1 = br.x;
  out.v1 = br.y;
  out.color = corner[0]->color;
  return true;
}

// All three are emptied together because geometry operations point into the vertices and indices
// by offset. The vectors keep their memory for the next frame.
void DrawList::begin(int w, int h) {
  w_ = w;
  h_ = h;
  ops_.clear();
  verts_.clear();
  indices_.clear();
}

// Sets the pixels an operation may touch, and returns false when none are on the target; the
// callers then drop the operation. It must err on the large side, since damage and clipping rely
// on it.
bool DrawList::place(Op& op, float x0, float y0, float x1, float y1) {
  if (!(x0 <= x1) || !(y0 <= y1)) return false;  // also refuses NaN
  // Converting a float beyond int's range is undefined, so far-off and infinite edges are pulled
  // in first.
  const float lim = 1e7f;
  x0 = std::clamp(x0, -lim, lim);
  y0 = std::clamp(y0, -lim, lim);
  x1 = std::clamp(x1, -lim, lim);
  y1 = std::clamp(y1, -lim, lim);
  // One pixel of slack on each side for the renderer's rounding: 10.2 to 20.5 becomes 9 to 22.
  SDL_Rect b{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1, 0, 0};
  b.w = static_cast<int>(std::ceil(x1)) + 1 - b.x;
  b.h = static_cast<int>(std::ceil(y1)) + 1 - b.y;
  op.bounds = intersect(b, {0, 0, w_, h_});
  return op.bounds.w > 0 && op.bounds.h > 0;
}

void DrawList::clear(SDL_Color c) {
  Op op;
  op.kind = Op::Clear;
  op.color = c;
  // A clear replaces every pixel whatever its alpha, so its cover needs no margin.
  op.bounds = op.cover = {0, 0, w_, h_};
  op.covers = true;
  // Equal keys are taken as equal drawing, so whatever changes the pixels must go into the key; a
  // field left out would leave old pixels on screen.
  Key k;
  k.add(op.kind);
  k.add(c);
  op.key = k.h;
  ops_.push_back(op);
}

void DrawList::fill(const SDL_FRect& dst, SDL_Color c, SDL_BlendMode mode) {
  Op op;
  op.kind = Op::Fill;
  op.blend = mode;
  op.color = c;
  op.dst = dst;
  // Empty sizes are refused here because place() lets a zero width or height through.
  if (dst.w <= 0 || dst.h <= 0 || !place(op, dst.x, dst.y, dst.x + dst.w, dst.y + dst.h)) return;
  if (paintsOver(mode, c.a, true)) {
    op.cover = intersect(inner(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h), op.bounds);
    op.covers = op.cover.w > 0 && op.cover.h > 0;
  }
  Key k;
  k.add(op.kind);
  k.add(mode);
  k.add(c);
  k.add(dst);
  op.key = k.h;
  ops_.push_back(op);
}

void DrawList::copy(const DrawTexture& tex, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod,
                    SDL_BlendMode mode, SDL_RendererFlip flip) {
  if (!tex || src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
  Op op;
  op.kind = Op::Copy;
  op.blend = mode;
  op.flip = flip;
  // The pointer is only borrowed: the texture must live as long as this list may be drawn, which
  // for FrameDrawer's last frame includes a later makeWhole().
  op.texture = tex.texture;
  op.color = mod;
  op.src = src;
  op.dst = dst;
  if (!place(op, dst.x, dst.y, dst.x + dst.w, dst.y + dst.h)) return;
  if (paintsOver(mode, mod.a, tex.opaque)) {
    op.cover = intersect(inner(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h), op.bounds);
    op.covers = op.cover.w > 0 && op.cover.h > 0;
  }
  Key k;
  k.add(op.kind);
  k.add(mode);
  k.add(flip);
  // The id rather than the pointer, since a new texture can be given the address of a destroyed
  // one.
  k.add(tex.id);
  k.add(mod);
  k.add(src);
  k.add(dst);
  op.key = k.h;
  ops_.push_back(op);
}

void DrawList::geometry(const DrawTexture& tex, SDL_BlendMode mode, const SDL_Vertex* v, int vertexCount,
                        const int* idx, int indexCount, int indexBase) {
  if (vertexCount < 3 || indexCount < 3) return;
  Op op;
  op.kind = Op::Geometry;
  op.blend = mode;
  op.texture = tex.texture;
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  bool opaqueColour = true;
  Key k;
  k.add(op.kind);
  k.add(mode);
  k.add(tex.id);
  // Follows the indices, so the key holds the vertices in drawing order and does not depend on
  // indexBase: with a base of 100, index 103 reads v[3]. An index out of range drops the whole
  // operation before anything is stored.
  for (int i = 0; i < indexCount; ++i) {
    int at = idx[i] - indexBase;
    if (at < 0 || at >= vertexCount) return;
    const SDL_Vertex& p = v[at];
    x0 = std::min(x0, p.position.x);
    x1 = std::max(x1, p.position.x);
    y0 = std::min(y0, p.position.y);
    y1 = std::max(y1, p.position.y);
    opaqueColour = opaqueColour && p.color.a == 255;
    k.add(&p, sizeof(SDL_Vertex));
  }
  if (!place(op, x0, y0, x1, y1)) return;
  op.key = k.h;
  int first[6];
  for (int i = 0; i < 6 && i < indexCount; ++i) first[i] = idx[i] - indexBase;
  // `first` is filled completely only with six indices, so the count is tested first. Untextured
  // geometry counts as having opaque texels, and one vertex below full alpha is enough to lose the
  // cover under blending.
  if (indexCount == 6 && paintsOver(mode, opaqueColour ? 255 : 0, !tex || tex.opaque) &&
      tilesRectangle(v, first, x0, y0, x1, y1)) {
    op.cover = intersect(inner(x0, y0, x1, y1), op.bounds);
    op.covers = op.cover.w > 0 && op.cover.h > 0;
  }
  // Offsets rather than pointers, because the vectors may move as they grow. The indices are
  // stored from zero, relative to firstVertex.
  op.firstVertex = static_cast<uint32_t>(verts_.size());
  op.vertexCount = static_cast<uint32_t>(vertexCount);
  op.firstIndex = static_cast<uint32_t>(indices_.size());
  op.indexCount = static_cast<uint32_t>(indexCount);
  verts_.insert(verts_.end(), v, v + vertexCount);
  for (int i = 0; i < indexCount; ++i) indices_.push_back(idx[i] - indexBase);
  ops_.push_back(op);
}

// Rectangles that overlap are counted twice, and whole damage gives 0 because its list is empty.
long Damage::area() const {
  long a = 0;
  for (const SDL_Rect& r : rects) a += areaOf(r);
  return a;
}

Damage damageBetween(const DrawList& before, const DrawList& now) {
  Damage d;
  const auto& a = before.ops();
  const auto& b = now.ops();
  if (before.width() != now.width() || before.height() != now.height() || a.empty()) {
    d.whole = true;
    return d;
  }
  // Operations matched in order: the common start and end, then in between each operation of the new frame
  // against the next few of the old one. Whatever is left unmatched on either side is damage: where no
  // unmatched operation lies, the same operations draw in the same order.
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head].key == b[head].key) ++head;
  size_t tail = 0;
  // Stops short of the common start so that no operation is matched twice: going from A A to A A
  // A, the start takes two and one A is left as new.
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail].key == b[b.size() - 1 - tail].key)
    ++tail;
  std::vector<SDL_Rect> changed;
  const size_t aEnd = a.size() - tail, bEnd = b.size() - tail;
  // Keys found on the other side at all: an operation whose key is not there is damage whatever the matching.
  std::vector<uint64_t> oldKeys, newKeys;
  for (size_t t = head; t < aEnd; ++t) oldKeys.push_back(a[t].key);
  for (size_t t = head; t < bEnd; ++t) newKeys.push_back(b[t].key);
  std::sort(oldKeys.begin(), oldKeys.end());
  std::sort(newKeys.begin(), newKeys.end());
  auto inOld = [&](uint64_t k) { return std::binary_search(oldKeys.begin(), oldKeys.end(), k); };
  auto inNew = [&](uint64_t k) { return std::binary_search(newKeys.begin(), newKeys.end(), k); };
  // Limits the search for each operation; a match further away is treated as a change, which costs
  // drawing but not correctness.
  constexpr size_t kLookAhead = 48;
  // Moves only forward, so matched operations keep the same order in both frames.
  size_t i = head;
  for (size_t j = head; j < bEnd; ++j) {
    if (!inOld(b[j].key)) {
      changed.push_back(b[j].bounds);
      continue;
    }
    // Old operations that are gone for good are passed first, so they don't use up the look-ahead.
    for (; i < aEnd && !inNew(a[i].key); ++i) changed.push_back(a[i].bounds);
    size_t found = aEnd;
    // Say L covers 10000 pixels and X 100. From X L to L X, matching L gives up 100, so it is
    // matched and only X is damage. From L X to X L, matching X would give up 10000, so X is taken
    // as new and L still finds its match.
    long skipped = 0;  // what matching it gives up: old operations in between that could still match
    for (size_t t = i; t < aEnd && t < i + kLookAhead; ++t) {
      if (a[t].key == b[j].key) {
        found = t;
        break;
      }
      if (inNew(a[t].key)) skipped += areaOf(a[t].bounds);
    }
    // Cheaper to take it as new when those cover more than it does (an operation moved under a large one).
    if (found == aEnd || skipped > areaOf(b[j].bounds)) {
      // i stays where it is, leaving the old operations free to match later ones.
      changed.push_back(b[j].bounds);
      continue;
    }
    for (; i < found; ++i) changed.push_back(a[i].bounds);
    ++i;
  }
  for (; i < aEnd; ++i) changed.push_back(a[i].bounds);

  // Few rectangles: two become one where their union wastes little (a note's old and new place), and while
  // too many remain the two whose union wastes least are joined.
  constexpr size_t kMaxRects = 24;
  auto cheapUnion = [](const SDL_Rect& x, const SDL_Rect& y) {
    // The union may be at most a quarter larger than the two areas together. Two 10 x 10 squares
    // with a gap of 2 join (880 <= 1000); with a gap of 10 they stay apart (1200 > 1000).
    return areaOf(unite(x, y)) * 4 <= (areaOf(x) + areaOf(y)) * 5;
  };
  for (const SDL_Rect& c : changed) {
    SDL_Rect r = c;
    // A grown rectangle may now join one it passed before, so the search starts over after each
    // union. It ends because each union takes one rectangle out of the list.
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t k = 0; k < d.rects.size(); ++k) {
        if (cheapUnion(d.rects[k], r)) {
          r = unite(r, d.rects[k]);
          d.rects.erase(d.rects.begin() + static_cast<long>(k));
          merged = true;
          break;
        }
      }
    }
    d.rects.push_back(r);
  }
  while (d.rects.size() > kMaxRects) {
    size_t bi = 0, bj = 1;
    long best = -1;
    for (size_t x = 0; x < d.rects.size(); ++x)
      for (size_t y = x + 1; y < d.rects.size(); ++y) {
        long waste = areaOf(unite(d.rects[x], d.rects[y])) - areaOf(d.rects[x]) - areaOf(d.rects[y]);
        if (best < 0 || waste < best) best = waste, bi = x, bj = y;
      }
    d.rects[bi] = unite(d.rects[bi], d.rects[bj]);
    // bj is greater than bi, so erasing it does not shift the rectangle just widened.
    d.rects.erase(d.rects.begin() + static_cast<long>(bj));
  }
  // Above six tenths of the target, one full pass replaces the many clipped ones.
  if (d.area() * 10 > static_cast<long>(now.width()) * now.height() * 6) {
    d.rects.clear();
    d.whole = true;
  }
  return d;
}

namespace {
void drawOp(SDL_Renderer* r, const DrawList& list, const DrawList::Op& op, const SDL_Rect* clip) {
  switch (op.kind) {
    case DrawList::Op::Clear:
      SDL_SetRenderDrawColor(r, op.color.r, op.color.g, op.color.b, op.color.a);
      if (clip) {
        // A clear ignores the clip: inside it, a fill that replaces what is there does the same.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(r, clip);
      } else {
        SDL_RenderClear(r);
      }
      break;
    case DrawList::Op::Fill:
      SDL_SetRenderDrawBlendMode(r, op.blend);
      SDL_SetRenderDrawColor(r, op.color.r, op.color.g, op.color.b, op.color.a);
      SDL_RenderFillRectF(r, &op.dst);
      break;
    case DrawList::Op::Copy:
      // Blend mode and mods belong to the texture and stay from one use to the next, so each copy
      // sets them all.
      SDL_SetTextureBlendMode(op.texture, op.blend);
      SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
      SDL_SetTextureAlphaMod(op.texture, op.color.a);
      if (op.flip != SDL_FLIP_NONE)
        SDL_RenderCopyExF(r, op.texture, &op.src, &op.dst, 0, nullptr, op.flip);
      else
        SDL_RenderCopyF(r, op.texture, &op.src, &op.dst);
      break;
    case DrawList::Op::Geometry:
      // Geometry without a texture takes its blend mode from the renderer, with one from the
      // texture, so both are set.
      SDL_SetRenderDrawBlendMode(r, op.blend);
      if (op.texture) {
        SDL_SetTextureBlendMode(op.texture, op.blend);
        // The tint is in the vertices; mods left by an earlier copy of this texture go back to
        // neutral.
        SDL_SetTextureColorMod(op.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(op.texture, 255);
      }
      SDL_RenderGeometry(r, op.texture, list.vertices().data() + op.firstVertex, static_cast<int>(op.vertexCount),
                         list.indices().data() + op.firstIndex, static_cast<int>(op.indexCount));
      break;
  }
}

// The last operation from which drawing `area` must start: the last that paints over all of it.
size_t startFor(const std::vector<DrawList::Op>& ops, const SDL_Rect& area) {
  // With a clear, an opaque backdrop and a label, an area well inside the backdrop starts at 1 and
  // skips the clear. An area reaching the backdrop's outermost pixels lies outside its cover and
  // starts at 0.
  for (size_t i = ops.size(); i-- > 0;)
    if (ops[i].covers && contains(ops[i].cover, area)) return i;
  return 0;
}
}  // namespace

// Draws the list, or just the damaged parts of it, and returns a measure of the work: the bounds'
// pixels summed over the operations drawn, with overdraw counted again.
long drawList(SDL_Renderer* r, const DrawList& list, const Damage* only, const DrawnBase* base) {
  const auto& ops = list.ops();
  long pixels = 0;
  SDL_Rect all{0, 0, list.width(), list.height()};
  auto drawArea = [&](const SDL_Rect& area, const SDL_Rect* clip) {
    size_t i = startFor(ops, area);
    // The base stands for the first base->count operations. It helps only when drawing would start
    // among them; a later start means something paints over all of it here.
    if (base && base->texture && i < base->count) {
      SDL_FRect to{static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
                   static_cast<float>(area.h)};
      SDL_RenderCopyF(r, base->texture, &area, &to);
      pixels += areaOf(area);
      i = base->count;
    }
    for (; i < ops.size(); ++i) {
      if (clip && !overlaps(ops[i].bounds, area)) continue;
      drawOp(r, list, ops[i], clip);
      pixels += areaOf(clip ? intersect(ops[i].bounds, area) : ops[i].bounds);
    }
  };
  if (!only || only->whole) {
    drawArea(all, nullptr);
  } else {
    for (const SDL_Rect& area : only->rects) {
      // The clip keeps operations that reach past the rectangle from blending a second time onto
      // pixels that are already right.
      SDL_RenderSetClipRect(r, &area);
      drawArea(area, &area);
    }
    SDL_RenderSetClipRect(r, nullptr);
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  return pixels;
}

namespace {
// A base pays when drawing it again would cover this many targets' worth of pixels.
constexpr long kBaseWorthTargets = 2;
// Counts frames that were drawn; unchanged ones return from draw() before they get here.
constexpr int kSteadyFrames = 30;
}  // namespace

// The renderer must still exist, since SDL destroys its textures along with it.
FrameDrawer::~FrameDrawer() {
  if (base_.texture) SDL_DestroyTexture(base_.texture);
}

void FrameDrawer::forget() {
  // With onScreen_ unset the next draw() skips the comparison and draws everything.
  onScreen_ = holds_ = false;
  // After a lost device the base's pixels may be gone too.
  base_.count = 0;
  baseKeys_.clear();
}

// One differing key rules the base out for this frame, but it is kept and may fit a later one.
bool FrameDrawer::baseFits(const DrawList& frame) const {
  if (!base_.texture || base_.count == 0 || frame.width() != baseW_ || frame.height() != baseH_ ||
      frame.ops().size() < base_.count)
    return false;
  for (size_t i = 0; i < base_.count; ++i)
    if (frame.ops()[i].key != baseKeys_[i]) return false;
  return true;
}

// Over a stretch of frames, the shortest start that stayed the same becomes the base, drawn once.
void FrameDrawer::followBase(const DrawList& frame, size_t samePrefix) {
  // The minimum over the stretch: starts of 40, 12 and 40 operations leave 12.
  steadyPrefix_ = steadyFrames_ == 0 ? samePrefix : std::min(steadyPrefix_, samePrefix);
  if (++steadyFrames_ < kSteadyFrames) return;
  steadyFrames_ = 0;
  size_t count = steadyPrefix_;
  if (count == base_.count && baseFits(frame)) return;
  long covered = 0;
  // count cannot pass the end of the list, because this frame's own common start went into the
  // minimum.
  for (size_t i = 0; i < count; ++i) covered += areaOf(frame.ops()[i].bounds);
  // At 1136 x 639 the operations must cover at least 1451808 pixels, which a clear and one full
  // backdrop just reach. Below that, or without render targets, the base is given up.
  if (covered < kBaseWorthTargets * frame.width() * frame.height() || !SDL_RenderTargetSupported(r_)) {
    base_.count = 0;
    baseKeys_.clear();
    return;
  }
  if (!base_.texture || baseW_ != frame.width() || baseH_ != frame.height()) {
    if (base_.texture) SDL_DestroyTexture(base_.texture);
    base_.texture =
        SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, frame.width(), frame.height());
    baseW_ = frame.width();
    baseH_ = frame.height();
    // A count left from before does no harm: baseFits() asks for the texture first.
    if (!base_.texture) return;
    // Copying the base must replace the pixels beneath it, alpha included, as redrawing from the
    // first operation would.
    SDL_SetTextureBlendMode(base_.texture, SDL_BLENDMODE_NONE);
  }
  // The first operations alone, drawn into the base as onto the target.
  SDL_SetRenderTarget(r_, base_.texture);
  for (size_t i = 0; i < count; ++i) drawOp(r_, frame, frame.ops()[i], nullptr);
  // Back to the default target, where draw() puts the frame right after this.
  SDL_SetRenderTarget(r_, nullptr);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  base_.count = count;
  // Keys are copied because the frame's list is swapped away and refilled.
  baseKeys_.clear();
  for (size_t i = 0; i < count; ++i) baseKeys_.push_back(frame.ops()[i].key);
}

// Draws what changed since the last frame and returns whether anything was drawn. Either way
// `frame` comes back holding the older list, its memory ready for reuse after begin().
bool FrameDrawer::draw(DrawList& frame) {
  size_t same = 0;
  while (same < last_.ops().size() && same < frame.ops().size() && last_.ops()[same].key == frame.ops()[same].key)
    ++same;
  // When the last frame never reached the screen, a comparison with it says nothing about what is
  // shown, so everything counts as damage.
  damage_ = onScreen_ ? damageBetween(last_, frame) : Damage{{}, true};
  if (damage_.empty()) {
    std::swap(last_, frame);
    return false;
  }
  // Tested after the empty case, so an unchanged frame costs nothing even where the target has
  // lost its pixels. Any change then needs a full redraw, since the parts around the damage are
  // gone.
  if (!holds_) damage_ = Damage{{}, true};
  // Must run before the drawing: it may switch the render target and redraw the base this frame is
  // about to use.
  followBase(frame, same);
  usedBase_ = baseFits(frame) ? base_.count : 0;
  DrawnBase base{base_.texture, usedBase_};
  pixels_ = drawList(r_, frame, &damage_, usedBase_ ? &base : nullptr);
  std::swap(last_, frame);
  holds_ = true;
  // Stays unset until presented(); a second draw() before that redraws everything.
  onScreen_ = false;
  return true;
}

// To be called after each present. The target goes on holding the frame only if keeps_ is set;
// otherwise the next change is drawn whole.
void FrameDrawer::presented() {
  onScreen_ = true;
  holds_ = holds_ && keeps_;
}

// Draws the last frame again when presenting has lost it, so that the target can be read. It does
// without the base and leaves onScreen_ alone.
void FrameDrawer::makeWhole() {
  if (holds_) return;
  drawList(r_, last_, nullptr);
  holds_ = true;
}

// Tests by trial whether the target can still be read after a present. It overwrites the target
// and shows two nearly black frames, so it belongs before the first real frame.
bool keepsPixelsThroughPresent(SDL_Renderer* r) {
  // Two colours, because a single one could match by chance what another buffer already held.
  const SDL_Color probes[2] = {{3, 2, 1, 255}, {1, 3, 2, 255}};
  for (const SDL_Color& c : probes) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    Uint32 px = 0;
    SDL_Rect one{0, 0, 1, 1};
    // A failed read counts as not keeping the pixels, which costs full redraws but never shows
    // stale parts.
    if (SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0) return false;
    // Alpha is masked off, as a window need not store it; the first probe must read back as
    // 0x030201.
    if ((px & 0xFFFFFFu) != ((Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b)) return false;
  }
  return true;
}

}  // namespace eng
