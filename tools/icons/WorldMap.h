#pragma once
// The world tour's map: where each location lies, its landmark, and how the map picture places a point of
// the globe (Miller's cylindrical projection, the Pacific cut at 170 degrees west so that every city lies
// clear of the edges).
#include <cmath>
#include <string>

#include "tools/icons/Picture.h"

namespace worldmap {

struct City {
  const char* name;
  double lat, lon;    // degrees, north and east positive
  char32_t landmark;  // a colour picture of Noto Color Emoji
};

// By location index.
inline constexpr City kCities[10] = {
    {"New York", 40.71, -74.01, 0x1F5FD},         // the Statue of Liberty
    {"London", 51.51, -0.13, 0x1F482},            // a guard in a bearskin
    {"Rio de Janeiro", -22.91, -43.17, 0x1F3D6},  // Copacabana beach
    {"Rome", 41.90, 12.50, 0x1F3DB},              // the temples of the Forum
    {"Los Angeles", 34.05, -118.24, 0x1F3AC},     // Hollywood
    {"Tokyo", 35.68, 139.69, 0x1F5FC},            // Tokyo Tower
    {"Melbourne", -37.81, 144.96, 0x1F998},       // a kangaroo
    {"Wellington", -41.29, 174.78, 0x1F6A1},      // the cable car
    {"Hong Kong", 22.32, 114.17, 0x1F3D9},        // the harbour's skyline
    {"Honolulu", 21.31, -157.86, 0x1F3C4},        // surfing at Waikiki
};

// The map picture, in pixels; it spans 360 degrees east from kWest and the latitudes kNorth to kSouth.
inline constexpr int kWidth = 1064, kHeight = 448;
inline constexpr double kWest = -170, kNorth = 72, kSouth = -56;

inline double millerY(double lat) { return 1.25 * std::log(std::tan(M_PI / 4 + 0.4 * lat * M_PI / 180)); }

// How far down the map picture a latitude lies, in pixels from its top.
inline double yOf(double lat) {
  double top = millerY(kNorth), bottom = millerY(kSouth);
  return (top - millerY(lat)) / (top - bottom) * kHeight;
}

struct Point {
  double x, y;
};
// Where a point of the globe lies on the map picture, in pixels from its top left corner.
inline Point place(double lat, double lon) {
  return {std::fmod(lon - kWest + 720.0, 360.0) / 360.0 * kWidth, yOf(lat)};
}

// Paints the map picture: the sea, a grid of meridians and parallels, the land from the coastlines of
// GSHHG `coastFile` (its crude resolution, binned). False with `why` when the file cannot be read.
bool paint(canvas::Picture& p, const std::string& coastFile, std::string& why);

}  // namespace worldmap
