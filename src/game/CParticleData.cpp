/*
 * Holds the game's particle settings in code and turns one of them into a ready particle system.
 * Each setting starts from a shared base and changes what makes it different; the results sit in a
 * table indexed by PAR_ID. Creation checks the id, converts the setting to a designer-style map,
 * lets the engine load that, and then overrides the emission rate and, in gravity mode, the motion
 * values. The overrides must follow the load, which would otherwise replace them.
 */
#include "game/CParticleData.h"

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/Director.h"
#include "engine/scene/ParticleSystem.h"

namespace {

// GL blend factors the table uses.
constexpr int32_t GL_ONE = 1;
constexpr int32_t GL_SRC_ALPHA = 770;
constexpr int32_t GL_ONE_MINUS_SRC_ALPHA = 771;

// InitParticleSystem() tests for this mode as a plain 0, so the two must stay in step.
constexpr int32_t EMITTER_GRAVITY = 0;
constexpr int32_t EMITTER_RADIUS = 1;

// A quiet white puff everything below starts from.
SParticleData Base(int32_t maxParticles, float duration, int32_t emitterType, const char* texture) {
  // The empty braces give the fields not set below a defined start, emissionRate among them. A
  // rate of 0 has a meaning of its own in InitParticleSystem().
  SParticleData d{};
  d.maxParticles = maxParticles;
  d.blendFuncSource = GL_SRC_ALPHA;
  // Additive blending: overlapping particles brighten each other. Settings that need to cover what
  // is behind them replace this pair.
  d.blendFuncDestination = GL_ONE;
  d.duration = duration;
  d.particleLifespan = 0.5f;
  d.particleLifespanVariance = 0.2f;
  d.startColorRed = d.startColorGreen = d.startColorBlue = d.startColorAlpha = 1.0f;
  d.finishColorRed = d.finishColorGreen = d.finishColorBlue = 1.0f;
  // The finish alpha of 0 makes particles fade out instead of vanishing at the end of their life.
  d.finishColorAlpha = 0.0f;
  d.startParticleSize = 32.0f;
  d.startParticleSizeVariance = 8.0f;
  d.finishParticleSize = 8.0f;
  d.emitterType = emitterType;
  d.textureFileName = texture;
  return d;
}

// Endless, because the duration is -1. At 6 a second and 2.5 s of life about 15 are alive at once,
// which is just the maximum; raising either value needs a higher maximum too.
SParticleData Firefly() {
  SParticleData d = Base(15, -1.0f, EMITTER_GRAVITY, "par_firefly.pvr.ccz");
  // This pair suits colours already multiplied by their alpha; with the base's source factor the
  // alpha would be applied twice.
  d.blendFuncSource = GL_ONE;
  d.blendFuncDestination = GL_ONE_MINUS_SRC_ALPHA;
  d.emissionRate = 6.0f;
  d.particleLifespan = 2.5f;
  d.particleLifespanVariance = 0.8f;
  d.angle = 90.0f;
  // 90 plus or minus 180 covers the full circle, so the flies drift in every direction while the
  // weak gravity lifts them.
  d.angleVariance = 180.0f;
  d.startColorRed = 1.0f, d.startColorGreen = 0.95f, d.startColorBlue = 0.6f;
  d.startColorVarianceAlpha = 0.3f;
  d.startParticleSize = 24.0f;
  d.finishParticleSize = 12.0f;
  d.sourcePositionVariancex = 180.0f;
  d.sourcePositionVariancey = 60.0f;
  d.speed = 20.0f;
  d.speedVariance = 10.0f;
  d.gravityy = 10.0f;
  return d;
}

// Endless sparks in all directions. 320 a second living 0.6 s keeps about 192 in the air, below
// the 256 allowed.
SParticleData WinFirework() {
  SParticleData d = Base(256, -1.0f, EMITTER_GRAVITY, "par_win_firework.pvr.ccz");
  d.emissionRate = 320.0f;
  d.particleLifespan = 0.6f;
  d.particleLifespanVariance = 0.3f;
  d.angleVariance = 360.0f;
  d.startColorRed = 1.0f, d.startColorGreen = 0.85f, d.startColorBlue = 0.3f;
  d.startColorVarianceGreen = 0.15f;
  d.finishColorRed = 1.0f, d.finishColorGreen = 0.4f, d.finishColorBlue = 0.1f;
  d.startParticleSize = 20.0f;
  d.finishParticleSize = 4.0f;
  d.speed = 90.0f;
  d.speedVariance = 30.0f;
  return d;
}

// A narrow jet, 20 degrees either side of straight up. At 200 a second for 1.2 s about 240 are
// alive, close to the maximum of 256.
SParticleData Fountain() {
  SParticleData d = Base(256, -1.0f, EMITTER_GRAVITY, "par_win_firework.pvr.ccz");
  d.emissionRate = 200.0f;
  d.particleLifespan = 1.2f;
  d.particleLifespanVariance = 0.3f;
  d.angle = 90.0f;
  d.angleVariance = 20.0f;
  d.startColorRed = 0.6f, d.startColorGreen = 0.9f, d.startColorBlue = 1.0f;
  d.speed = 520.0f;
  d.speedVariance = 60.0f;
  // Speed 520 against 960 reaches the top after about 0.54 s, some 141 units up, and is back at
  // the start height near 1.08 s, just inside the 1.2 s life. Change speed, gravity and life
  // together.
  d.gravityy = -960.0f;
  return d;
}

// A short outward burst: in the designer format particles travel from maxRadius to minRadius, here
// from 10 out to about 90, in spite of the names. They turn about 63 degrees in their 0.35 s.
SParticleData BeadBurn() {
  SParticleData d = Base(60, 0.1f, EMITTER_RADIUS, "par_bead_burn.pvr.ccz");
  d.particleLifespan = 0.35f;
  d.particleLifespanVariance = 0.1f;
  d.angleVariance = 360.0f;
  d.startColorRed = 1.0f, d.startColorGreen = 0.7f, d.startColorBlue = 0.2f;
  d.finishColorRed = 1.0f, d.finishColorGreen = 0.2f, d.finishColorBlue = 0.0f;
  d.maxRadius = 10.0f;
  d.minRadius = 90.0f;
  d.minRadiusVariance = 20.0f;
  d.rotatePerSecond = 180.0f;
  d.rotatePerSecondVariance = 90.0f;
  return d;
}

SParticleData BeadSmoke() {
  SParticleData d = Base(10, 0.15f, EMITTER_RADIUS, "par_bead_smoke.pvr.ccz");
  d.blendFuncSource = GL_SRC_ALPHA;
  // Ordinary alpha blending, so the smoke covers the bead instead of brightening it as the base's
  // additive pair would.
  d.blendFuncDestination = GL_ONE_MINUS_SRC_ALPHA;
  d.particleLifespan = 0.5f;
  d.angleVariance = 360.0f;
  d.startColorAlpha = 0.8f;
  d.startParticleSize = 60.0f;
  d.startParticleSizeVariance = 20.0f;
  // Larger than the start size of 60, so the puffs spread as they fade.
  d.finishParticleSize = 90.0f;
  d.maxRadius = 0.0f;
  d.minRadius = 60.0f;
  d.minRadiusVariance = 10.0f;
  d.rotatePerSecond = 40.0f;
  return d;
}

// Stars shoot out and are held back by the negative radial pull: 250 loses about 90 over 0.45 s
// and ends near 160.
SParticleData TransformStar() {
  SParticleData d = Base(100, 0.2f, EMITTER_GRAVITY, "par_bead_transform_star.pvr.ccz");
  d.particleLifespan = 0.45f;
  d.particleLifespanVariance = 0.15f;
  d.angleVariance = 360.0f;
  d.startColorRed = 1.0f, d.startColorGreen = 0.5f, d.startColorBlue = 0.6f;
  d.startParticleSize = 28.0f;
  d.finishParticleSize = 6.0f;
  d.speed = 250.0f;
  d.speedVariance = 60.0f;
  d.radialAcceleration = -200.0f;
  d.rotationEnd = 360.0f;
  d.rotationEndVariance = 90.0f;
  return d;
}

// Builds on TransformStar(), so a change to the motion, colours or timing there shows here as
// well. Only the picture and the sizes differ, with a start size twice as large.
SParticleData TransformStripe() {
  SParticleData d = TransformStar();
  d.textureFileName = "par_bead_transform_stripe.pvr.ccz";
  d.startParticleSize = 56.0f;
  d.startParticleSizeVariance = 16.0f;
  d.finishParticleSize = 16.0f;
  return d;
}

// The duration is shorter than a frame at 60 a second, so the 256 stars leave practically together
// as one ring and not as a stream.
SParticleData BurstStar() {
  SParticleData d = Base(256, 0.01f, EMITTER_GRAVITY, "par_burst_star_circle.pvr.ccz");
  d.particleLifespan = 0.6f;
  d.particleLifespanVariance = 0.2f;
  d.angleVariance = 360.0f;
  d.startColorRed = 0.89f, d.startColorGreen = 0.56f, d.startColorBlue = 0.36f;
  d.startColorVarianceRed = 0.1f, d.startColorVarianceGreen = 0.1f;
  d.finishColorRed = 0.89f, d.finishColorGreen = 0.3f, d.finishColorBlue = 0.1f;
  d.startParticleSize = 40.0f;
  d.startParticleSizeVariance = 12.0f;
  d.finishParticleSize = 4.0f;
  d.speed = 333.0f;
  d.speedVariance = 80.0f;
  // Takes about 180 off the speed of 333 during the 0.6 s life, so the ring slows as it widens.
  d.radialAcceleration = -300.0f;
  return d;
}

// The reverse of the bursts: particles start 40 out and close in on the centre while growing from
// 80 to 140. A full turn a second gives 144 degrees of swirl in 0.4 s.
SParticleData PortalPass() {
  SParticleData d = Base(6, 0.15f, EMITTER_RADIUS, "par_portal_pass.pvr.ccz");
  d.particleLifespan = 0.4f;
  d.angleVariance = 360.0f;
  d.startParticleSize = 80.0f;
  d.finishParticleSize = 140.0f;
  d.maxRadius = 40.0f;
  d.minRadius = 0.0f;
  d.rotatePerSecond = 360.0f;
  return d;
}

// PAR_ID is the index, so the order here must match the enum. A new setting needs its place in
// both, or ids will fetch a neighbour's effect.
const SParticleData kParticleData[PAR_ID_COUNT] = {
    Firefly(), WinFirework(), Fountain(), BeadBurn(), BeadSmoke(), TransformStar(), TransformStripe(), BurstStar(),
    PortalPass(),
};

// The designer-file form of a setting, without its texture (loaded through the cache below).
engine::ValueMap AsDesignerMap(const SParticleData& d) {
  // The keys are the names the engine's loader looks up, odd spellings such as
  // "radialAccelVariance" included.
  engine::ValueMap m;
  m["maxParticles"] = d.maxParticles;
  m["blendFuncSource"] = d.blendFuncSource;
  m["blendFuncDestination"] = d.blendFuncDestination;
  m["duration"] = d.duration;
  m["emissionRate"] = d.emissionRate;
  m["particleLifespan"] = d.particleLifespan;
  m["particleLifespanVariance"] = d.particleLifespanVariance;
  m["angle"] = d.angle;
  m["angleVariance"] = d.angleVariance;
  const struct {
    const char* m_pcPrefix;
    const float* m_pfRgba;
  } colours[] = {{"startColor", &d.startColorRed},
                 {"startColorVariance", &d.startColorVarianceRed},
                 {"finishColor", &d.finishColorRed},
                 {"finishColorVariance", &d.finishColorVarianceRed}};
  // Joined to the prefix to form the key: "startColorVariance" and "Green" give
  // "startColorVarianceGreen". The order must match that of the fields in SParticleData.
  const char* const channels[] = {"Red", "Green", "Blue", "Alpha"};
  for (const auto& colour : colours) {
    // The four channels of a colour are consecutive fields.
    for (int c = 0; c < 4; ++c) m[std::string(colour.m_pcPrefix) + channels[c]] = colour.m_pfRgba[c];
  }
  m["startParticleSize"] = d.startParticleSize;
  m["startParticleSizeVariance"] = d.startParticleSizeVariance;
  m["finishParticleSize"] = d.finishParticleSize;
  m["finishParticleSizeVariance"] = d.finishParticleSizeVariance;
  m["sourcePositionx"] = d.sourcePositionx;
  m["sourcePositiony"] = d.sourcePositiony;
  m["sourcePositionVariancex"] = d.sourcePositionVariancex;
  m["sourcePositionVariancey"] = d.sourcePositionVariancey;
  m["rotationStart"] = d.rotationStart;
  m["rotationStartVariance"] = d.rotationStartVariance;
  m["rotationEnd"] = d.rotationEnd;
  m["rotationEndVariance"] = d.rotationEndVariance;
  m["emitterType"] = d.emitterType;
  m["gravityx"] = d.gravityx;
  m["gravityy"] = d.gravityy;
  m["speed"] = d.speed;
  m["speedVariance"] = d.speedVariance;
  m["radialAcceleration"] = d.radialAcceleration;
  m["radialAccelVariance"] = d.radialAccelVariance;
  m["tangentialAcceleration"] = d.tangentialAcceleration;
  m["tangentialAccelVariance"] = d.tangentialAccelVariance;
  m["rotationIsDir"] = d.rotationIsDir != 0;
  m["maxRadius"] = d.maxRadius;
  m["maxRadiusVariance"] = d.maxRadiusVariance;
  m["minRadius"] = d.minRadius;
  m["minRadiusVariance"] = d.minRadiusVariance;
  m["rotatePerSecond"] = d.rotatePerSecond;
  m["rotatePerSecondVariance"] = d.rotatePerSecondVariance;
  // A null name leaves the key out, because a std::string cannot be made from a null pointer.
  if (d.textureFileName) m["textureFileName"] = std::string(d.textureFileName);
  return m;
}

}  // namespace

