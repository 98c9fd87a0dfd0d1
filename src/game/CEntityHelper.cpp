#include "game/CEntityHelper.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "ui/CCustomUI.h"

namespace {

CEntityHelper* g_pcEntityHelper = nullptr;

bool IsLetter(K_TILE_TYPE type) { return type >= K_TILE_TYPE_LETTER_A && type <= K_TILE_TYPE_LETTER_Z; }

float ContentScale() { return engine::Director::getInstance()->getContentScaleFactor(); }

// The sprite of a frame, or null (with a log line) when the frame is not loaded.
engine::Sprite* FrameSprite(const std::string& frameName) {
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

void CEntityHelper::purgeInstance() {
  delete g_pcEntityHelper;
  g_pcEntityHelper = nullptr;
}

bool CEntityHelper::init() { return true; }

std::string CEntityHelper::TileFrameName(K_TILE_TYPE type) {
  if (IsLetter(type)) {
    char name[16];
    std::snprintf(name, sizeof(name), "tile_%c.png", 'a' + static_cast<int>(type));
    return name;
  }
  switch (type) {
    case K_TILE_TYPE_BOMB: return "tile_zpecial_bomb.png";
    case K_TILE_TYPE_HEART: return "tile_zpecial_heart.png";
    case K_TILE_TYPE_COIN_SINGLE: return "tile_zpecial_coin_single.png";
    case K_TILE_TYPE_COIN_MULTI: return "tile_zpecial_coin_multi.png";
    case K_TILE_TYPE_SCORE_SINGLE: return "tile_zpecial_score_single.png";
    case K_TILE_TYPE_SCORE_MULTI: return "tile_zpecial_score_multi.png";
    // The continue tile is the start tile again: the player taps it to go on.
    case K_TILE_TYPE_START:
    case K_TILE_TYPE_CONTINUE: return "tile_zpecial_start.png";
    default: return std::string();
  }
}

std::string CEntityHelper::DistractorText(K_TILE_TYPE type) {
  if (!IsLetter(type)) return std::string();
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
  if (!IsLetter(type)) {
    engine::log("[CEntityHelper] a distractor needs a letter, not type %d", static_cast<int>(type));
    return nullptr;
  }
  engine::Node* tile = FrameSprite("tile_empty.png");
  if (!tile) tile = engine::Node::create();
  if (!tile) return nullptr;
  tile->setCascadeOpacityEnabled(true);
  tile->setCascadeColorEnabled(true);

  CCustomUI* ui = CCustomUI::getInstance();
  engine::Label* letter =
      CCustomUI::CreateLabel(DistractorText(type), primaryFont ? ui->m_fdDistractLetter : ui->m_fdDistractLetterAlt);
  if (letter) {
    const float s = ContentScale();
    const engine::Size& size = tile->getContentSize();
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
