#include "tools/icons/WorldMap.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

using eng::Color;
using eng::Vec2;

namespace worldmap {
namespace {

// A coastline closed on itself, in degrees; longitudes run on without wrapping, so a shore that crosses
// the map's edge stays one outline.
struct Shore {
  int level;  // 1 land, 2 a lake
  std::vector<Vec2> lonLat;
};

// One piece of a shore inside a bin of the file.
struct Piece {
  int level;
  bool closed;
  std::vector<Vec2> lonLat;
};

// One variable of the file whole, read with netCDF's getter for its type.
template <class T>
bool readVar(int nc, const char* name, std::vector<T>& out, size_t n, int (*get)(int, int, T*), std::string& why) {
  int id;
  out.assign(n, 0);
  if (nc_inq_varid(nc, name, &id) == NC_NOERR && get(nc, id, out.data()) == NC_NOERR) return true;
  why = std::string("no ") + name;
  return false;
}

int scalar(int nc, const char* name) {
  int id, v = 0;
  if (nc_inq_varid(nc, name, &id) != NC_NOERR || nc_get_var_int(nc, id, &v) != NC_NOERR) return -1;
  return v;
}

// The file cuts every shore at the edges of square bins; each piece says its level, the bin it lies in,
// and its points relative to the bin's south-west corner.
bool readPieces(const std::string& file, std::vector<Piece>& pieces, std::string& why) {
  int nc;
  if (nc_open(file.c_str(), NC_NOWRITE, &nc) != NC_NOERR) {
    why = "cannot open " + file;
    return false;
  }
  int binMinutes = scalar(nc, "Bin_size_in_minutes"), across = scalar(nc, "N_bins_in_360_longitude_range");
  int bins = scalar(nc, "N_bins_in_file"), segments = scalar(nc, "N_segments_in_file");
  int points = scalar(nc, "N_points_in_file");
  std::vector<int> firstSeg, info, firstPoint;
  std::vector<short> nSeg, dx, dy;
  bool ok = binMinutes > 0 && across > 0 && bins > 0 && segments >= 0 && points >= 0;
  if (!ok) why = file + " is not a binned coastline file";
  ok = ok && readVar(nc, "Id_of_first_segment_in_a_bin", firstSeg, bins, nc_get_var_int, why) &&
       readVar(nc, "N_segments_in_a_bin", nSeg, bins, nc_get_var_short, why) &&
       readVar(nc, "Embedded_npts_levels_exit_entry_for_a_segment", info, segments, nc_get_var_int, why) &&
       readVar(nc, "Id_of_first_point_in_a_segment", firstPoint, segments, nc_get_var_int, why) &&
       readVar(nc, "Relative_longitude_from_SW_corner_of_bin", dx, points, nc_get_var_short, why) &&
       readVar(nc, "Relative_latitude_from_SW_corner_of_bin", dy, points, nc_get_var_short, why);
  nc_close(nc);
  if (!ok) return false;
  const double size = binMinutes / 60.0, unit = size / 65535.0;
  for (int b = 0; b < bins; ++b) {
    double west = (b % across) * size, south = 90.0 - (b / across + 1) * size;
    for (int s = std::max(0, firstSeg[b]); s < firstSeg[b] + nSeg[b] && s < segments; ++s) {
      int n = info[s] >> 9, level = (info[s] >> 6) & 7, entry = (info[s] >> 3) & 7;
      // Levels 3 and 4 are islands in lakes and ponds on them; 5 and 6 Antarctica, south of the map.
      if (level < 1 || level > 2 || n <= 0 || firstPoint[s] < 0 || firstPoint[s] + n > points) continue;
      Piece piece{level, entry == 4, {}};
      for (int k = firstPoint[s]; k < firstPoint[s] + n; ++k)
        piece.lonLat.push_back({static_cast<float>(west + static_cast<uint16_t>(dx[k]) * unit),
                                static_cast<float>(south + static_cast<uint16_t>(dy[k]) * unit)});
      pieces.push_back(std::move(piece));
    }
  }
  return true;
}

// A point's key for joining pieces: where one piece leaves a bin, the next one starts.
std::pair<long, long> keyOf(Vec2 p) {
  double lon = std::fmod(p.x + 360.0, 360.0);
  if (lon > 359.9995) lon = 0;
  return {std::lround(lon * 1000), std::lround(p.y * 1000)};
}

// Joins the pieces end to start into closed shores; a chain that does not close is dropped.
std::vector<Shore> join(std::vector<Piece>& pieces) {
  std::map<std::pair<long, long>, std::vector<size_t>> starts;
  for (size_t i = 0; i < pieces.size(); ++i)
    if (!pieces[i].closed) starts[keyOf(pieces[i].lonLat.front())].push_back(i);
  std::vector<bool> used(pieces.size(), false);
  std::vector<Shore> shores;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    Shore shore{pieces[i].level, pieces[i].lonLat};
    bool closed = pieces[i].closed;
    for (size_t cur = i; !closed;) {
      auto it = starts.find(keyOf(pieces[cur].lonLat.back()));
      size_t next = pieces.size();
      if (it != starts.end())
        for (size_t c : it->second)
          if (c == i || (!used[c] && pieces[c].level == pieces[i].level)) {
            next = c;
            if (c != i) break;
          }
      if (next == pieces.size()) break;
      if (next == i) {
        closed = true;
        break;
      }
      used[next] = true;
      // Longitudes go on from the last point, whatever bin the piece was stored in.
      float shift = shore.lonLat.back().x - pieces[next].lonLat.front().x;
      shift = std::round(shift / 360.0f) * 360.0f;
      for (size_t k = 1; k < pieces[next].lonLat.size(); ++k)
        shore.lonLat.push_back({pieces[next].lonLat[k].x + shift, pieces[next].lonLat[k].y});
      cur = next;
    }
    if (closed && shore.lonLat.size() >= 3) shores.push_back(std::move(shore));
  }
  return shores;
}

float area(const std::vector<Vec2>& o) {
  float a = 0;
  for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) a += (o[j].x - o[i].x) * (o[j].y + o[i].y);
  return std::fabs(a) / 2;
}

