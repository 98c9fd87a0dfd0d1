#pragma once
// Shows a finished RGBA frame in a window's pixels of another size: each window pixel in the
// picture takes the bilinear blend of the four frame pixels around its centre (the two frame rows
// first, once per window row, then the two columns), written in the window's own 32-bit layout in
// the same pass, and the bars around the picture are filled with one colour. Only the parts asked for are touched, so a frame in which
// little changed costs little to show, whatever the window's size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/backends/sdl/Letterbox.h"

namespace engine {

struct WindowPixels {
  uint8_t* pixels = nullptr;
  int pitch = 0;  // bytes per row
  int width = 0, height = 0;
  // Where each channel goes in a 32-bit pixel.
  int redShift = 16, greenShift = 8, blueShift = 0;
  uint32_t alphaMask = 0;  // set where the layout has alpha: shown opaque
};

class FrameScaler {
 public:
  // Writes `area` (window pixels, within the picture) of the scaled frame.
  void show(const uint8_t* frameRgba, const Letterbox& box, const RasterClip& area, const WindowPixels& out);
  // Writes `area` of a frame shown one pixel per pixel at the window's top left: only the bytes
  // moved into the window's layout.
  static void copy(const uint8_t* frameRgba, int frameWidth, const RasterClip& area, const WindowPixels& out);
  // Pixels with their first and third bytes traded (RGBA to BGRA and back); `from` may be `to`.
  static void swapRedAndBlue(const uint8_t* from, uint8_t* to, size_t pixels);
  // Joins rectangles (in place) where one rectangle around two costs little more than both: fewer
  // pieces to convert and hand to the window, for a few pixels more.
  static void joinAreas(std::vector<RasterClip>& areas);
  // Fills every window pixel outside the picture with the colour (RGB bytes).
  static void fillBars(const Letterbox& box, const uint8_t colour[3], const WindowPixels& out);
  // The bars as window rectangles (none, two or four sides' worth), for updating the window.
  static std::vector<RasterClip> bars(const Letterbox& box);

 private:
  struct Tap {
    int index;      // the first of two neighbouring frame pixels along the axis
    int next;       // the second (the same one at the last pixel)
    uint32_t weight;  // of the second, 0..256
  };
  void prepare(const Letterbox& box);
  static void taps(int outputLength, int frameLength, std::vector<Tap>& into);

  // One output row from the frame: the two frame rows blended (where the row falls between
  // them) over the columns the row's pixels read, then each pixel from its two neighbours there.
  void showRow(const uint8_t* frameRgba, int outputRow, int x0, int x1, uint32_t* to, const WindowPixels& out);

  Letterbox m_box;
  bool m_prepared = false;
  std::vector<Tap> m_columns;  // per picture column
  // The same, field by field, for the vector unit to gather from.
  std::vector<int32_t> m_columnIndex, m_columnNext, m_columnWeight;
  std::vector<Tap> m_rows;     // per picture row
  std::vector<uint32_t> m_blended;  // one frame row blended between two
};

}  // namespace engine
