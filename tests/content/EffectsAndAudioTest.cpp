// Particle settings, the coin animation, fonts and sounds: each reads back with every key or
// property the game relies on, and each sound and font opens with the libraries that play it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ContentTestSupport.h"
#include "engine/base/Plist.h"

#ifdef HF_CONTENT_WITH_SDL
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#endif

using content_test::Built;
using content_test::FileExists;
using content_test::Manifest;
using content_test::ReadFile;

namespace {

// The keys of one particle setting, in the order of the game's particle record.
const char* const kParticleKeys[] = {
    "maxParticles", "blendFuncSource", "blendFuncDestination", "duration", "emissionRate", "particleLifespan",
    "particleLifespanVariance", "angle", "angleVariance", "startColorRed", "startColorGreen", "startColorBlue",
    "startColorAlpha", "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
    "startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha",
    "finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue", "finishColorVarianceAlpha",
    "startParticleSize", "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance",
    "sourcePositionx", "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey", "rotationStart",
    "rotationStartVariance", "rotationEnd", "rotationEndVariance", "emitterType", "gravityx", "gravityy", "speed",
    "speedVariance", "radialAcceleration", "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance",
    "rotationIsDir", "maxRadius", "maxRadiusVariance", "minRadius", "minRadiusVariance", "rotatePerSecond",
    "rotatePerSecondVariance", "textureFileName"};

// A file that is missing or does not parse is reported with its name but does not stop the test;
// the caller gets whatever the map holds and its own checks go on.
engine::ValueMap LoadPlist(const std::string& name) {
  engine::ValueMap map;
  EXPECT_TRUE(engine::valueMapFromPlistText(ReadFile(Built(name)), map)) << name;
  return map;
}

}  // namespace

TEST(ContentEffects, ParticleSettingsCarryEveryKeyAndTheirTellingValues) {
  // The few values that tell one setting from another. The other keys are only checked for being
  // there.
  struct Telling {
    int id, particles, emitter;
    float duration;
    const char* texture;
  };
  const Telling table[] = {
      {0, 15, 0, -1, "par_firefly.pvr.ccz"},       {1, 256, 0, -1, "par_win_firework.pvr.ccz"},
      {2, 256, 0, -1, "par_win_firework.pvr.ccz"}, {3, 60, 1, 0.1f, "par_bead_burn.pvr.ccz"},
      {4, 10, 1, 0.15f, "par_bead_smoke.pvr.ccz"}, {5, 100, 0, 0.2f, "par_bead_transform_star.pvr.ccz"},
      {6, 100, 0, 0.2f, "par_bead_transform_stripe.pvr.ccz"}, {7, 256, 0, 0.01f, "par_burst_star_circle.pvr.ccz"},
      {8, 6, 1, 0.15f, "par_portal_pass.pvr.ccz"}};
  for (const Telling& t : table) {
    const std::string name = "particles/par_setting_" + std::to_string(t.id) + ".plist";
    SCOPED_TRACE(name);
    engine::ValueMap s = LoadPlist(name);
    // Equal size together with the presence of each listed key means that the file has exactly
    // these keys and no extra ones. This must come before the lookups below, because [] on a map
    // adds a key that is missing.
    EXPECT_EQ(s.size(), sizeof(kParticleKeys) / sizeof(kParticleKeys[0]));
    for (const char* key : kParticleKeys) EXPECT_TRUE(s.count(key)) << key;
    EXPECT_EQ(s["maxParticles"].asInt(), t.particles);
    EXPECT_EQ(s["emitterType"].asInt(), t.emitter);
    // Compares within a few rounding steps, since decimals such as 0.1 and 0.15 have no exact
    // binary form.
    EXPECT_FLOAT_EQ(s["duration"].asFloat(), t.duration);
    EXPECT_EQ(s["textureFileName"].asString(), t.texture);
    // Textures lie at the top of the built assets, not in the particles folder beside the
    // settings.
    EXPECT_TRUE(FileExists(Built(t.texture)));
  }
  // Blend pairs the effects are known by: alpha (1, 771) for the sparkle, additive (770, 1) for fire.
  engine::ValueMap sparkle = LoadPlist("particles/par_setting_0.plist");
  EXPECT_EQ(sparkle["blendFuncSource"].asInt(), 1);
  EXPECT_EQ(sparkle["blendFuncDestination"].asInt(), 771);
  engine::ValueMap spark = LoadPlist("particles/par_setting_1.plist");
  // The destination factor is 1 here against 771 for the sparkle, which is what makes overlapping
  // sparks add up to a brighter colour.
  EXPECT_EQ(spark["blendFuncDestination"].asInt(), 1);
  EXPECT_FLOAT_EQ(spark["speed"].asFloat(), 90);
  EXPECT_FLOAT_EQ(spark["angleVariance"].asFloat(), 360);
  engine::ValueMap fountain = LoadPlist("particles/par_setting_2.plist");
  EXPECT_FLOAT_EQ(fountain["angle"].asFloat(), 90);
  EXPECT_FLOAT_EQ(fountain["speed"].asFloat(), 520);
  EXPECT_FLOAT_EQ(fountain["gravityy"].asFloat(), -960);
  engine::ValueMap bomb = LoadPlist("particles/par_setting_7.plist");
  EXPECT_FLOAT_EQ(bomb["startColorRed"].asFloat(), 0.89f);
  EXPECT_FLOAT_EQ(bomb["startColorGreen"].asFloat(), 0.56f);
  EXPECT_FLOAT_EQ(bomb["startColorBlue"].asFloat(), 0.36f);
  EXPECT_FLOAT_EQ(bomb["speed"].asFloat(), 333);
}