// The shores of one level on the picture, each also a turn of the globe to either side where it reaches
// over an edge; those smaller than `minArea` square pixels are left out.
std::vector<std::vector<Vec2>> outlines(const std::vector<Shore>& shores, int level, float minArea) {
  std::vector<std::vector<Vec2>> out;
  for (const Shore& s : shores) {
    if (s.level != level) continue;
    std::vector<Vec2> base;
    for (Vec2 q : s.lonLat) {
      // Unwrapped: measured from the west edge without folding, so the outline stays continuous.
      base.push_back({static_cast<float>((q.x - kWest) / 360.0 * kWidth), static_cast<float>(yOf(q.y))});
    }
    if (area(base) < minArea) continue;
    float lo = base[0].x, hi = base[0].x;
    for (Vec2 q : base) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
    for (int turn = -2; turn <= 2; ++turn) {
      float off = static_cast<float>(turn * kWidth);
      if (hi + off < 0 || lo + off > kWidth) continue;
      std::vector<Vec2> moved;
      for (Vec2 q : base) moved.push_back({q.x + off, q.y});
      out.push_back(std::move(moved));
    }
  }
  return out;
}

constexpr Color kSeaTop{0.08f, 0.13f, 0.24f, 1}, kSeaBottom{0.05f, 0.08f, 0.16f, 1};
constexpr Color kLandTop{0.23f, 0.36f, 0.42f, 1}, kLandBottom{0.17f, 0.27f, 0.34f, 1};
constexpr Color kShore{0.55f, 0.74f, 0.86f, 0.75f}, kGrid{0.60f, 0.63f, 0.71f, 0.10f};
constexpr Color kEdge{0.878f, 0.204f, 0.169f, 0.8f};

}  // namespace

bool paint(canvas::Picture& p, const std::string& coastFile, std::string& why) {
  std::vector<Piece> pieces;
  if (!readPieces(coastFile, pieces, why)) return false;
  std::vector<Shore> shores = join(pieces);
  if (shores.empty()) {
    why = coastFile + " holds no closed coastline";
    return false;
  }
  const float w = kWidth, h = kHeight, r = 26;
  p.rounded(0, 0, w, h, r, kSeaTop, kSeaBottom);
  for (int lon = -150; lon <= 180; lon += 30) {
    float x = static_cast<float>(place(0, lon).x);
    p.stroke({{x, 0}, {x, h}}, 1.2f, kGrid);
  }
  for (int lat = -30; lat <= 60; lat += 30) {
    float y = static_cast<float>(place(lat, 0).y);
    p.stroke({{0, y}, {w, y}}, lat == 0 ? 2.0f : 1.2f, lat == 0 ? Color{kGrid.r, kGrid.g, kGrid.b, 0.2f} : kGrid);
  }
  // Only the great lakes: the narrow ones along rivers would read as cracks at this size.
  auto land = outlines(shores, 1, 0), lakes = outlines(shores, 2, 60);
  // Shallow water round the shores, the land, its lakes, and a bright line along the coast.
  for (const auto& o : land) p.stroke(o, 7, Color{0.35f, 0.55f, 0.75f, 0.10f}, true);
  p.fill(land, kLandTop, kLandBottom);
  if (!lakes.empty()) p.fill(lakes, kSeaTop, kSeaBottom);
  for (const auto& o : land) p.stroke(o, 1.3f, kShore, true);
  p.clip(0, 0, w, h, r);
  p.outline(0, 0, w, h, r, 3, kEdge);
  return true;
}

}  // namespace worldmap
