/*
 * Holds three small colour value types that convert into one another. Conversions from a single
 * colour are explicit, so a change of precision or a dropped alpha has to be written out at the
 * call. Going from RGB to a type with alpha needs the alpha passed in, as there is none to copy.
 */
#pragma once
// Colours: 8-bit RGB for node tints, 8-bit RGBA for vertices, float RGBA for clear colours and
// draw-node primitives.
#include <cstdint>

namespace engine {

// Declared ahead because the conversion constructors below name these types before their
// definitions.
struct Color4B;
struct Color4F;

struct Color3B {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;

  constexpr Color3B() = default;
  constexpr Color3B(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
  // Alpha is dropped, not multiplied into the channels.
  explicit Color3B(const Color4B& c);
  bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Color3B& o) const { return !(*this == o); }

  static const Color3B WHITE;
  static const Color3B BLACK;
  static const Color3B RED;
  static const Color3B GREEN;
  static const Color3B BLUE;
  static const Color3B YELLOW;
  static const Color3B GRAY;
};

struct Color4B {
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;

  constexpr Color4B() = default;
  constexpr Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
  Color4B(const Color3B& c, uint8_t alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}
  explicit Color4B(const Color4F& c);
  bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Color4B& o) const { return !(*this == o); }

  static const Color4B WHITE;
  static const Color4B BLACK;
  static const Color4B TRANSPARENT_BLACK;
};

// Channels are nominally 0 to 1 but nothing here enforces it; values outside are clamped only on
// conversion to bytes.
struct Color4F {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color4F() = default;
  constexpr Color4F(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
  explicit Color4F(const Color4B& c);
  Color4F(const Color3B& c, float alpha);
  // Exact comparison: byte 128 converts to about 0.50196, which does not equal 0.5.
  bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Color4F& o) const { return !(*this == o); }

  static const Color4F WHITE;
  static const Color4F BLACK;
  static const Color4F TRANSPARENT_BLACK;
};

}  // namespace engine
