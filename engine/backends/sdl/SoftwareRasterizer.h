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
  // When set, the texels of the rectangle excerptWidth x excerptHeight at (excerptX, excerptY),
  // copied row after row: drawing reads those instead, with the same bytes coming out. A small
  // part of a wide sheet drawn frame after frame has each of its rows on a page of its own in
  // the sheet; in the copy they are one stream. Only for a texture that does not repeat, and the
  // rectangle must hold every texel the triangles drawn with it read (or reach the texture's edge
  // on the side where they read past it).
  const uint8_t* excerpt = nullptr;
  int excerptX = 0, excerptY = 0, excerptWidth = 0, excerptHeight = 0;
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

// What filling a triangle needs that does not hang on its clip, worked out once for a triangle
// drawn into many clips (the tiles it touches): drawTriangle in each then writes what
// rasterizeTriangle would. Filled by prepareTriangle; the fields are its own.
struct RasterTriangle {
  struct Edge {
    double px, py;  // where it starts
    double ex, ey;  // along it, signed so that inside is positive
    double inverseDx;
    bool ownsZero;
  };
  struct Plane {
    double va, vb, vc;  // at the vertices
    double di, dj;      // per pixel right, per row down
  };
  bool drawable = false;
  double inv = 0;                              // 1 / twice its area
  double left = 0, right = 0, top = 0, bottom = 0;  // the pixels its vertices span
  Edge edges[3];
  Plane u, v, colour[4];
  int64_t du = 0, dv = 0;  // texels per pixel, 16.16
  float dc[4] = {0, 0, 0, 0};
  uint32_t colourPixel = 0;
  uint8_t vertexColour[4] = {0, 0, 0, 0};
  uint8_t sampling = 0, mode = 0;
  void (*filler)() = nullptr;
  void (*joinedFiller)() = nullptr;  // for two spans side by side (see drawTrianglePair)
};

// Prepares a triangle for drawTriangle; false when it would draw nothing anywhere (no area, a
// clear colour, texture coordinates beyond reason).
bool prepareTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterTexture* texture,
                     const BlendFunc& blend, RasterTriangle& out);
// rasterizeTriangle for a prepared triangle (with the texture and blend it was prepared with).
void drawTriangle(const RasterSurface& surface, const RasterClip& clip, const RasterTriangle& triangle,
                  const RasterTexture* texture, const BlendFunc& blend, const RasterClip* hole = nullptr,
                  const RasterClip* only = nullptr);

// Two prepared triangles of one batch drawn one after the other (first, then second), as the two
// drawTriangle calls would draw them; where they meet on a row (the halves of an upright quad) the
// row is filled in one pass.
void drawTrianglePair(const RasterSurface& surface, const RasterClip& clip, const RasterTriangle& first,
                      const RasterTriangle& second, const RasterTexture* texture, const BlendFunc& blend,
                      const RasterClip* hole = nullptr, const RasterClip* only = nullptr);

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
