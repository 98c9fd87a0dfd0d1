/*
 * Simulates and draws a particle emitter, set up from a particle count, a dictionary or a designer
 * file. initWithFile loads a dictionary and hands it to initWithDictionary, which calls
 * initWithTotalParticles first because a derived emission rate depends on the total. While the
 * system is active, update emits particles through initParticle; it then ages the list, moves the
 * survivors with updateParticle and drops the dead. appendQuads turns the list into vertices,
 * called by the system's own draw or by a ParticleBatchNode. The systems share one random
 * generator, so what one emits affects the values the next one draws.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include <zlib.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Scheduler.h"
#include "engine/scene/DrawCommand.h"
#include "engine/scene/ParticleBatchNode.h"
#include "engine/scene/TextureCache.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
// Sums of exact frame steps land within this of the times they aim at.
constexpr float kTimeEpsilon = static_cast<float>(Scheduler::kTimeEpsilon);
// Four vertices a particle, indexed with 16 bits.
constexpr int kMaxParticles = 16383;
constexpr uint32_t kGlOne = 1;

// One generator serves every system and starts from a fixed seed, so its sequence is the same in
// each run until setRandomSeed changes it.
std::mt19937& generator() {
  static std::mt19937 engine(5489u);
  return engine;
}

// Uniform in [-1, 1), from 24 bits of the generator (the same on every platform).
float randomMinus1To1() {
  // A float holds 24 bits exactly, so the largest value, 16777215, gives 16777215 / 8388608 - 1,
  // just under 1, and cannot round up to it.
  uint32_t bits = generator()() >> 8;
  return static_cast<float>(bits) / 8388608.0f - 1.0f;
}

float number(const ValueMap& map, const char* key, float fallback = 0.0f) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second.asFloat();
}

int integer(const ValueMap& map, const char* key, int fallback = 0) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second.asInt();
}

// Joins the prefix with a channel name to form keys such as startColorRed. An absent channel reads
// as 0, so a missing alpha means fully transparent and a missing variance means no spread.
Color4F colour(const ValueMap& map, const std::string& prefix) {
  return Color4F(number(map, (prefix + "Red").c_str()), number(map, (prefix + "Green").c_str()),
                 number(map, (prefix + "Blue").c_str()), number(map, (prefix + "Alpha").c_str()));
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

Color4F varied(const Color4F& base, const Color4F& var) {
  return Color4F(clamp01(base.r + var.r * randomMinus1To1()), clamp01(base.g + var.g * randomMinus1To1()),
                 clamp01(base.b + var.b * randomMinus1To1()), clamp01(base.a + var.a * randomMinus1To1()));
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// Embedded textures: base64 text of a gzip- or zlib-wrapped image file.
constexpr size_t kMaxEmbeddedImageBytes = 16u << 20;

bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  uint32_t bits = 0;
  int count = 0;
  bool padded = false;
  for (char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+') v = 62;
    else if (ch == '/') v = 63;
    else if (ch == '=') { padded = true; continue; }
    else if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') continue;
    else return false;
    if (padded) return false;  // nothing may follow the padding
    bits = (bits << 6) | static_cast<uint32_t>(v);
    // Four characters carry 24 bits and give three bytes: TWFu has the values 19, 22, 5 and 46 and
    // yields the bytes 77, 97 and 110.
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // One leftover character holds 6 bits, too few for a byte. Two hold 12 bits, of which the low 4
  // are filler: TQ gives 19 * 64 + 16 = 1232, and 1232 >> 4 is 77. Three hold 18 bits and give two
  // bytes.
  if (count == 1) return false;
  if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<uint8_t>(bits >> 10));
    out.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return !out.empty();
}

// Inflates a gzip or zlib stream, refusing to grow past `limit`.
bool inflateWrapped(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t limit) {
  z_stream zs{};
  // 15 is the largest window size, and adding 32 makes zlib detect a gzip or zlib header by
  // itself.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  out.clear();
  int ret = Z_OK;
  uint8_t chunk[16384];
  while (ret == Z_OK) {
    zs.next_out = chunk;
    zs.avail_out = sizeof(chunk);
    ret = inflate(&zs, Z_NO_FLUSH);
    if (ret != Z_OK && ret != Z_STREAM_END) break;
    out.insert(out.end(), chunk, chunk + (sizeof(chunk) - zs.avail_out));
    // Checked after each chunk, so the output passes the limit by at most 16384 bytes before the
    // stream is abandoned. The error code makes the function return false.
    if (out.size() > limit) {
      ret = Z_MEM_ERROR;
      break;
    }
    // Input used up with output space to spare means the stream stopped short of its end. If the
    // chunk is completely full, zlib may still hold pending output, so the loop goes round again.
    if (ret == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;  // truncated
  }
  inflateEnd(&zs);
  return ret == Z_STREAM_END;
}

Texture2D* embeddedTexture(const std::string& data, const std::string& name) {
  std::vector<uint8_t> packed, file;
  Image image;
  if (!decodeBase64(data, packed) || !inflateWrapped(packed, file, kMaxEmbeddedImageBytes) ||
      !image.initWithImageData(file.data(), file.size())) {
    engine::log("ParticleSystem: the embedded texture could not be decoded");
    return nullptr;
  }
  // Without a file name the key is a hash of the encoded text, so the same embedded data maps to
  // the same cache key.
  std::string key = name.empty() ? "particle-texture-" + std::to_string(std::hash<std::string>()(data)) : name;
  return TextureCache::getInstance()->addImage(image, key);
}

}  // namespace

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::setRandomSeed(uint32_t seed) { generator().seed(seed); }

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  ParticleSystem* system = new (std::nothrow) ParticleSystem();
  return finishCreate(system, system && system->initWithFile(plistFile));
}

ParticleSystem* ParticleSystem::createWithDictionary(const ValueMap& dictionary, const std::string& dirname) {
  ParticleSystem* system = new (std::nothrow) ParticleSystem();
  return finishCreate(system, system && system->initWithDictionary(dictionary, dirname));
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
  ParticleSystem* system = new (std::nothrow) ParticleSystem();
  return finishCreate(system, system && system->initWithTotalParticles(numberOfParticles));
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
  if (!Node::init()) return false;
  if (numberOfParticles <= 0) {
    engine::log("ParticleSystem: a system needs at least one particle (got %d)", numberOfParticles);
    return false;
  }
  setTotalParticles(numberOfParticles);
  m_active = true;
  scheduleUpdate();
  return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
  FileUtils* files = FileUtils::getInstance();
  std::string path = files->fullPathForFilename(plistFile);
  if (path.empty()) {
    engine::log("ParticleSystem: particle file %s not found", plistFile.c_str());
    return false;
  }
  ValueMap map = files->getValueMapFromFile(path);
  if (map.empty()) {
    engine::log("ParticleSystem: particle file %s could not be read", plistFile.c_str());
    return false;
  }
  // Keeps the trailing slash: fx/fire.plist gives fx/. Without a slash, npos + 1 wraps to 0 and
  // the dirname is empty, which makes initWithDictionary skip the look beside the file.
  std::string dirname = path.substr(0, path.rfind('/') + 1);
  return initWithDictionary(map, dirname);
}

bool ParticleSystem::initWithDictionary(const ValueMap& map, const std::string& dirname) {
  if (!initWithTotalParticles(integer(map, "maxParticles"))) return false;

  m_angle = number(map, "angle");
  m_angleVar = number(map, "angleVariance");
  m_duration = number(map, "duration", DURATION_INFINITY);
  if (map.count("blendFuncSource") && map.count("blendFuncDestination")) {
    m_blend.src = static_cast<uint32_t>(integer(map, "blendFuncSource"));
    m_blend.dst = static_cast<uint32_t>(integer(map, "blendFuncDestination"));
  }
  m_startColor = colour(map, "startColor");
  m_startColorVar = colour(map, "startColorVariance");
  m_endColor = colour(map, "finishColor");
  m_endColorVar = colour(map, "finishColorVariance");
  m_startSize = number(map, "startParticleSize");
  m_startSizeVar = number(map, "startParticleSizeVariance");
  m_endSize = number(map, "finishParticleSize");
  m_endSizeVar = number(map, "finishParticleSizeVariance");
  // The source position of a designer file is where the node stands.
  setPosition(number(map, "sourcePositionx"), number(map, "sourcePositiony"));
  m_posVar = Vec2(number(map, "sourcePositionVariancex"), number(map, "sourcePositionVariancey"));
  m_startSpin = number(map, "rotationStart");
  m_startSpinVar = number(map, "rotationStartVariance");
  m_endSpin = number(map, "rotationEnd");
  m_endSpinVar = number(map, "rotationEndVariance");
  int positionType = integer(map, "positionType", 0);
  m_positionType = positionType == 1 ? PositionType::RELATIVE : positionType == 2 ? PositionType::GROUPED : PositionType::FREE;

  int emitter = integer(map, "emitterType");
  if (emitter != 0 && emitter != 1) {
    engine::log("ParticleSystem: unknown emitter type %d", emitter);
    return false;
  }
  m_mode = emitter == 1 ? Mode::RADIUS : Mode::GRAVITY;
  m_gravity = Vec2(number(map, "gravityx"), number(map, "gravityy"));
  m_speed = number(map, "speed");
  m_speedVar = number(map, "speedVariance");
  m_radialAccel = number(map, "radialAcceleration");
  m_radialAccelVar = number(map, "radialAccelVariance");
  m_tangentialAccel = number(map, "tangentialAcceleration");
  m_tangentialAccelVar = number(map, "tangentialAccelVariance");
  auto dirIt = map.find("rotationIsDir");
  m_rotationIsDir = dirIt != map.end() && dirIt->second.asBool();
  m_startRadius = number(map, "maxRadius");
  m_startRadiusVar = number(map, "maxRadiusVariance");
  m_endRadius = number(map, "minRadius");
  m_endRadiusVar = number(map, "minRadiusVariance");
  m_rotatePerSecond = number(map, "rotatePerSecond");
  m_rotatePerSecondVar = number(map, "rotatePerSecondVariance");

  m_life = number(map, "particleLifespan");
  m_lifeVar = number(map, "particleLifespanVariance");
  // Without a rate of its own, a timed system spends its particles over its duration and an
  // endless one keeps itself full.
  m_emissionRate = number(map, "emissionRate");
  // With 300 particles, a duration of 3 seconds gives 100 a second, and an endless system with a
  // lifespan of 2 seconds gives 150. The lifespan is taken without its variance. If neither is
  // above 0 the rate stays at 0 or less and update emits nothing.
  if (m_emissionRate <= 0.0f) {
    if (m_duration > 0.0f) m_emissionRate = static_cast<float>(m_totalParticles) / m_duration;
    else if (m_life > 0.0f) m_emissionRate = static_cast<float>(m_totalParticles) / m_life;
  }

  auto texIt = map.find("textureFileName");
  std::string textureName = texIt == map.end() ? std::string() : texIt->second.asString();
  if (!textureName.empty()) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = nullptr;
    // Beside the particle file first, then wherever the search paths find it.
    if (!dirname.empty() && textureName[0] != '/' && FileUtils::getInstance()->isFileExist(dirname + textureName)) {
      texture = cache->addImage(dirname + textureName);
    }
    if (texture == nullptr) texture = cache->addImage(textureName);
    setTexture(texture);
  }
  // Files that carry their texture inside them, used when the named file is not there.
  auto dataIt = map.find("textureImageData");
  if (!m_texture && dataIt != map.end() && !dataIt->second.asString().empty()) {
    setTexture(embeddedTexture(dataIt->second.asString(), textureName));
  }
  if (!m_texture && !textureName.empty()) {
    engine::log("ParticleSystem: texture %s not loaded; drawing without it", textureName.c_str());
  }
  return true;
}

// --- running ----------------------------------------------------------------------------------

void ParticleSystem::setTotalParticles(int total) {
  if (total > kMaxParticles) {
    engine::log("ParticleSystem: %d particles is more than %d; using %d", total, kMaxParticles, kMaxParticles);
    total = kMaxParticles;
  }
  m_totalParticles = std::max(0, total);
  // Lowering the total cuts the newest particles, since update keeps the list in emission order.
  // The reserve that follows lets addParticle append up to the total without moving the storage.
  if (static_cast<int>(m_particles.size()) > m_totalParticles) m_particles.resize(static_cast<size_t>(m_totalParticles));
  m_particles.reserve(static_cast<size_t>(m_totalParticles));
}

// Ends emission only: live particles go on until their time runs out.
void ParticleSystem::stopSystem() {
  m_active = false;
  m_emitCounter = 0.0f;
}

void ParticleSystem::resetSystem() {
  m_active = true;
  // Without this a timed system that had run out would stop again at its next update.
  m_elapsed = 0.0f;
  m_emitCounter = 0.0f;
  m_particles.clear();
}

void ParticleSystem::setBlendAdditive(bool additive) {
  if (additive) {
    m_blend = BlendFunc::ADDITIVE;
  } else {
    m_blend = m_texture && !m_texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_NON_PREMULTIPLIED
                                                               : BlendFunc::ALPHA_PREMULTIPLIED;
  }
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  // A system taken out with cleanup and put back keeps running.
  if (!getScheduler()->isUpdateScheduled(this)) scheduleUpdate();
}

void ParticleSystem::addParticle() {
  m_particles.emplace_back();
  initParticle(m_particles.back());
}

// Each random call advances the shared generator, so adding, dropping or reordering one here
// changes the particles that follow for a given seed. A variance spreads its base both ways: a
// lifespan of 2 with variance 0.5 lands between 1.5 and 2.5.
void ParticleSystem::initParticle(Particle& p) {
  p.timeToLive = std::max(0.0f, m_life + m_lifeVar * randomMinus1To1());
  float ttl = p.timeToLive;
  // Turns a change over the whole life into a rate: a size going from 10 to 30 in 2 seconds grows
  // by 10 a second. A zero lifespan would divide by zero, so its rate is 0.
  auto perSecond = [ttl](float change) { return ttl > 0.0f ? change / ttl : 0.0f; };

  p.pos = Vec2(m_sourcePosition.x + m_posVar.x * randomMinus1To1(), m_sourcePosition.y + m_posVar.y * randomMinus1To1());

  Color4F start = varied(m_startColor, m_startColorVar);
  Color4F end = varied(m_endColor, m_endColorVar);
  p.color = start;
  p.deltaColor = Color4F(perSecond(end.r - start.r), perSecond(end.g - start.g), perSecond(end.b - start.b),
                         perSecond(end.a - start.a));

  float startSize = std::max(0.0f, m_startSize + m_startSizeVar * randomMinus1To1());
  p.size = startSize;
  if (m_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
    p.deltaSize = 0.0f;
  } else {
    float endSize = std::max(0.0f, m_endSize + m_endSizeVar * randomMinus1To1());
    p.deltaSize = perSecond(endSize - startSize);
  }

  float startSpin = m_startSpin + m_startSpinVar * randomMinus1To1();
  float endSpin = m_endSpin + m_endSpinVar * randomMinus1To1();
  p.rotation = startSpin;
  p.deltaRotation = perSecond(endSpin - startSpin);

  // startPos records where the node stood at emission, in world space for FREE and in the parent's
  // space for RELATIVE, so appendQuads can offset the particle as the node moves on. GROUPED
  // particles travel with the node and need no offset.
  switch (m_positionType) {
    case PositionType::FREE: p.startPos = convertToWorldSpace(Vec2::ZERO); break;
    case PositionType::RELATIVE: p.startPos = getPosition(); break;
    case PositionType::GROUPED: p.startPos = Vec2::ZERO; break;
  }

  float angle = (m_angle + m_angleVar * randomMinus1To1()) * kDegToRad;
  if (m_mode == Mode::GRAVITY) {
    float speed = m_speed + m_speedVar * randomMinus1To1();
    p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAccel = m_radialAccel + m_radialAccelVar * randomMinus1To1();
    p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * randomMinus1To1();
    // Rotation is clockwise, the flight angle counter-clockwise.
    if (m_rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) / kDegToRad;
  } else {
    p.radius = m_startRadius + m_startRadiusVar * randomMinus1To1();
    if (m_endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
      p.deltaRadius = 0.0f;
    } else {
      p.deltaRadius = perSecond(m_endRadius + m_endRadiusVar * randomMinus1To1() - p.radius);
    }
    p.angle = angle;
    // Despite the field's name the stored value is in radians per second: a file value of 90
    // becomes about 1.571. updateParticle adds it to angle, which is in radians too.
    p.degreesPerSecond = (m_rotatePerSecond + m_rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
    // Replaces the position set earlier, so the source position variance has no effect in this
    // mode.
    p.pos = m_sourcePosition + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
  }
}

void ParticleSystem::updateParticle(Particle& p, float dt) const {
  if (m_mode == Mode::GRAVITY) {
    // A particle exactly at the node's origin has no outward direction and gets neither radial nor
    // tangential push in this step. Elsewhere tangential is radial turned 90 degrees
    // counter-clockwise: (1, 0) gives (0, 1).
    Vec2 radial = p.pos.isZero() ? Vec2::ZERO : p.pos.getNormalized();
    Vec2 tangential(-radial.y, radial.x);
    Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + m_gravity;
    // The velocity changes first and its new value moves the particle: from rest, with a gravity
    // of -100 and a step of 0.1, dir.y becomes -10 and pos.y falls by 1.
    p.dir += accel * dt;
    p.pos += p.dir * dt;
  } else {
    p.angle += p.degreesPerSecond * dt;
    p.radius += p.deltaRadius * dt;
    p.pos = m_sourcePosition + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
  }
  // Colours are not clamped here and may step past 0 or 1; appendQuads limits them when it builds
  // the vertices.
  p.color.r += p.deltaColor.r * dt;
  p.color.g += p.deltaColor.g * dt;
  p.color.b += p.deltaColor.b * dt;
  p.color.a += p.deltaColor.a * dt;
  p.size = std::max(0.0f, p.size + p.deltaSize * dt);
  p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
  // Leaving the parent at the end may drop the last other reference, so this one keeps the object
  // alive until update returns.
  RefPtr<ParticleSystem> keep(this);
  if (m_active) {
    if (m_emissionRate > 0.0f) {
      float interval = 1.0f / m_emissionRate;
      if (getParticleCount() < m_totalParticles) m_emitCounter += dt;
      // At 10 particles a second, a step of 0.25 emits two and carries 0.05 over. Subtracting the
      // interval, rather than zeroing the counter, keeps the average rate when steps and intervals
      // do not line up.
      while (getParticleCount() < m_totalParticles && m_emitCounter + kTimeEpsilon >= interval) {
        addParticle();
        m_emitCounter -= interval;
      }
      // A full system does not save up emissions for the moment particles die.
      if (isFull()) m_emitCounter = 0.0f;
    }
    m_elapsed += dt;
    // Comes after emission, so the step that reaches the duration still emits its share.
    if (m_duration >= 0.0f && m_elapsed + kTimeEpsilon >= m_duration) stopSystem();
  }

  // Age everything, the newly emitted too (they were emitted during this step), and keep the
  // living in emission order.
  size_t kept = 0;
  for (size_t i = 0; i < m_particles.size(); ++i) {
    Particle& p = m_particles[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= kTimeEpsilon) continue;
    updateParticle(p, dt);
    // Survivors slide down over the dead: if the second of four has died, the third and fourth
    // move to slots 1 and 2, kept ends at 3, and the resize drops the stale tail.
    if (kept != i) m_particles[kept] = p;
    ++kept;
  }
  m_particles.resize(kept);

  if (!m_active && m_particles.empty() && m_autoRemoveOnFinish) {
    unscheduleUpdate();
    removeFromParentAndCleanup(true);
  }
}

// --- drawing ----------------------------------------------------------------------------------------

void ParticleSystem::appendQuads(RenderCommand& command, const AffineTransform& transform) const {
  if (m_particles.empty()) return;
  // With a source factor of GL_ONE, blending does not multiply the colour by alpha, so it is done
  // here. At full opacity, red 1.0 with alpha 0.5 is written as 128 in that case and as 255
  // otherwise.
  const bool premultiply = m_blend.src == kGlOne;
  const float opacity = getDisplayedOpacity() / 255.0f;
  // The inverse brings a FREE particle's world-space start back into node space, where p.pos is an
  // offset, so transform can then be applied to the sum.
  const AffineTransform worldToNode = transform.inverse();
  const Vec2 here = getPosition();
  for (const Particle& p : m_particles) {
    // 16383 quads make 65532 vertices, and one more would need 65536. The count includes what is
    // already in the command, so systems batched into one command share this limit.
    if (command.vertices.size() + 4 > 65535) {
      engine::log("ParticleSystem: too many particles in one batch; the rest are not drawn");
      return;
    }
    Vec2 centre = p.pos;
    if (m_positionType == PositionType::FREE) centre += worldToNode.apply(p.startPos);
    else if (m_positionType == PositionType::RELATIVE) centre += p.startPos - here;

    float alpha = clamp01(p.color.a) * opacity;
    float scale = premultiply ? alpha : 1.0f;
    Color4B c(toByte(p.color.r * scale), toByte(p.color.g * scale), toByte(p.color.b * scale), toByte(alpha));

    float half = p.size * 0.5f;
    float r = p.rotation * kDegToRad;
    float cr = std::cos(r), sr = std::sin(r);
    auto corner = [&](float x, float y, float u, float v) {
      Vertex vertex;
      // Clockwise by the particle's rotation.
      vertex.position = transform.apply(Vec2(centre.x + x * cr + y * sr, centre.y - x * sr + y * cr));
      vertex.color = c;
      vertex.texCoords = Tex2F{u, v};
      return vertex;
    };
    command.addQuad(corner(-half, -half, 0, 1), corner(half, -half, 1, 1), corner(-half, half, 0, 0),
                    corner(half, half, 1, 0));
  }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform) {
  // Systems in a batch node are drawn by it.
  if (m_batchNode != nullptr || m_particles.empty()) return;
  beginDrawCommand(m_command, this, RenderCommandType::Quads, transform, m_blend,
                   m_texture ? m_texture->getHandle() : kNoTexture);
  appendQuads(m_command, transform);
  renderer->submit(m_command);
}

}  // namespace engine
