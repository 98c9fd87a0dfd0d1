/*
 * Asks whether to leave or keep playing, and acts according to where it was opened. On the title
 * screen it brings up the exit ad box and Exit ends the application; during a round it pauses the
 * game, and Exit is passed on to the puzzle scene. Both buttons finish in RemoveSoon, which marks
 * the dialog as closing and removes it a little later. The back key counts as Play.
 */
#include "game/CDialogExit.h"

#include "game/CTransitionHelper.h"
#include "data/CAppDataAccessHelper.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

CDialogExit* CDialogExit::create(bool flag) {
  CDialogExit* dialog = new CDialogExit();
  if (dialog->initDialog(flag)) {
    dialog->autorelease();
    return dialog;
  }
  delete dialog;
  return nullptr;
}

bool CDialogExit::OnPuzzleScreen() {
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  return helper && helper->GetCurrentScene() == K_SCENE_PUZZLE;
}

bool CDialogExit::initDialog(bool) {
  if (!engine::Layer::init()) return false;
  setContentSize(engine::Size(SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT));
  CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData;
  // Read once and kept, so the destructor and the Exit button act on the state the dialog was
  // opened in, even if the model changes meanwhile. Without a model it counts as not the title
  // screen.
  m_bTitleScreen = model && model->m_bTitleScreen;

  auto* swallow = engine::EventListenerTouchOneByOne::create();
  swallow->setSwallowTouches(true);
  // Claims every touch wherever it lands, and swallowing keeps it from the screen underneath.
  swallow->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  swallow->wouldClaimAt = [](const engine::Vec2&) { return true; };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, this);

  m_pcDarken = engine::LayerColor::create(engine::Color4B(0, 0, 0, DARKEN_LAYER_ALPHA), SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT);
  addChild(m_pcDarken, 0);
  if (m_bTitleScreen) {
    if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) helper->PokeAdsBoxExit(true);
  }

  const float s = engine::Director::getInstance()->getContentScaleFactor();
  const engine::Size automatic(-1, -1);
  m_pcExitButton = CCustomUI::getInstance()->CreateButtonText([this](engine::Ref*) { MCB_Exit(); }, "Exit", 32, automatic);
  m_pcPlayButton = CCustomUI::getInstance()->CreateButtonText([this](engine::Ref*) { MCB_Play(); }, "Play", 32, automatic);
  // On failure create deletes the dialog, and the destructor then takes back the ad box requested
  // above.
  if (!m_pcExitButton || !m_pcPlayButton) return false;
  const float width = getContentSize().width;
  const float height = getContentSize().height;
  // Below a scale of 1 the lift stays at 125, while the other distances keep growing. With s = 2
  // the row sits 62.5 + 89 = 151.5 under the middle; with s = 0.5 it is 125 + 356 = 481.
  const float lift = s < 1.0f ? 125.0f : 125.0f / s;
  const float y = height / 2 - lift - 178.0f / s;
  const float gap = 24.0f / s;
  m_pcExitButton->setScale(1.0f);
  m_pcPlayButton->setScale(1.0f);
  // Each button is moved out by half its own width plus the gap, so labels of different length
  // keep the same distance from the middle.
  m_pcExitButton->setPosition(width / 2 - (m_pcExitButton->getContentSize().width / 2 + gap), y);
  m_pcPlayButton->setPosition(width / 2 + (m_pcPlayButton->getContentSize().width / 2 + gap), y);
  m_pcMenu = engine::Menu::createWithArray({m_pcExitButton, m_pcPlayButton});
  m_pcMenu->setPosition(0, 0);
  addChild(m_pcMenu, 1);

  // Comes after the last step that can fail, so a dialog that could not be built never leaves the
  // round paused.
  if (OnPuzzleScreen()) {
    if (auto* scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild())) scene->HUDBroadcastPauseIfNeeded();
  }
  return true;
}

CDialogExit::~CDialogExit() {
  // Done here and not in the button handlers, so the ad box goes away however the dialog is
  // removed.
  if (m_bTitleScreen) {
    if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) helper->PokeAdsBoxExit(false);
  }
}

void CDialogExit::OnKeyBack() { MCB_Play(); }

void CDialogExit::MCB_Play() {
  // During the removal delay a second tap or the back key must not resume the round again.
  if (m_bClosing) return;
  if (OnPuzzleScreen()) {
    if (auto* scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild())) scene->HUDBroadcastResumeIfNeeded();
  }
  RemoveSoon();
}

void CDialogExit::MCB_Exit() {
  if (m_bClosing) return;
  // On any other screen neither branch applies and Exit merely closes the dialog. The round is not
  // resumed here, unlike in MCB_Play.
  if (m_bTitleScreen) {
    engine::Director::getInstance()->end();
  } else if (OnPuzzleScreen()) {
    if (auto* scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild())) scene->HUDPlayExit();
  }
  RemoveSoon();
}

void CDialogExit::RemoveSoon() {
  m_bClosing = true;
  // The handlers run inside a callback of a button this dialog holds; removing it on the spot
  // could destroy that button while its callback is still running.
  scheduleOnce([this](float) { removeFromParent(); }, REMOVE_DELAY, "RemoveDialogExit");
}

// Play is the main choice, in line with the back key.
engine::Node* CDialogExit::MainButton() const { return m_pcPlayButton; }
