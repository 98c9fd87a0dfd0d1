#pragma once
// Small solid PNG images for the stand-ins that must answer with a picture (profile pictures,
// banners nobody supplied a file for).
#include <cstdint>
#include <string>

namespace devserver {

// An RGB image of width x height (each clamped to 1..1024) with a two-tone diagonal stripe, so a
// placeholder is easy to tell apart from a broken one.
std::string PlaceholderPng(int width, int height, uint32_t rgb);

}  // namespace devserver
