#include "tools/icons/Instruments.h"

#include <algorithm>
#include <cmath>
#include <vector>

using eng::Color;
using eng::Vec2;
using Pic = canvas::Picture;

namespace gear {
namespace {

constexpr Color kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};
constexpr Color kChrome{0.85f, 0.87f, 0.91f, 1}, kGoldMetal{0.96f, 0.80f, 0.36f, 1};
constexpr Color kRosewood{0.23f, 0.14f, 0.09f, 1}, kHead{0.96f, 0.95f, 0.91f, 1};

Color rgb(unsigned hex) {
  return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, 1};
}
Color mix(Color a, Color b, float t) { return Color::lerp(a, b, t); }
Color alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// By type, then id: what the name suggests (its colour, its picture), shape and kit size come from the rank.
const Look kLooks[3][16] = {
    {
        {rgb(0xE0452B), kGoldMetal, 0x1F31F, Finish::Burst},       // Flaming star
        {rgb(0x1E1E26), kWhite, 0x1F987, Finish::Plain},           // Black soul
        {rgb(0x2F6FE0), kWhite, 0x26A1, Finish::Stripes},          // Blue thunder
        {rgb(0x1FB5A6), kWhite, 0x1F483, Finish::Sparkle},         // Dancing spirit
        {rgb(0xF2C230), rgb(0x1A1A1A), 0x1F41D, Finish::Stripes},  // Yellow buzz
        {rgb(0xA3ACBD), rgb(0x2A2E38), 0x1F5E1, Finish::Plain},    // Sharp sound
        {rgb(0x8A5A2B), kGoldMetal, 0x1F989, Finish::Burst},       // Old soul
        {rgb(0x4A5060), kChrome, 0x1F918, Finish::Sparkle},        // Metal sound
        {rgb(0x2E9E4F), kGoldMetal, 0x1F409, Finish::Burst},       // Green dragon
        {rgb(0xE8B53A), rgb(0x7A4A12), 0x1F496, Finish::Sparkle},  // Golden heart
        {rgb(0x18181E), rgb(0xD23A2A), 0x1F985, Finish::Stripes},  // Black eagle
        {rgb(0x3B5BA8), kChrome, 0x2699, Finish::Sparkle},         // Blue metal
        {rgb(0xE8DDC0), rgb(0x6B3A1E), 0x231B, Finish::Plain},     // Old times
        {rgb(0x8A3FD1), kWhite, 0x2728, Finish::Burst},            // Purple star
        {rgb(0xE8B53A), kWhite, 0x2B50, Finish::Sparkle},          // Golden star
        {rgb(0xB3202A), kWhite, 0x2764, Finish::Burst},            // Classic heart
    },
    {
        {rgb(0xC8213A), kChrome, 0x1F48E, Finish::Sparkle},        // Red Jewel
        {rgb(0x4AA8E8), kWhite, 0x1F420, Finish::Plain},           // Blue bubbles
        {rgb(0x7A4A22), kGoldMetal, 0x1F47B, Finish::Burst},       // Classic spirit
        {rgb(0xE858A8), kWhite, 0x1F497, Finish::Sparkle},         // Shiny heart
        {rgb(0x8FD3F0), kWhite, 0x2744, Finish::Burst},            // Cold flames
        {rgb(0x7E0F1A), rgb(0x1A1A1A), 0x1FA78, Finish::Plain},    // Bloddy sound
        {rgb(0xE8601C), rgb(0x2A0A04), 0x1F30B, Finish::Burst},    // Lava explosion
        {rgb(0x9BD13A), rgb(0xF2E14A), 0x1F33C, Finish::Stripes},  // Hippie buzz
        {rgb(0xF28A1C), rgb(0xFFE08A), 0x2600, Finish::Burst},     // Hot sun
        {rgb(0xE8891C), rgb(0x1A1A1A), 0x1F42F, Finish::Stripes},  // Tiger star
        {rgb(0xA8B0C0), rgb(0x2A2E38), 0x2694, Finish::Plain},     // Sharp sound
        {rgb(0xE84FA0), kChrome, 0x26D3, Finish::Sparkle},         // Pink metal
        {rgb(0x16161C), rgb(0xF2D22E), 0x26A1, Finish::Stripes},   // Black thunder
        {rgb(0x1FCF8F), rgb(0x10202A), 0x1F916, Finish::Plain},    // Eletronic buzz
        {rgb(0x2FA84A), kWhite, 0x1F49A, Finish::Burst},           // Green heart
        {rgb(0xF08A24), kWhite, 0x1F98A, Finish::Stripes},         // Orange lines
    },
    {
        {rgb(0xF28AC0), kChrome, 0x26A1, Finish::Plain},           // Pink thunder
        {rgb(0x2A4BC8), kGoldMetal, 0x1F451, Finish::Sparkle},     // Royal beat
        {rgb(0xB03AC8), kChrome, 0x1F300, Finish::Stripes},        // Hypnotic buzz
        {rgb(0x1A1A20), kChrome, 0x1F480, Finish::Plain},          // Black skull
        {rgb(0x1F2E6B), kChrome, 0x2604, Finish::Sparkle},         // Meteor sound
        {rgb(0x2EC4B6), kWhite, 0x262E, Finish::Stripes},          // Peace and love
        {rgb(0xF2D22E), rgb(0x1A1A1A), 0x1F4E3, Finish::Stripes},  // Mega buzz
        {rgb(0xD2301E), kGoldMetal, 0x1F432, Finish::Burst},       // Dragon flames
        {rgb(0x2458C8), kChrome, 0x1F994, Finish::Sparkle},        // Blue spikes
        {rgb(0x7CD82E), rgb(0x1A1A1A), 0x2623, Finish::Stripes},   // Toxic buzz
        {rgb(0xB8C0CC), rgb(0x30343E), 0x23F0, Finish::Plain},     // Timemachine
        {rgb(0x121216), rgb(0xD23A2A), 0x1F479, Finish::Burst},    // Black Beast
        {rgb(0x9FE3F0), kChrome, 0x1F4A7, Finish::Sparkle},        // Clear buzz
        {rgb(0x2F6FE0), rgb(0xF28A1C), 0x1F525, Finish::Burst},    // Blue flames
        {rgb(0xEEF0F4), rgb(0x2A4BC8), 0x1F50A, Finish::Stripes},  // High sound
        {rgb(0xE8B53A), kWhite, 0x1F4AF, Finish::Sparkle},         // Perfect beat
    },
};
const Look kPlain{rgb(0x808080), kWhite, 0x1F3B5, Finish::Plain};

