/*
 * Builds a dark panel with one centred label per text line, hangs it on the topmost node available
 * and lets an action sequence remove it. No pointer to the panel is kept: Show and Current both
 * find it by TAG on the host, which is looked up afresh at each call.
 */
#include "app/CDesktopNotice.h"

#include <algorithm>
#include <vector>

#include "game/CTransitionHelper.h"
#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "ui/CCustomUI.h"

namespace {
engine::Node* Host() {
  if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) {
    if (engine::Node* root = helper->GetRootScene()) return root;
  }
  engine::Director* director = engine::Director::peekInstance();
  return director ? director->getRunningScene() : nullptr;
}
}  // namespace

engine::Node* CDesktopNotice::Current() {
  engine::Node* host = Host();
  return host ? host->getChildByTag(TAG) : nullptr;
}

void CDesktopNotice::Show(const std::string& text) {
  engine::Node* host = Host();
  if (!host) return;
  if (engine::Node* old = host->getChildByTag(TAG)) old->removeFromParent();

  const engine::Size screen = engine::Director::getInstance()->getVisibleSize();
  const float scale = std::max(0.01f, CCustomUI::getInstance()->GetContentScale());
  // Dividing by the content scale keeps the margin at 16 pixels: at scale 2 it is 8 units. The
  // floor of 0.01 above prevents a division by zero.
  const float margin = 16.0f / scale;
  const float width = screen.width * 0.9f;

  // One label a line, so each line can be read (and found) on its own.
  std::vector<engine::Label*> labels;
  float height = 0;
  // For "A\nB" the passes start at 0 and 2, and the next start, 4, is past the size of 3. The <=
  // lets an empty text or a trailing newline give one empty line.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    engine::Label* label = CCustomUI::CreateLabel(text.substr(start, end - start), CCustomUI::getInstance()->m_fdCartoon24White);
    if (label) {
      label->setDimensions(width - 2 * margin, 0);
      label->setAlignment(engine::TextHAlignment::CENTER);
      labels.push_back(label);
      height += label->getContentSize().height;
    }
    start = end + 1;
  }
  if (labels.empty()) return;

  auto* panel = engine::LayerColor::create(engine::Color4B(0, 0, 0, 200), width, height + 2 * margin);
  // The fade runs on the panel alone; cascading carries it to the labels.
  panel->setCascadeOpacityEnabled(true);
  panel->setPosition(engine::Vec2((screen.width - width) / 2, screen.height * 0.36f));
  // Two lines of 30 with a margin of 16 make a panel 92 high: top starts at 76, the line centres
  // fall at 61 and 31, and 16 is left below.
  float top = height + margin;
  for (engine::Label* label : labels) {
    const float lineHeight = label->getContentSize().height;
    label->setPosition(engine::Vec2(width / 2, top - lineHeight / 2));
    top -= lineHeight;
    panel->addChild(label);
  }
  host->addChild(panel, Z_ORDER, TAG);
  panel->runAction(engine::Sequence::create({engine::DelayTime::create(SHOW_SECONDS),
                                             engine::FadeOut::create(FADE_SECONDS), engine::RemoveSelf::create()}));
}
