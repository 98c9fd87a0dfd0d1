#pragma once
// Decodes PNG (or JPEG) bytes with SDL2_image (libpng underneath), not with our code: the
// reference our own decoding is compared with.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace hftest {

inline bool decodeWithLibrary(const std::vector<uint8_t>& png, int& w, int& h, std::vector<uint8_t>& rgba) {
  SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
  if (!s) return false;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return false;
  w = c->w;
  h = c->h;
  rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    std::memcpy(&rgba[static_cast<size_t>(y) * w * 4], static_cast<const uint8_t*>(c->pixels) + y * c->pitch,
                static_cast<size_t>(w) * 4);
  }
  SDL_FreeSurface(c);
  return true;
}

}  // namespace hftest