// Does no range check; the caller must pass an id below PAR_ID_COUNT. The pointer leads into the
// constant table and is not the caller's to free.
const SParticleData* CParticleData::GetParticleData(PAR_ID id) { return &kParticleData[id]; }

float CParticleData::GravityScaleDivisor(float s) {
  if (s < 1.0f) return 1.0f - (1.0f - s) * 0.1f;
  if (s > 1.0f) return 1.0f + (s - 1.0f) * 0.1f;
  return 1.0f;
}

// Returns false on a null argument or when the engine rejects the map, and then none of the
// overrides below are applied.
bool CParticleData::InitParticleSystem(engine::ParticleSystem* system, const SParticleData* data) {
  if (!system || !data) return false;
  if (!system->initWithDictionary(AsDesignerMap(*data), "")) return false;

  // A rate of 0 spends the particles over the duration. An endless setting has no duration to
  // spread them over; it keeps itself full over one life span instead of never emitting.
  float rate = data->emissionRate;
  // For example, 60 particles over 0.1 s become 600 a second. When neither duration nor life is
  // above 0 there is nothing to divide by and the rate stays 0.
  if (rate == 0.0f) {
    if (data->duration > 0.0f) {
      rate = static_cast<float>(data->maxParticles) / data->duration;
    } else if (data->particleLifespan > 0.0f) {
      rate = static_cast<float>(data->maxParticles) / data->particleLifespan;
    }
  }
  system->setEmissionRate(rate);

  // Radius mode moves by radius and turning, so these values apply to gravity mode alone. Dividing
  // speed and acceleration by the same factor keeps the timing and shrinks the path: at a scale of
  // 2, a speed of 250 becomes about 227.
  if (data->emitterType == 0) {
    const float f = GravityScaleDivisor(engine::Director::getInstance()->getContentScaleFactor());
    system->setGravity(engine::Vec2(data->gravityx / f, data->gravityy / f));
    system->setSpeed(data->speed / f);
    system->setSpeedVar(data->speedVariance / f);
    system->setRadialAccel(data->radialAcceleration / f);
    system->setRadialAccelVar(data->radialAccelVariance / f);
    system->setTangentialAccel(data->tangentialAcceleration / f);
    system->setTangentialAccelVar(data->tangentialAccelVariance / f);
  }
  return true;
}

// Checks the id here because the table lookup does not. A bad id is logged and gives null, so
// callers must be ready for that.
engine::ParticleSystem* CParticleData::CreateParticleSystem(PAR_ID id) {
  if (id < 0 || id >= PAR_ID_COUNT) {
    engine::log("[CParticleData] no particle setting %d", static_cast<int>(id));
    return nullptr;
  }
  engine::ParticleSystem* system = new (std::nothrow) engine::ParticleSystem();
  // The && stops before the setup when the allocation gave null, and the combined result tells
  // finishCreate() whether the system is usable.
  return engine::finishCreate(system, system && InitParticleSystem(system, GetParticleData(id)));
}
