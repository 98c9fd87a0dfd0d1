#pragma once
// An emitter of short-lived textured squares, set up from a particle property list (the keys
// particle designers write: "maxParticles", "duration", "emissionRate", "particleLifespan",
// "angle", colours, sizes, "emitterType", "gravityx", "maxRadius", "textureFileName", ...), from
// a value map with those keys, or by hand through the setters.
//
// Every frame the system emits at its emission rate while it is active and full particles are
// not all alive, ages every particle by the frame step, moves it (gravity mode: speed along the
// emission angle, gravity, radial and tangential acceleration; radius mode: circling the source
// at a radius that changes from the start radius to the end radius) and drops the dead ones. A
// system with a duration stops emitting once it has run that long; one set to remove itself
// leaves its parent when its last particle dies. Each frame its particles go to the renderer as
// one batch of textured quads with the system's blend function.
//
// Randomness comes from the engine's own particle generator, not the game's lrand48 stream, so
// effects never change the game's draws; seed it with setRandomSeed for repeatable runs.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Value.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class ParticleBatchNode;

class ParticleSystem : public Node {
 public:
  enum class Mode { GRAVITY = 0, RADIUS = 1 };
  // Where particles live once emitted: FREE in the world (moving the system leaves them behind),
  // RELATIVE to the system's parent, GROUPED with the system (they move with it).
  enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };

  static constexpr float DURATION_INFINITY = -1.0f;
  static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
  static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;

  struct Particle {
    Vec2 pos;       // offset from the emission point, in the system's space
    Vec2 startPos;  // where it was emitted (see PositionType)
    Color4F color;
    Color4F deltaColor;
    float size = 0.0f;
    float deltaSize = 0.0f;
    float rotation = 0.0f;  // degrees, clockwise
    float deltaRotation = 0.0f;
    float timeToLive = 0.0f;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0.0f;
    float tangentialAccel = 0.0f;
    // radius mode
    float angle = 0.0f;             // radians
    float degreesPerSecond = 0.0f;  // radians a second, despite the name designers use
    float radius = 0.0f;
    float deltaRadius = 0.0f;
  };

  // A property-list file found through FileUtils; its texture name is looked up beside it first.
  static ParticleSystem* create(const std::string& plistFile);
  static ParticleSystem* createWithDictionary(const ValueMap& dictionary, const std::string& dirname = "");
  // An empty emitter to be set up with the setters.
  static ParticleSystem* createWithTotalParticles(int numberOfParticles);

  bool initWithFile(const std::string& plistFile);
  // The texture is "textureFileName", looked up beside the file and then through the search
  // paths, or else the image embedded as "textureImageData" (base64 of a gzip- or zlib-wrapped
  // PNG or JPEG file). A texture that cannot be had leaves the system without one; it still
  // draws (untextured).
  bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname);
  bool initWithTotalParticles(int numberOfParticles);

  // Repeatable particle randomness.
  static void setRandomSeed(uint32_t seed);

  // --- running ------------------------------------------------------------------------------
  // Stops emitting; live particles play out.
  void stopSystem();
  // Starts over: active, elapsed time 0, every live particle dropped.
  void resetSystem();
  bool isActive() const { return m_active; }
  bool isFull() const { return getParticleCount() >= m_totalParticles; }
  int getParticleCount() const { return static_cast<int>(m_particles.size()); }
  const Particle& getParticle(int index) const { return m_particles[static_cast<size_t>(index)]; }
  float getElapsed() const { return m_elapsed; }
  void setAutoRemoveOnFinish(bool autoRemove) { m_autoRemoveOnFinish = autoRemove; }
  bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }

  // --- settings -------------------------------------------------------------------------------
  void setTotalParticles(int total);
  int getTotalParticles() const { return m_totalParticles; }
  void setDuration(float seconds) { m_duration = seconds; }
  float getDuration() const { return m_duration; }
  void setEmissionRate(float perSecond) { m_emissionRate = perSecond; }
  float getEmissionRate() const { return m_emissionRate; }
  void setLife(float seconds) { m_life = seconds; }
  float getLife() const { return m_life; }
  void setLifeVar(float seconds) { m_lifeVar = seconds; }
  float getLifeVar() const { return m_lifeVar; }
  // Degrees, counter-clockwise from +x.
  void setAngle(float degrees) { m_angle = degrees; }
  float getAngle() const { return m_angle; }
  void setAngleVar(float degrees) { m_angleVar = degrees; }
  float getAngleVar() const { return m_angleVar; }

  void setStartColor(const Color4F& c) { m_startColor = c; }
  const Color4F& getStartColor() const { return m_startColor; }
  void setStartColorVar(const Color4F& c) { m_startColorVar = c; }
  const Color4F& getStartColorVar() const { return m_startColorVar; }
  void setEndColor(const Color4F& c) { m_endColor = c; }
  const Color4F& getEndColor() const { return m_endColor; }
  void setEndColorVar(const Color4F& c) { m_endColorVar = c; }
  const Color4F& getEndColorVar() const { return m_endColorVar; }

  void setStartSize(float size) { m_startSize = size; }
  float getStartSize() const { return m_startSize; }
  void setStartSizeVar(float size) { m_startSizeVar = size; }
  float getStartSizeVar() const { return m_startSizeVar; }
  // START_SIZE_EQUAL_TO_END_SIZE keeps each particle's start size.
  void setEndSize(float size) { m_endSize = size; }
  float getEndSize() const { return m_endSize; }
  void setEndSizeVar(float size) { m_endSizeVar = size; }
  float getEndSizeVar() const { return m_endSizeVar; }

  // Degrees.
  void setStartSpin(float degrees) { m_startSpin = degrees; }
  float getStartSpin() const { return m_startSpin; }
  void setStartSpinVar(float degrees) { m_startSpinVar = degrees; }
  float getStartSpinVar() const { return m_startSpinVar; }
  void setEndSpin(float degrees) { m_endSpin = degrees; }
  float getEndSpin() const { return m_endSpin; }
  void setEndSpinVar(float degrees) { m_endSpinVar = degrees; }
  float getEndSpinVar() const { return m_endSpinVar; }

  // The emission point, in the system's space, and how far from it particles may start.
  void setSourcePosition(const Vec2& p) { m_sourcePosition = p; }
  const Vec2& getSourcePosition() const { return m_sourcePosition; }
  void setPosVar(const Vec2& v) { m_posVar = v; }
  const Vec2& getPosVar() const { return m_posVar; }
  void setPositionType(PositionType type) { m_positionType = type; }
  PositionType getPositionType() const { return m_positionType; }

  void setEmitterMode(Mode mode) { m_mode = mode; }
  Mode getEmitterMode() const { return m_mode; }

  // Gravity mode, in units a second (squared for accelerations).
  void setGravity(const Vec2& g) { m_gravity = g; }
  const Vec2& getGravity() const { return m_gravity; }
  void setSpeed(float speed) { m_speed = speed; }
  float getSpeed() const { return m_speed; }
  void setSpeedVar(float speed) { m_speedVar = speed; }
  float getSpeedVar() const { return m_speedVar; }
  void setRadialAccel(float a) { m_radialAccel = a; }
  float getRadialAccel() const { return m_radialAccel; }
  void setRadialAccelVar(float a) { m_radialAccelVar = a; }
  float getRadialAccelVar() const { return m_radialAccelVar; }
  void setTangentialAccel(float a) { m_tangentialAccel = a; }
  float getTangentialAccel() const { return m_tangentialAccel; }
  void setTangentialAccelVar(float a) { m_tangentialAccelVar = a; }
  float getTangentialAccelVar() const { return m_tangentialAccelVar; }
  // Particles turn to face where they fly.
  void setRotationIsDir(bool on) { m_rotationIsDir = on; }
  bool getRotationIsDir() const { return m_rotationIsDir; }

  // Radius mode.
  void setStartRadius(float r) { m_startRadius = r; }
  float getStartRadius() const { return m_startRadius; }
  void setStartRadiusVar(float r) { m_startRadiusVar = r; }
  float getStartRadiusVar() const { return m_startRadiusVar; }
  // START_RADIUS_EQUAL_TO_END_RADIUS keeps the start radius.
  void setEndRadius(float r) { m_endRadius = r; }
  float getEndRadius() const { return m_endRadius; }
  void setEndRadiusVar(float r) { m_endRadiusVar = r; }
  float getEndRadiusVar() const { return m_endRadiusVar; }
  // Degrees a second.
  void setRotatePerSecond(float degrees) { m_rotatePerSecond = degrees; }
  float getRotatePerSecond() const { return m_rotatePerSecond; }
  void setRotatePerSecondVar(float degrees) { m_rotatePerSecondVar = degrees; }
  float getRotatePerSecondVar() const { return m_rotatePerSecondVar; }

  // --- drawing ----------------------------------------------------------------------------------
  void setTexture(Texture2D* texture) { m_texture = texture; }
  Texture2D* getTexture() const { return m_texture.get(); }
  // GL factors: (770, 771) alpha, (1, 771) premultiplied alpha, (770, 1) additive. With a
  // source factor of GL_ONE the particle colours are sent premultiplied by their alpha.
  void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
  const BlendFunc& getBlendFunc() const { return m_blend; }
  void setBlendAdditive(bool additive);
  bool isBlendAdditive() const { return m_blend == BlendFunc::ADDITIVE; }

  void update(float dt) override;
  void onEnter() override;
  void draw(Renderer* renderer, const AffineTransform& transform) override;

  // Appends one quad per particle, in world coordinates, to `command` (the batch node draws
  // its systems this way).
  void appendQuads(RenderCommand& command, const AffineTransform& transform) const;

  ParticleSystem() = default;
  ~ParticleSystem() override;

 private:
  friend class ParticleBatchNode;
  void addParticle();
  void initParticle(Particle& p);
  void updateParticle(Particle& p, float dt) const;

  std::vector<Particle> m_particles;
  int m_totalParticles = 0;
  bool m_active = true;
  bool m_autoRemoveOnFinish = false;
  float m_elapsed = 0.0f;
  float m_emitCounter = 0.0f;

  float m_duration = DURATION_INFINITY;
  float m_emissionRate = 0.0f;
  float m_life = 0.0f, m_lifeVar = 0.0f;
  float m_angle = 0.0f, m_angleVar = 0.0f;
  Color4F m_startColor{1, 1, 1, 1}, m_startColorVar{0, 0, 0, 0};
  Color4F m_endColor{1, 1, 1, 1}, m_endColorVar{0, 0, 0, 0};
  float m_startSize = 0.0f, m_startSizeVar = 0.0f;
  float m_endSize = 0.0f, m_endSizeVar = 0.0f;
  float m_startSpin = 0.0f, m_startSpinVar = 0.0f;
  float m_endSpin = 0.0f, m_endSpinVar = 0.0f;
  Vec2 m_sourcePosition;
  Vec2 m_posVar;
  PositionType m_positionType = PositionType::FREE;
  Mode m_mode = Mode::GRAVITY;

  Vec2 m_gravity;
  float m_speed = 0.0f, m_speedVar = 0.0f;
  float m_radialAccel = 0.0f, m_radialAccelVar = 0.0f;
  float m_tangentialAccel = 0.0f, m_tangentialAccelVar = 0.0f;
  bool m_rotationIsDir = false;

  float m_startRadius = 0.0f, m_startRadiusVar = 0.0f;
  float m_endRadius = 0.0f, m_endRadiusVar = 0.0f;
  float m_rotatePerSecond = 0.0f, m_rotatePerSecondVar = 0.0f;

  RefPtr<Texture2D> m_texture;
  BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
  ParticleBatchNode* m_batchNode = nullptr;  // the parent batch, when there is one
  RenderCommand m_command;
};

}  // namespace engine
