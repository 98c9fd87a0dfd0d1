#pragma once
// The particle effects of the puzzle screen as a fixed table of settings, indexed by PAR_ID, and
// the way a particle system is set up from one of them.
#include <cstddef>
#include <cstdint>

namespace engine {
class ParticleSystem;
}

enum PAR_ID : int32_t {
  PAR_ID_FIREFLY = 0,           // game-over score panel sparkle, level-up dialog
  PAR_ID_OBJECTIVE_REFRESH = 1, // spark sweeping along the question strip
  PAR_ID_FOUNTAIN = 2,          // unused
  PAR_ID_BEAD_BURN = 3,         // multi score tile tapped
  PAR_ID_BEAD_SMOKE = 4,        // balloon popped
  PAR_ID_TRANSFORM_STAR = 5,    // heart tile tapped
  PAR_ID_TRANSFORM_STRIPE = 6,  // unused
  PAR_ID_BURST_STAR = 7,        // bomb tapped
  PAR_ID_PORTAL_PASS = 8,       // unused
  PAR_ID_COUNT = 9,
};

// One particle-system setting. The fields carry the names of the particle designer's property
// list keys they mirror, in the order the table has always kept them: 54 four-byte slots, the
// last one pointing at the texture's file name. Every field not marked otherwise is a float.
struct SParticleData {
  int32_t maxParticles;
  int32_t blendFuncSource;  // GL blend factors
  int32_t blendFuncDestination;
  float duration;  // -1: endless
  float emissionRate;  // 0: the particles spread over the duration
  float particleLifespan, particleLifespanVariance;
  float angle, angleVariance;
  float startColorRed, startColorGreen, startColorBlue, startColorAlpha;
  float startColorVarianceRed, startColorVarianceGreen, startColorVarianceBlue, startColorVarianceAlpha;
  float finishColorRed, finishColorGreen, finishColorBlue, finishColorAlpha;
  float finishColorVarianceRed, finishColorVarianceGreen, finishColorVarianceBlue, finishColorVarianceAlpha;
  float startParticleSize, startParticleSizeVariance;
  float finishParticleSize, finishParticleSizeVariance;
  float sourcePositionx, sourcePositiony;
  float sourcePositionVariancex, sourcePositionVariancey;
  float rotationStart, rotationStartVariance;
  float rotationEnd, rotationEndVariance;
  int32_t emitterType;  // 0 gravity, 1 radius
  float gravityx, gravityy;
  float speed, speedVariance;
  float radialAcceleration, radialAccelVariance;
  float tangentialAcceleration, tangentialAccelVariance;
  int32_t rotationIsDir;  // a bool in a four-byte slot
  float maxRadius, maxRadiusVariance;
  float minRadius, minRadiusVariance;
  float rotatePerSecond, rotatePerSecondVariance;
  const char* textureFileName;
};
static_assert(offsetof(SParticleData, rotatePerSecondVariance) == 52 * 4, "53 four-byte settings before the texture name");

class CParticleData {
 public:
  // The setting of an effect. Ids 0 to 8 exist; there is no check beyond them.
  static const SParticleData* GetParticleData(PAR_ID id);

  // The divisor of the gravity-mode speeds and accelerations for a content scale factor s:
  // effects keep roughly their designed look on screens of every density, changing by a tenth of
  // the scale's distance from 1.
  static float GravityScaleDivisor(float s);

  // Sets a fresh system up from a setting, as from a designer file with the same keys, except
  // that the emission rate comes from the setting's own rule and gravity-mode motion is divided
  // by GravityScaleDivisor of the Director's content scale. A missing texture leaves the system
  // untextured and still succeeds.
  static bool InitParticleSystem(engine::ParticleSystem* system, const SParticleData* data);
  // An autoreleased system of the effect; null when it cannot be set up.
  static engine::ParticleSystem* CreateParticleSystem(PAR_ID id);
};
