/*
 * Puts the visible parts of a tile on its holder: plain content, a lettered distractor, or a short
 * particle effect. Each builder creates a node, places it, adds it as a child and returns it, so
 * the holder's child list is what links the two afterwards. Content and distractor share one
 * z-order and tag, and nothing here takes an earlier one off, so a holder that is to show
 * something else must drop its old content first. The helper keeps no state of its own; the single
 * instance is built on first use.
 */
#include "game/CEntityHelper.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/TileKinds.h"
#include "ui/CCustomUI.h"

namespace {

CEntityHelper* g_pcEntityHelper = nullptr;

float ContentScale() { return engine::Director::getInstance()->getContentScaleFactor(); }

// The sprite of a frame, or null (with a log line) when the frame is not loaded.
engine::Sprite* FrameSprite(const std::string& frameName) {
  // The cache is asked first, so a frame that is not loaded ends in a log line and null, which
  // both tile builders replace with a plain node.
  if (!engine::SpriteFrameCache::getInstance()->hasSpriteFrame(frameName)) {
    engine::log("[CEntityHelper] tile frame %s is not loaded", frameName.c_str());
    return nullptr;
  }
  return engine::Sprite::createWithSpriteFrameName(frameName);
}

}  // namespace

CEntityHelper* CEntityHelper::getInstance() {
  if (!g_pcEntityHelper) {
    g_pcEntityHelper = new CEntityHelper();
    g_pcEntityHelper->init();
  }
  return g_pcEntityHelper;
}

// Pointers from an earlier getInstance dangle after this; the next getInstance builds a new
// instance. Calling it with no instance is harmless, as deleting null does nothing.
void CEntityHelper::purgeInstance() {
  delete g_pcEntityHelper;
  g_pcEntityHelper = nullptr;
}

bool CEntityHelper::init() { return true; }

std::string CEntityHelper::TileFrameName(K_TILE_TYPE type) {
  const STileKind* kind = CTileKinds::Find(type);
  if (!kind) return std::string();
  std::string name = kind->m_pcFrame;
  // The letters share one row: "%c" is the letter of the type.
  const size_t letter = name.find("%c");
  // Two characters are replaced by one, counted from the first type of the row: a type two above
  // m_eType turns "tile_%c.png" into "tile_c.png". Names without "%c" pass unchanged.
  if (letter != std::string::npos) name.replace(letter, 2, 1, static_cast<char>('a' + (type - kind->m_eType)));
  return name;
}

std::string CEntityHelper::DistractorText(K_TILE_TYPE type) {
  if (!CTileKinds::IsLetter(type)) return std::string();
  // The type's own value is the offset from 'A', so 2 gives "C"; the letter check above keeps
  // other values out.
  return std::string(1, static_cast<char>('A' + static_cast<int>(type)));
}

engine::Node* CEntityHelper::CreateTileContentForHolder(engine::Node* holder, K_TILE_TYPE& type,
                                                        const engine::Vec2& position) {
  if (!holder || type == K_TILE_TYPE_SPENT) return nullptr;
  const std::string frameName = TileFrameName(type);
  engine::Node* content = frameName.empty() ? nullptr : FrameSprite(frameName);
  if (!content) content = engine::Node::create();
  if (!content) return nullptr;
  content->setPosition(position);
  holder->addChild(content, CONTENT_Z_ORDER, CONTENT_TAG);
  return content;
}

engine::Node* CEntityHelper::CreateTileDistractForHolder(engine::Node* holder, K_TILE_TYPE& type,
                                                         const engine::Vec2& position, bool primaryFont) {
  if (!holder) return nullptr;
  if (!CTileKinds::IsLetter(type)) {
    engine::log("[CEntityHelper] a distractor needs a letter, not type %d", static_cast<int>(type));
    return nullptr;
  }
  engine::Node* tile = FrameSprite("tile_empty.png");
  if (!tile) tile = engine::Node::create();
  if (!tile) return nullptr;
  // Fading or tinting the tile must carry over to the letter, which is a child node; without the
  // cascade the letter would stay at full strength.
  tile->setCascadeOpacityEnabled(true);
  tile->setCascadeColorEnabled(true);

  CCustomUI* ui = CCustomUI::getInstance();
  engine::Label* letter =
      CCustomUI::CreateLabel(DistractorText(type), primaryFont ? ui->m_fdDistractLetter : ui->m_fdDistractLetterAlt);
  if (letter) {
    const float s = ContentScale();
    const engine::Size& size = tile->getContentSize();
    // The letter sits slightly right of and below the tile's middle. The offsets are divided by
    // the content scale: at scale 2 they are 1.5 and 4.5.
    letter->setPosition(size.width / 2.0f + 3.0f / s, size.height / 2.0f - 9.0f / s);
    tile->addChild(letter);
  }
  tile->setPosition(position);
  holder->addChild(tile, CONTENT_Z_ORDER, CONTENT_TAG);
  return tile;
}

engine::ParticleSystem* CEntityHelper::AddTileEffectForHolder(engine::Node* holder, PAR_ID id) {
  if (!holder) return nullptr;
  engine::ParticleSystem* effect = CParticleData::CreateParticleSystem(id);
  if (!effect) return nullptr;
  const engine::Size& size = holder->getContentSize();
  effect->setPosition(size.width / 2.0f, size.height / 2.0f);
  effect->setScale(1.0f / ContentScale());
  effect->setAutoRemoveOnFinish(true);
  holder->addChild(effect, EFFECT_Z_ORDER, EFFECT_TAG);
  return effect;
}