TEST(ContentEffects, CoinAnimationUsesFramesOfTheAlwaysLoadedSheet) {
  engine::ValueMap file = LoadPlist("dict_animation.xml");
  // A reference into file, so file must stay alive as long as coin and frames are used.
  engine::ValueMap& coin = file["animations"].asValueMap()["coin_tap"].asValueMap();
  ASSERT_FALSE(coin.empty());
  EXPECT_GT(coin["delay"].asFloat(), 0.f);
  EXPECT_GE(coin["loops"].asInt(), 1);
  const engine::ValueVector& frames = coin["frames"].asValueVector();
  // Stops the test before front() could be called on an empty list. One frame alone would not be
  // an animation.
  ASSERT_GE(frames.size(), 2u);
  // The flying coin starts as "game_efx_coin_01.png", so that frame leads the animation.
  EXPECT_EQ(frames.front().asString(), "game_efx_coin_01.png");
  // The frame names are checked against the manifest's list for this one sheet, so a frame that
  // exists only in another sheet fails.
  const Json::Value& efx = Manifest()["sheets"]["game_efx.plist"]["frames"];
  for (const engine::Value& f : frames) EXPECT_TRUE(efx.isMember(f.asString())) << f.asString();
}

#ifdef HF_CONTENT_WITH_SDL

TEST(ContentAudio, EverySoundDecodesToAFittingLength) {
  // The dummy driver lets the test run on a machine without a sound device. SDL reads the variable
  // when audio starts, so it has to be set before SDL_Init.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  Mix_Init(MIX_INIT_MP3);
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // Asks for the format the mixer really opened with, because the length below is worked out from
  // that rate and channel count.
  Mix_QuerySpec(&rate, &format, &channels);
  const Json::Value& sounds = Manifest()["sounds"];
  // Keeps an empty or unreadable manifest from passing with a loop that checks nothing.
  ASSERT_GT(sounds.size(), 20u);
  for (const std::string& name : sounds.getMemberNames()) {
    SCOPED_TRACE(name);
    // Decodes the whole file into memory and converts it to the mixer's format, so alen counts
    // bytes of output, not of the file.
    Mix_Chunk* chunk = Mix_LoadWAV(Built(name).c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    // Bytes divided by bytes per second; the 2 is the size of a 16-bit sample. At 44100 Hz stereo
    // that is 176400 bytes a second, so a chunk of 352800 bytes lasts 2 seconds.
    double seconds = double(chunk->alen) / (rate * channels * 2);
    const std::string kind = sounds[name]["kind"].asString();
    if (kind == "music") {
      // Long enough to carry a melody, short enough to stay small; the two first play tracks end
      // and chain, so they must not be endless.
      EXPECT_GT(seconds, 5.0);
      EXPECT_LT(seconds, 40.0);
    } else if (kind == "silence") {
      // Silence has a lower bound only, and its loudness is not measured.
      EXPECT_GT(seconds, 0.5);
    } else {
      // Any other kind counts as a short effect, which must last under 3 seconds and be loud
      // enough to hear.
      EXPECT_GT(seconds, 0.02);
      EXPECT_LT(seconds, 3.0);
      // Something is audible.
      int peak = 0;
      const Sint16* s = reinterpret_cast<const Sint16*>(chunk->abuf);
      // The buffer is in bytes, hence alen / 2 samples, with both channels mixed into one peak.
      // Widening to int before abs lets the lowest sample, -32768, become 32768 without overflow.
      for (Uint32 i = 0; i < chunk->alen / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
      // About 9 percent of the 16-bit full scale of 32767, so near-silent files fail.
      EXPECT_GT(peak, 3000);
    }
    // Chunks are freed before the mixer closes, and the mixer closes before SDL shuts down.
    Mix_FreeChunk(chunk);
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_Quit();
}

TEST(ContentAudio, FontsOpenAndCoverTheGamesLetters) {
  ASSERT_EQ(TTF_Init(), 0);
  for (const std::string& name : Manifest()["fonts"].getMemberNames()) {
    SCOPED_TRACE(name);
    TTF_Font* font = TTF_OpenFont(Built(name).c_str(), 32);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    // The characters are plain ASCII, so each char value is also its Unicode code point. The loop
    // ends at the terminating zero.
    for (const char* c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?:,./"; *c; ++c) {
      EXPECT_TRUE(TTF_GlyphIsProvided(font, static_cast<Uint16>(*c))) << *c;
    }
    TTF_CloseFont(font);
    // The manifest names a licence file for each font. ReadFile gives an empty string for a
    // missing file, so the search below fails in that case as well.
    std::string licence = ReadFile(Built(Manifest()["fonts"][name]["licence_file"].asString()));
    EXPECT_NE(licence.find("SIL"), std::string::npos) << "licence text missing";
  }
  TTF_Quit();
}

#endif
