// The letterbox that places a fixed frame in a window of any size, the scaler that shows the
// frame there (a part of it showing the same pixels as the whole), the frame a window draws, and
// the file that remembers the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <vector>

#include "engine/backends/sdl/FrameScaler.h"
#include "engine/backends/sdl/Letterbox.h"
#include "engine/backends/sdl/SdlHost.h"
#include "engine/backends/sdl/WindowSettings.h"
#include "tests/support/ScopedTempDir.h"

using namespace engine;

namespace {

// The expected boxes are worked by hand: 540 × 960 in 1280 × 720 is limited by height, so the
// width is 720 * 540 / 960 = 405. The offset rounds down, so of the 875 spare columns 437 lie left
// and 438 right.
TEST(LetterboxTest, TheFrameFitsCentredWithItsAspectKept) {
  struct Case {
    int frameW, frameH, outW, outH;
    int x, y, w, h;
  } cases[] = {
      {540, 960, 540, 960, 0, 0, 540, 960},         // the design size: one pixel per pixel
      {540, 960, 1280, 720, 437, 0, 405, 720},      // landscape: bars left and right
      {720, 1280, 720, 1600, 0, 160, 720, 1280},    // taller than 9:16: bars above and below
      {540, 960, 100, 100, 22, 0, 56, 100},         // tiny
      {720, 1280, 3840, 2160, 1312, 0, 1215, 2160}, // 4K
      {540, 960, 1, 1, 0, 0, 1, 1},                 // never less than a pixel
  };
  for (const Case& c : cases) {
    const Letterbox box = Letterbox::fit(c.frameW, c.frameH, c.outW, c.outH);
    // All cases share these lines, so the window size in the message tells which one failed.
    EXPECT_EQ(box.x, c.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(box.y, c.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(box.width, c.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(box.height, c.h) << c.outW << "x" << c.outH;
  }
  // Identity means one frame pixel for each window pixel, not merely a picture without bars: 1080
  // × 1920 has the same aspect and leaves no bars, yet is twice the size.
  EXPECT_TRUE(Letterbox::fit(540, 960, 540, 960).isIdentity());
  EXPECT_FALSE(Letterbox::fit(540, 960, 1080, 1920).isIdentity());
}

TEST(LetterboxTest, WindowPositionsMapBackToTheFrameAndBarsAreOutside) {
  const Letterbox box = Letterbox::fit(540, 960, 1280, 720);
  float fx = 0, fy = 0;
  // The middle of the picture: 202.5 * 540 / 405 = 270 across and 360 * 960 / 720 = 480 down.
  EXPECT_TRUE(box.outputToFrame(437 + 405 / 2.0f, 360, fx, fy));
  EXPECT_NEAR(fx, 270, 0.01);
  EXPECT_NEAR(fy, 480, 0.01);
  // The picture's first column and row belong to it, so position 437, 0 is inside and maps to the
  // frame's corner.
  EXPECT_TRUE(box.outputToFrame(437, 0, fx, fy));
  EXPECT_NEAR(fx, 0, 0.01);
  // A bar: outside, and the nearest edge of the picture.
  EXPECT_FALSE(box.outputToFrame(100, 700, fx, fy));
  // The position is written even when the call returns false. Only the coordinate that lies
  // outside is clamped: 100 is left of 437 and becomes 0, while 700 still maps to 933.3.
  EXPECT_NEAR(fx, 0, 0.01);
  EXPECT_NEAR(fy, 700 * 960 / 720.0f, 0.01);
  EXPECT_FALSE(box.outputToFrame(1200, 10, fx, fy));
  EXPECT_NEAR(fx, 540, 0.01);
}

// The portrait size that fits the window is held between 540 × 960 and 720 × 1280: 1280 × 720 has
// room for only 405 × 720 and gets the minimum, 3840 × 2160 has room for 1215 × 2160 and gets the
// maximum. Between them the frame goes in whole steps of 9 × 16: in 600 × 1000 there is room for
// 62 steps, so 558 × 992.
TEST(LetterboxTest, AWindowDrawsAPortraitFrameBetweenTheDesignSizeAndItsCap) {
  struct Case {
    int pixelW, pixelH, frameW, frameH;
  } cases[] = {{540, 960, 540, 960},   {720, 1280, 720, 1280}, {630, 1120, 630, 1120}, {1280, 720, 540, 960},
               {100, 100, 540, 960},   {3840, 2160, 720, 1280}, {2160, 3840, 720, 1280}, {600, 1000, 558, 992}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    SdlHost::frameSizeFor(c.pixelW, c.pixelH, w, h);
    EXPECT_EQ(w, c.frameW) << c.pixelW << "x" << c.pixelH;
    EXPECT_EQ(h, c.frameH) << c.pixelW << "x" << c.pixelH;
  }
  int w = 0, h = 0;
  SdlHost::fitPortrait(1920, 1050, w, h);
  // Exact equality in whole numbers forces the height to a multiple of 16, so within 1050 it can
  // be at most 1040, with a width of 585.
  EXPECT_EQ(w * 16, h * 9);
  EXPECT_LE(h, 1050);
}

class FrameScalerTest : public ::testing::Test {
 protected:
  // The seed fixes the bytes, so a failure repeats on each run. The alpha bytes are random too,
  // which lets the comparisons notice alpha leaking into the window's colours.
  static std::vector<uint8_t> randomFrame(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (uint8_t& b : rgba) b = static_cast<uint8_t>(random());
    return rgba;
  }
  // The result points into the vector, which must outlive it and must not be resized while it is
  // in use. The pitch counts bytes, hence four for each pixel.
  static WindowPixels pixelsOf(std::vector<uint32_t>& window, int w, int h) {
    WindowPixels out;
    out.pixels = reinterpret_cast<uint8_t*>(window.data());
    out.pitch = w * 4;
    out.width = w;
    out.height = h;
    return out;  // X11's usual layout: 0x00RRGGBB
  }
};

TEST_F(FrameScalerTest, OnePixelPerPixelCopiesTheFrameAndBarsTakeTheirColour) {
  const int w = 9, h = 16;
  const std::vector<uint8_t> frame = randomFrame(w, h, 1);
  const Letterbox box = Letterbox::fit(w, h, 15, 16);
  ASSERT_EQ(box.x, 3);
  // The filler has a nonzero top byte, and the checks below expect zero there, so a pixel that
  // neither call wrote fails.
  std::vector<uint32_t> window(15 * 16, 0xDEADBEEF);
  const WindowPixels out = pixelsOf(window, 15, 16);
  FrameScaler scaler;
  scaler.show(frame.data(), box, RasterClip{0, 0, 15, 16}, out);
  // In hexadecimal these are 1B, 26 and 47, the digits of the colour checked below.
  const uint8_t bar[3] = {27, 38, 71};
  FrameScaler::fillBars(box, bar, out);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < 15; ++x) {
      const uint32_t got = window[static_cast<size_t>(y) * 15 + x];
      if (x < 3 || x >= 12) {
        ASSERT_EQ(got, 0x1B2647u) << x << "," << y;
      } else {
        const uint8_t* p = &frame[(static_cast<size_t>(y) * w + (x - 3)) * 4];
        ASSERT_EQ(got, static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) << x << "," << y;
      }
    }
  }
  // The picture fills the height, so there are bars left and right and no empty ones above or
  // below.
  EXPECT_EQ(FrameScaler::bars(box).size(), 2u);
}

TEST_F(FrameScalerTest, CopyingOnePixelPerPixelWritesWhatShowingWouldInEveryLayout) {
  struct Layout {
    int red, green, blue;
    uint32_t alpha;
  } layouts[] = {{16, 8, 0, 0}, {16, 8, 0, 0xFF000000u}, {0, 8, 16, 0}, {0, 8, 16, 0xFF000000u}, {24, 16, 8, 0xFFu}};
  // Rows of 37 pixels, and of 27 in the smaller area, are no multiple of four or eight, so code
  // that handles several pixels at a time must get the remainder right as well.
  const int w = 37, h = 21;
  const std::vector<uint8_t> frame = randomFrame(w, h, 4);
  const Letterbox box = Letterbox::fit(w, h, w, h);
  for (const Layout& l : layouts) {
    // Both windows start with the same filler, so a pixel written outside the area by just one of
    // the two calls shows up as a difference.
    std::vector<uint32_t> copied(static_cast<size_t>(w) * h, 0x12345678u), shown = copied;
    WindowPixels a = pixelsOf(copied, w, h), b = pixelsOf(shown, w, h);
    for (WindowPixels* out : {&a, &b}) {
      out->redShift = l.red;
      out->greenShift = l.green;
      out->blueShift = l.blue;
      out->alphaMask = l.alpha;
    }
    // A part away from every edge, then the whole frame.
    for (const RasterClip& area : {RasterClip{3, 2, 30, 19}, RasterClip{0, 0, w, h}}) {
      // The copy is given no box, only the frame's width: it applies where frame and window
      // positions are the same.
      FrameScaler::copy(frame.data(), w, area, a);
      FrameScaler scaler;
      scaler.show(frame.data(), box, area, b);
      ASSERT_EQ(copied, shown) << "red at " << l.red << ", area " << area.x0 << "," << area.y0;
    }
  }
}

TEST(FrameAreasTest, JoinedAreasCoverEveryPixelInFewerPiecesForLittleMore) {
  struct Case {
    std::vector<RasterClip> areas;
    size_t pieces;
  } cases[] = {
      // Neighbouring tiles' parts of one button: one piece.
      {{{16, 14, 96, 32}, {96, 14, 121, 32}, {16, 32, 96, 64}, {96, 32, 121, 64}}, 1},
      // Far apart: kept apart.
      {{{0, 0, 40, 40}, {600, 900, 640, 940}}, 2},
      // Two buttons side by side, each in two tiles.
      {{{0, 100, 60, 132}, {0, 132, 60, 170}, {400, 10, 460, 42}, {400, 42, 460, 60}}, 2},
      {{}, 0},
  };
  for (Case& c : cases) {
    // The areas are joined in place, so the originals are kept to compare with.
    const std::vector<RasterClip> before = c.areas;
    FrameScaler::joinAreas(c.areas);
    EXPECT_EQ(c.areas.size(), c.pieces);
    long added = 0;
    for (const RasterClip& r : c.areas) added += static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0);
    for (const RasterClip& r : before) added -= static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0);
    // Joining may cost at most 2048 extra pixels for each original area. The two far corners would
    // need one piece of 640 × 940, some 598,000 pixels more than their own 3,200, so they have to
    // stay apart.
    EXPECT_LE(added, 2048L * static_cast<long>(before.size()));
    for (const RasterClip& r : before) {
      // Areas include their first row and column but not x1 and y1, so tiles that share an edge
      // value touch without overlapping.
      for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
          bool covered = false;
          for (const RasterClip& j : c.areas) covered = covered || (x >= j.x0 && x < j.x1 && y >= j.y0 && y < j.y1);
          ASSERT_TRUE(covered) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(FrameScalerTest, ShowingOnlyTheChangedPartGivesTheWholeFramesPixels) {
  // Up and down: a change shown through its mapped area alone leaves the window as showing the
  // whole new frame would (the area reaches every window pixel the filter takes it into).
  const int fw = 54, fh = 96;
  // Both windows are limited by height: 170 / 96 enlarges the frame about 1.77 times, 40 / 96
  // shrinks it to about 0.42.
  for (const int outW : {130, 31}) {
    const int outH = outW == 130 ? 170 : 40;
    std::vector<uint8_t> frame = randomFrame(fw, fh, 2);
    const Letterbox box = Letterbox::fit(fw, fh, outW, outH);
    std::vector<uint32_t> partial(static_cast<size_t>(outW) * outH, 0), whole = partial;
    // This scaler shows both the old and the changed frame, while the fresh one below sees only
    // the changed frame. Anything wrongly kept from the old one makes the two windows differ.
    FrameScaler scaler;
    scaler.show(frame.data(), box, RasterClip{0, 0, outW, outH}, pixelsOf(partial, outW, outH));
    const RasterClip changed{17, 30, 29, 41};
    std::mt19937 random(3);
    for (int y = changed.y0; y < changed.y1; ++y) {
      for (int x = changed.x0; x < changed.x1; ++x) {
        for (int c = 0; c < 4; ++c) frame[(static_cast<size_t>(y) * fw + x) * 4 + c] = static_cast<uint8_t>(random());
      }
    }
    // Outside this area the window still holds the old picture, so an area one pixel too small
    // would leave old colours at its rim.
    scaler.show(frame.data(), box, box.frameAreaToOutput(changed), pixelsOf(partial, outW, outH));
    FrameScaler fresh;
    fresh.show(frame.data(), box, RasterClip{0, 0, outW, outH}, pixelsOf(whole, outW, outH));
    EXPECT_EQ(partial, whole) << outW << "x" << outH;
  }
}

TEST_F(FrameScalerTest, TwiceTheSizeBlendsNeighboursAndKeepsFlatColoursExact) {
  // A frame half red, half blue, shown twice as large: flat parts stay exact, the seam blends.
  const int fw = 4, fh = 2;
  std::vector<uint8_t> frame(static_cast<size_t>(fw) * fh * 4, 255);
  for (int y = 0; y < fh; ++y) {
    for (int x = 0; x < fw; ++x) {
      uint8_t* p = &frame[(static_cast<size_t>(y) * fw + x) * 4];
      p[0] = x < 2 ? 255 : 0;
      p[1] = 0;
      p[2] = x < 2 ? 0 : 255;
    }
  }
  // Frame and window are both twice as wide as high, so there are no bars and window pixel 0 is
  // the picture's corner.
  const Letterbox box = Letterbox::fit(fw, fh, 8, 4);
  std::vector<uint32_t> window(32, 0);
  FrameScaler scaler;
  scaler.show(frame.data(), box, RasterClip{0, 0, 8, 4}, pixelsOf(window, 8, 4));
  // Pixel 0 samples at -0.25, before the first column, and takes that column's colour. Pixel 2
  // samples at 0.75, between two red columns, and must not lose a step by rounding.
  EXPECT_EQ(window[0], 0xFF0000u);
  EXPECT_EQ(window[2], 0xFF0000u);
  EXPECT_EQ(window[7], 0x0000FFu);
  // Pixel 3 samples the frame at 1.25 (a quarter of the way to blue), pixel 4 at 1.75.
  EXPECT_EQ(window[3], (0xFFu * 192 / 256) << 16 | (0xFFu * 64 / 256));
  // The weights are in 256ths and the result is cut, not rounded: 255 * 64 / 256 gives 63 and 255
  // * 192 / 256 gives 191.
  EXPECT_EQ(window[4], (0xFFu * 64 / 256) << 16 | (0xFFu * 192 / 256));
}

TEST(WindowSettingsTest, SavedAndLoadedAgainAndDamagedFilesGiveNothing) {
  ScopedTempDir dir;
  const std::string path = dir.file("config/hurufall/window.conf");
  WindowSettings s;
  s.valid = s.hasPosition = true;
  // A negative position is kept as it is, since a window may begin left of the screen's origin.
  s.x = -20;
  s.y = 35;
  s.width = 800;
  s.height = 600;
  s.fullScreen = true;
  ASSERT_TRUE(s.save(path));
  const WindowSettings back = WindowSettings::load(path);
  EXPECT_TRUE(back.valid && back.hasPosition && back.fullScreen);
  EXPECT_EQ(back.x, -20);
  EXPECT_EQ(back.y, 35);
  EXPECT_EQ(back.width, 800);
  EXPECT_EQ(back.height, 600);

  struct Case {
    const char* text;
    bool valid, hasPosition;
  } cases[] = {
      {"", false, false},
      {"width 800\n", false, false},                      // half a size
      {"width 800\nheight 0\n", false, false},            // a side of nothing
      {"width 800\nheight 99999999\n", false, false},     // absurd
      {"width 8x0\nheight 600\n", false, false},          // not a number
      {"width 800\nheight 600\n", true, false},           // no place: centred
      {"x 1\nwidth 800\nheight 600\nfullscreen 7\n", true, false},
      {"\x01\x02\xff binary", false, false},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before it is loaded.
    std::ofstream(path, std::ios::trunc) << c.text;
    const WindowSettings got = WindowSettings::load(path);
    EXPECT_EQ(got.valid, c.valid) << c.text;
    // A place needs both coordinates: the case with x alone keeps its size but has no position.
    EXPECT_EQ(got.hasPosition, c.hasPosition) << c.text;
    // No case may turn full screen on, not even the value 7 beside a valid size.
    EXPECT_FALSE(got.fullScreen) << c.text;
  }
  EXPECT_FALSE(WindowSettings::load(dir.file("none")).valid);
}

}  // namespace
