#include "game/CCoverIAP.h"

#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleHUD.h"

CCoverIAP* CCoverIAP::create() {
  auto* cover = new (std::nothrow) CCoverIAP();
  if (cover && cover->init()) {
    cover->autorelease();
    return cover;
  }
  delete cover;
  return nullptr;
}

bool CCoverIAP::init() {
  if (!initDialog(nullptr, COVER_ALPHA)) return false;
  m_pcSpinner = CPuzzleHUD::CreateFrameSprite("ui_spinner.png");
  m_pcCentre->addChild(m_pcSpinner);
  // Turned in steps, not smoothly: the artwork has eight spokes.
  m_pcSpinner->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::DelayTime::create(0.1f), engine::RotateBy::create(0, 45)})));
  // A host that never answers (no login service at all) must not leave the player stuck.
  scheduleOnce([this](float) { RemoveSelf(); }, TIMEOUT_SECONDS, "CoverTimeOut");
  return true;
}

void CCoverIAP::RemoveSelf() { FadeOutAndRemove(); }