// ---- shapes ----

// A control point of an outline; a sharp one makes a corner.
struct Ctl {
  float u, v;
  bool sharp = false;
};

// The closed outline through the points, smoothed (Catmull-Rom) except at the sharp ones.
std::vector<Vec2> smooth(const std::vector<Ctl>& c, int steps = 10) {
  std::vector<Vec2> out;
  size_t n = c.size();
  auto at = [&](size_t i) { return Vec2{c[i % n].u, c[i % n].v}; };
  auto tangent = [&](size_t i) {
    if (c[i % n].sharp) return Vec2{0, 0};
    return (at(i + 1) - at(i + n - 1)) * 0.5f;
  };
  for (size_t i = 0; i < n; ++i) {
    Vec2 p0 = at(i), p1 = at(i + 1), m0 = tangent(i), m1 = tangent(i + 1);
    for (int s = 0; s < steps; ++s) {
      float t = static_cast<float>(s) / steps, t2 = t * t, t3 = t2 * t;
      float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
      out.push_back(p0 * h00 + m0 * h10 + p1 * h01 + m1 * h11);
    }
  }
  return out;
}

std::vector<Vec2> ellipse(Vec2 c, float rx, float ry, float turn = 0, int n = 48) {
  std::vector<Vec2> out;
  float cs = std::cos(turn), sn = std::sin(turn);
  for (int k = 0; k < n; ++k) {
    float t = 6.2831853f * k / n, x = rx * std::cos(t), y = ry * std::sin(t);
    out.push_back({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
  }
  return out;
}

bool inside(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

// A small fixed sequence for the sparkles, the same on every build.
struct Dice {
  unsigned s;
  float next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
  }
};

// The instrument's own axes: u along the neck towards the head, v across; mapped onto the picture turned.
struct Frame {
  Vec2 centre, along, across;
  float scale;
  Vec2 at(float u, float v) const { return centre + along * (u * scale) + across * (v * scale); }
  std::vector<Vec2> map(const std::vector<Vec2>& pts) const {
    std::vector<Vec2> out;
    out.reserve(pts.size());
    for (Vec2 p : pts) out.push_back(at(p.x, p.y));
    return out;
  }
  // A rectangle from u0 to u1, v0 to v1.
  std::vector<Vec2> box(float u0, float u1, float v0, float v1) const {
    return {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
  }
};

// Body outlines by rank, in units of the body (it spans about u -75..45, v -50..50); the ornament's place.
struct Body {
  std::vector<Ctl> outline;
  Vec2 ornament;
};
const Body& bodyOf(bool bass, int rank) {
  static const Body kGuitars[4] = {
      // a double cutaway with a longer upper horn
      {{{-64, 0},
        {-57, 30},
        {-36, 45},
        {-8, 40},
        {8, 30},
        {24, 35},
        {44, 31},
        {40, 17},
        {27, 11, true},
        {27, -11, true},
        {42, -19},
        {58, -31},
        {50, -42},
        {26, -37},
        {6, -38},
        {-22, -47},
        {-52, -36}},
       {-26, -24}},
      // a single cutaway, round and heavy
      {{{-62, 0},
        {-56, 30},
        {-32, 45},
        {-4, 40},
        {12, 30},
        {28, 31},
        {42, 20},
        {40, 11},
        {28, 9, true},
        {28, -11, true},
        {22, -27},
        {6, -35},
        {-16, -45},
        {-46, -40}},
       {-24, -24}},
      // twin pointed horns
      {{{-60, 0},
        {-56, 27},
        {-38, 39},
        {-14, 34},
        {4, 25},
        {22, 32},
        {50, 36, true},
        {36, 16},
        {25, 10, true},
        {25, -10, true},
        {36, -16},
        {50, -36, true},
        {22, -32},
        {4, -25},
        {-14, -34},
        {-38, -39},
        {-56, -27}},
       {-28, -20}},
      // a V of two wings
      {{{34, 9, true},
        {34, -9, true},
        {-66, -52, true},
        {-76, -40, true},
        {-26, -5, true},
        {-26, 5, true},
        {-76, 40, true},
        {-66, 52, true}},
       {-4, -17}},
  };
  static const Body kBasses[4] = {
      // an offset double cutaway, long horns
      {{{-66, 0},
        {-60, 32},
        {-38, 47},
        {-10, 41},
        {8, 32},
        {28, 38},
        {52, 34},
        {46, 18},
        {27, 10, true},
        {27, -10, true},
        {46, -22},
        {68, -34},
        {58, -46},
        {30, -40},
        {6, -40},
        {-24, -50},
        {-56, -38}},
       {-28, -26}},
      // an offset waist, the lower bout pushed back
      {{{-70, 8},
        {-62, 36},
        {-40, 46},
        {-18, 36},
        {4, 34},
        {30, 36},
        {48, 28},
        {40, 16},
        {27, 10, true},
        {27, -10, true},
        {42, -20},
        {62, -30},
        {52, -42},
        {24, -38},
        {-2, -44},
        {-30, -50},
        {-60, -34}},
       {-30, -26}},
      // one long reversed horn, no lower horn
      {{{-68, 6},
        {-58, 34},
        {-30, 42},
        {0, 30},
        {22, 20},
        {28, 10, true},
        {28, -10, true},
        {50, -24},
        {76, -30, true},
        {56, -44},
        {20, -42},
        {-20, -50},
        {-56, -36}},
       {-26, -26}},
      // spikes
      {{{-74, -6, true},
        {-40, -20},
        {-62, -50, true},
        {-14, -30},
        {30, -46, true},
        {30, -10, true},
        {30, 10, true},
        {44, 26, true},
        {-4, 30},
        {-40, 52, true},
        {-40, 24},
        {-76, 22, true},
        {-52, 6}},
       {-22, -18}},
  };
  int r = std::clamp(rank, 1, 4) - 1;
  return bass ? kBasses[r] : kGuitars[r];
}

// ---- guitars and basses ----

bool guitar(Pic& p, bool bass, int rank, const Look& look, float cx, float cy, float size) {
  const float neckEnd = bass ? 165 : 128, headLen = bass ? 38 : 36, halfNeck = bass ? 6.5f : 7.5f;
  const float turn = -0.86f;  // the head up and to the right
  const Body& b = bodyOf(bass, rank);
  std::vector<Vec2> shapeLocal = smooth(b.outline);
  // Scaled and moved so that body, neck and head fill the square of `size` round the centre.
  Frame f{{0, 0}, {std::cos(turn), std::sin(turn)}, {-std::sin(turn), std::cos(turn)}, 1};
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  std::vector<Vec2> extent = shapeLocal;
  extent.insert(extent.end(), {{neckEnd + headLen + 4, -halfNeck - 8}, {neckEnd + headLen + 4, halfNeck + 4}});
  for (Vec2 q : f.map(extent))
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  f.scale = size / std::max(x1 - x0, y1 - y0);
  f.centre = Vec2{cx, cy} - Vec2{(x0 + x1) / 2, (y0 + y1) / 2} * f.scale;
  const float s = f.scale;
  std::vector<Vec2> body = f.map(shapeLocal);

  // Its shadow, then the body in its finish.
  std::vector<Vec2> shadow = body;
  for (auto& q : shadow) q = q + Vec2{3 * s + 1, 4 * s + 1};
  p.fill({shadow}, alpha(kBlack, 0.35f), alpha(kBlack, 0.35f));
  p.fill({body}, mix(look.body, kWhite, 0.22f), mix(look.body, kBlack, 0.28f));
  if (look.finish == Finish::Burst) {
    for (auto [k, t] : {std::pair{0.78f, 0.25f}, std::pair{0.55f, 0.45f}}) {
      std::vector<Vec2> in;
      for (Vec2 q : shapeLocal) in.push_back(f.at(-14 + (q.x + 14) * k, q.y * k));
      p.fill(in, alpha(mix(look.body, kGoldMetal, t), 0.7f));
    }
  } else if (look.finish == Finish::Stripes) {
    for (float v : {-11.0f, 11.0f}) {
      std::vector<Vec2> line;
      for (float u = rank == 4 && !bass ? -20.0f : -52.0f; u <= 24; u += 4)
        if (inside(shapeLocal, {u, v})) line.push_back(f.at(u, v));
      if (line.size() > 1) p.stroke(line, 5 * s + 1, look.trim);
    }
  } else if (look.finish == Finish::Sparkle) {
    Dice d{static_cast<unsigned>(look.ornament)};
    for (int k = 0; k < 60; ++k) {
      Vec2 q{-78 + d.next() * 150, -54 + d.next() * 108};
      if (inside(shapeLocal, q))
        p.glow(f.at(q.x, q.y).x, f.at(q.x, q.y).y, 1.5f + 2.5f * d.next(), alpha(kWhite, 0.8f));
    }
  }
  p.stroke(body, 1.5f * s + 1, mix(look.body, kBlack, 0.6f), true);

  // The neck, its frets and dots, the head and its tuners.
  p.fill(f.box(18, neckEnd, -halfNeck, halfNeck), mix(kRosewood, kWhite, 0.08f));
  p.stroke({f.at(18, -halfNeck), f.at(neckEnd, -halfNeck)}, 0.8f * s + 0.5f, alpha(kBlack, 0.6f));
  p.stroke({f.at(18, halfNeck), f.at(neckEnd, halfNeck)}, 0.8f * s + 0.5f, alpha(kBlack, 0.6f));
  const int frets = 15;
  for (int k = 1; k <= frets; ++k) {
    float u = neckEnd - (neckEnd - 22) * (1 - std::pow(0.94f, static_cast<float>(k))) / (1 - std::pow(0.94f, 16.0f));
    p.stroke({f.at(u, -halfNeck), f.at(u, halfNeck)}, 0.6f * s + 0.4f, alpha(kChrome, 0.7f));
    if (k == 3 || k == 5 || k == 7 || k == 9 || k == 12) {
      Vec2 dot = f.at(u + 4, 0);
      p.glow(dot.x, dot.y, 2.2f * s + 0.8f, alpha(kWhite, 0.95f));
    }
  }
  std::vector<Vec2> head = f.map(smooth({{neckEnd, -halfNeck, true},
                                         {neckEnd + headLen * 0.4f, -halfNeck - 4},
                                         {neckEnd + headLen, -halfNeck - 6},
                                         {neckEnd + headLen + 4, -halfNeck + 2},
                                         {neckEnd + headLen * 0.6f, halfNeck + 2},
                                         {neckEnd, halfNeck, true}},
                                        6));
  p.fill({head}, mix(look.body, kWhite, 0.1f), mix(look.body, kBlack, 0.3f));
  p.stroke(head, 1.2f * s + 0.8f, mix(look.body, kBlack, 0.6f), true);
  int tuners = bass ? 4 : 6;
  for (int k = 0; k < tuners; ++k) {
    // A single cut guitar has its tuners three a side; the others in a row on one side.
    bool split = !bass && rank == 2;
    float u = neckEnd + 5 + (headLen - 6) * (split ? (k % 3) : k) / (split ? 2.5f : tuners - 0.5f);
    float v = split && k >= 3 ? halfNeck + 4 : -halfNeck - 7;
    Vec2 t = f.at(u, v);
    p.glow(t.x, t.y, (bass ? 4.2f : 3.2f) * s + 1, kChrome);
  }

  // Pickups, bridge and knobs, then the picture on the body and the strings over it all.
  int pickups = bass ? (rank >= 3 ? 2 : 1) : (rank == 1 ? 3 : 2);
  for (int k = 0; k < pickups; ++k) {
    float u = (bass ? -14.0f : -30.0f) + k * (bass ? 22.0f : 17.0f);
    float half = bass ? 12 : 10;
    p.fill(f.box(u - 4, u + 4, -half, half), mix(look.trim, kBlack, 0.75f));
    p.stroke({f.at(u, -half + 2), f.at(u, half - 2)}, 1.4f * s, alpha(kChrome, 0.8f));
  }
  p.fill(f.box(-48, -40, -10, 10), kChrome);
  for (Vec2 k : {Vec2{-56, 18}, Vec2{-46, 27}, Vec2{-60, 8}}) {
    if (!inside(shapeLocal, k)) continue;
    Vec2 at = f.at(k.x, k.y);
    p.glow(at.x, at.y, 4.5f * s + 1, mix(look.trim, kChrome, 0.5f));
  }
  Vec2 o = f.at(b.ornament.x, b.ornament.y);
  bool drawn = !look.ornament || p.glyph(Pic::Emoji, look.ornament, o.x, o.y, 40 * s + 4);
  int strings = bass ? 4 : 6;
  for (int k = 0; k < strings; ++k) {
    float v = -halfNeck * 0.75f + 1.5f * halfNeck * 0.75f * k / (strings - 1);
    p.stroke({f.at(-44, v * 1.2f), f.at(neckEnd, v)}, (bass ? 0.8f : 0.55f) * s + 0.35f, alpha(kChrome, 0.9f));
  }
  return drawn;
}

// ---- drum kits ----

// A drum seen from the front and a little above: its shell, its head and the hoop round it.
void drum(Pic& p, const Look& look, Vec2 c, float r, float depth) {
  float top = r * 0.32f;
  std::vector<Vec2> side = {{c.x - r, c.y}, {c.x + r, c.y}};
  for (int k = 0; k <= 16; ++k) {
    float t = 3.1415927f * k / 16;
    side.push_back({c.x + r * std::cos(t), c.y + depth + top * std::sin(t)});
  }
  p.fill({side}, mix(look.body, kWhite, 0.2f), mix(look.body, kBlack, 0.35f));
  if (look.finish == Finish::Stripes)
    p.fill({{c.x - r, c.y + depth * 0.4f},
            {c.x + r, c.y + depth * 0.4f},
            {c.x + r, c.y + depth * 0.6f},
            {c.x - r, c.y + depth * 0.6f}},
           look.trim);
  p.fill(ellipse(c, r, top), kHead);
  p.stroke(ellipse(c, r, top), std::max(1.5f, r * 0.09f), kChrome, true);
}

void cymbal(Pic& p, Vec2 c, float r, float turn) {
  std::vector<Vec2> plate = ellipse(c, r, r * 0.18f, turn);
  p.fill({plate}, mix(kGoldMetal, kWhite, 0.3f), mix(kGoldMetal, kBlack, 0.35f));
  p.stroke(plate, std::max(1.0f, r * 0.04f), mix(kGoldMetal, kBlack, 0.5f), true);
  p.fill(ellipse(c, r * 0.2f, r * 0.08f, turn, 16), mix(kGoldMetal, kBlack, 0.2f));
}

bool drums(Pic& p, int rank, const Look& look, float cx, float cy, float size) {
  float u = size / 200;
  float floorY = cy + 72 * u;
  // Cymbals stand behind the drums; the more the rank, the more of them.
  struct Place {
    float x, y, r, turn;
    int from;
  };
  const Place kCymbals[] = {
      {-70, -46, 30, -0.18f, 1}, {76, -30, 22, 0.05f, 2}, {62, -62, 28, 0.16f, 3}, {-26, -84, 24, -0.1f, 4}};
  std::vector<std::pair<Vec2, const Place*>> plates;
  for (const auto& c : kCymbals)
    if (rank >= c.from) plates.push_back({{cx + c.x * u, cy + c.y * u}, &c});
  for (auto& [at, c] : plates) p.stroke({at, {at.x, floorY}}, 2 * u + 0.5f, mix(kChrome, kBlack, 0.35f));

  // Toms on the bass drum, a floor tom and the snare beside it.
  const Vec2 kToms[3][3] = {{{0, -44}}, {{-24, -46}, {24, -46}}, {{-34, -44}, {0, -54}, {34, -44}}};
  int toms = rank >= 2 ? std::min(rank - 1, 3) : 0;
  for (int k = 0; k < toms; ++k)
    drum(p, look, {cx + kToms[toms - 1][k].x * u, cy + kToms[toms - 1][k].y * u}, 19 * u, 18 * u);
  if (rank >= 3) drum(p, look, {cx - (rank >= 4 ? 80 : 70) * u, cy + 8 * u}, (rank >= 4 ? 22 : 26) * u, 48 * u);

  // The bass drum (two for the top rank), the picture on its head.
  bool drawn = true;
  std::vector<float> kicks = rank >= 4 ? std::vector<float>{-30, 30} : std::vector<float>{0};
  float r = (rank >= 4 ? 38 : 50) * u;
  for (float k : kicks) {
    Vec2 c{cx + k * u, floorY - r - 2 * u};
    p.fill(ellipse({c.x + 3 * u, c.y + 4 * u}, r, r), alpha(kBlack, 0.35f));
    p.fill({ellipse(c, r, r)}, mix(look.body, kWhite, 0.15f), mix(look.body, kBlack, 0.4f));
    if (look.finish == Finish::Stripes) p.stroke(ellipse(c, r * 0.93f, r * 0.93f), r * 0.07f, look.trim, true);
    if (look.finish == Finish::Sparkle) {
      Dice d{static_cast<unsigned>(look.ornament)};
      for (int i = 0; i < 26; ++i) {
        float t = d.next() * 6.2831853f, rr = r * (0.88f + 0.1f * d.next());
        p.glow(c.x + rr * std::cos(t), c.y + rr * std::sin(t), 1.2f + 1.6f * d.next(), alpha(kWhite, 0.85f));
      }
    }
    p.fill({ellipse(c, r * 0.84f, r * 0.84f)}, kHead,
           look.finish == Finish::Burst ? mix(kHead, look.body, 0.45f) : mix(kHead, kBlack, 0.08f));
    p.stroke(ellipse(c, r * 0.84f, r * 0.84f), std::max(1.5f, r * 0.06f), look.trim, true);
    p.stroke(ellipse(c, r, r), std::max(1.5f, r * 0.05f), kChrome, true);
    drawn = (!look.ornament || p.glyph(Pic::Emoji, look.ornament, c.x, c.y, r * 1.05f)) && drawn;
    for (float side : {-1.0f, 1.0f})
      p.stroke({{c.x + side * r * 0.8f, c.y + r * 0.5f}, {c.x + side * r * 1.05f, floorY + 2 * u}}, 2 * u + 0.5f,
               kChrome);
  }
  drum(p, look, {cx + (rank >= 4 ? 80 : 62) * u, cy + 18 * u}, (rank >= 4 ? 20 : 24) * u, 16 * u);
  for (auto& [at, c] : plates) cymbal(p, at, c->r * u, c->turn);
  return drawn;
}

}  // namespace

const Look& lookOf(int type, int id) {
  if (type < 1 || type > 3 || id < 0 || id >= 16) return kPlain;
  return kLooks[type - 1][id];
}

bool paintInstrument(Pic& p, int type, int rank, const Look& look, float cx, float cy, float size) {
  if (type == 3) return drums(p, rank, look, cx, cy, size);
  return guitar(p, type == 2, rank, look, cx, cy, size);
}

}  // namespace gear
