#pragma once
// Triangle filling for the desktop renderer: pixel centres inside a triangle get the interpolated
// vertex colour times the texture's texel, blended into an RGBA frame with GL's blend factors.
//
// Coverage is exact: vertices snap to 1/16 pixel and edges are evaluated in double, so a pixel
// centre on an edge shared by two triangles lands in exactly one of them. The colour work is in
// 8-bit fixed point (bilinear weights of 1/256 texel), which stays within a step or two of GL.
#include <cstdint>

#include "engine/render/Renderer.h"

namespace engine {

struct RasterVertex {
  float x, y;      // output pixels, y down
  uint8_t c[4];    // colour RGBA
  float u, v;      // texture coordinates, 0..1 across the texture
};

struct RasterTexture {
  const uint8_t* rgba = nullptr;  // premultiplied or not, as uploaded; rows top first
  int width = 0;
  int height = 0;
  bool repeatU = false;
  bool repeatV = false;
  bool nearest = false;
  // Changes whenever the pixels could have (another texture, an upload, drawing into it): what
  // lets a frame tell that a part of the screen would come out as it did last time.
  uint64_t identity = 0;
};

struct RasterSurface {
  uint8_t* rgba = nullptr;  // rows top first
  int width = 0;
  int height = 0;
};

struct RasterClip {
  int x0, y0, x1, y1;  // pixels, x1/y1 exclusive
};

// Fills one triangle into `surface` within `clip` (which must lie inside the surface). `texture`
// may be null (colour only). Pixels inside `hole` (when given) are left as they are: something
// opaque drawn later covers them. Every other pixel comes out exactly as without the hole. With
// `only`, just the pixels inside that rectangle are written, each exactly as the fill within `clip`
// alone would write it (where a span's colours and texels start and how they step is still
// reckoned from `clip`): a part of a picture can be drawn again alone.
void rasterizeTriangle(const RasterSurface& surface, const RasterClip& clip, const RasterVertex& a,
                       const RasterVertex& b, const RasterVertex& c, const RasterTexture* texture,
                       const BlendFunc& blend, const RasterClip* hole = nullptr, const RasterClip* only = nullptr);

// Whether the common cases (bilinear texels over with premultiplied alpha, one see-through colour
// laid over) may use the CPU's vector unit where it has one (AVX2). On by default; the bytes are
// the same either way (tests compare).
void setRasterVectorPath(bool enabled);

// The parts of `rect` outside `hole` (when given and it overlaps): the rows above and below it and
// the parts of its rows beside it, some perhaps empty. Returns how many are in `parts` (1: `rect`).
int partsAroundHole(const RasterClip& rect, const RasterClip* hole, RasterClip parts[4]);

// A rectangle of the surface (cut to it) set to one RGBA colour, but for the pixels inside `hole`
// (when given).
void fillRect(const RasterSurface& surface, const RasterClip& rect, const uint8_t rgba[4],
              const RasterClip* hole = nullptr);

}  // namespace engine
