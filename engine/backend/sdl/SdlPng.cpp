/*
 * Converts between image files and a plain vector of ARGB words through temporary SDL surfaces.
 * Reading copies the pixels out row by row, while writing lays a surface over the caller's vector.
 */
#include "engine/backend/sdl/SdlPng.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace eng {

bool readPng(const std::string& path, int& width, int& height, std::vector<uint32_t>& argb) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return false;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  width = s->w;
  height = s->h;
  argb.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch), width,
                argb.begin() + static_cast<ptrdiff_t>(y) * width);
  SDL_FreeSurface(s);
  return true;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
  // A longer vector is accepted and its surplus ignored.
  if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height) return false;
  // The surface borrows the vector's memory, so SDL_FreeSurface leaves the pixels alone. The rows
  // are packed, hence a pitch of four bytes per pixel.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb.data()), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace eng
