#include "game/CPuzzleHUD.h"

#include <algorithm>

#include "data/CAppDataAccessHelper.h"
#include "engine/scene/Label.h"
#include "game/CPuzzleUserData.h"

namespace {
const engine::Color3B kAnsweredTint(255, 217, 2);
}

CPuzzleHUD* CPuzzleHUD::create() {
  return engine::createObject<CPuzzleHUD>();
}

CPuzzleUserData* CPuzzleHUD::Model() const { return CAppDataAccessHelper::m_pcPuzzleUserData; }

void CPuzzleHUD::DestroyContent() { m_vCalls.push_back("DestroyContent"); }

void CPuzzleHUD::RemoveStripLabels(size_t count) {
  count = std::min(count, m_vStripLabels.size());
  for (size_t i = 0; i < count; ++i) m_vStripLabels[i]->removeFromParent();
  m_vStripLabels.erase(m_vStripLabels.begin(), m_vStripLabels.begin() + static_cast<std::ptrdiff_t>(count));
}

void CPuzzleHUD::LabelShownEntries(int count) {
  CPuzzleUserData* model = Model();
  if (!model) return;
  std::vector<SQuestionAlphabet>& queue = model->m_vQuestionAlphabets;
  count = std::min(count, static_cast<int>(queue.size()));
  for (int j = 0; j < count; ++j) {
    SQuestionAlphabet& entry = queue[j];
    if (entry.m_pcLabel) continue;
    engine::Label* label = engine::Label::create();
    label->setString(entry.m_bSeparator ? std::string(" ") : std::string(1, static_cast<char>('A' + entry.m_iLetter)));
    addChild(label, 2);
    entry.m_pcLabel = label;
    m_vStripLabels.push_back(label);
  }
}

void CPuzzleHUD::QuestionShow() {
  m_vCalls.push_back("QuestionShow");
  RemoveStripLabels(m_vStripLabels.size());
  if (CPuzzleUserData* model = Model()) {
    for (SQuestionAlphabet& entry : model->m_vQuestionAlphabets) entry.m_pcLabel = nullptr;
    LabelShownEntries(model->PAD_QuestionShownCount(0));
  }
}

void CPuzzleHUD::QuestionShift(int n) {
  m_vCalls.push_back("QuestionShift " + std::to_string(n));
  RemoveStripLabels(static_cast<size_t>(std::max(n + 1, 0)));
  CPuzzleUserData* model = Model();
  if (!model) return;
  // With the end marker still shown the strip keeps exactly what it has.
  int kept = 0;
  bool keptMarker = false;
  for (const SQuestionAlphabet& entry : model->m_vQuestionAlphabets) {
    if (!entry.m_pcLabel) break;
    keptMarker = keptMarker || entry.m_bEndOfWord;
    ++kept;
  }
  LabelShownEntries(keptMarker ? kept : model->PAD_QuestionShownCount(0));
}

void CPuzzleHUD::QuestionCycle(int n) {
  m_vCalls.push_back("QuestionCycle " + std::to_string(n));
  RemoveStripLabels(static_cast<size_t>(std::max(n + 1, 0)));
  CPuzzleUserData* model = Model();
  if (!model) return;
  int kept = 0;
  for (const SQuestionAlphabet& entry : model->m_vQuestionAlphabets) {
    if (!entry.m_pcLabel) break;
    ++kept;
  }
  LabelShownEntries(model->PAD_QuestionShownCount(kept));
}

void CPuzzleHUD::PokeFlyingAlphabet(const engine::Vec2&, int serial, float) {
  m_vCalls.push_back("PokeFlyingAlphabet " + std::to_string(serial));
  CPuzzleUserData* model = Model();
  if (!model) return;
  for (SQuestionAlphabet& entry : model->m_vQuestionAlphabets) {
    if (entry.m_iSerial == serial && entry.m_pcLabel) entry.m_pcLabel->setColor(kAnsweredTint);
  }
  model->m_sActiveData.ModifyScore(1);
  PokeScoreDisplay(model->m_sActiveData.GetScore());
}

void CPuzzleHUD::PokeFlyingCoin(int n, const engine::Vec2&) {
  m_vCalls.push_back("PokeFlyingCoin " + std::to_string(n));
  if (CPuzzleUserData* model = Model()) model->m_sActiveData.ModifyCoin(1);  // one coin a flight
}

void CPuzzleHUD::PokeFlyingScore(int amount, const engine::Vec2&) {
  m_vCalls.push_back("PokeFlyingScore " + std::to_string(amount));
  CPuzzleUserData* model = Model();
  if (!model) return;
  model->m_sActiveData.ModifyScore(amount);
  PokeScoreDisplay(model->m_sActiveData.GetScore());
}

void CPuzzleHUD::PokeScoreDisplay(int score) { m_vCalls.push_back("PokeScoreDisplay " + std::to_string(score)); }

void CPuzzleHUD::PokePauseButton(bool visible) {
  m_vCalls.push_back(std::string("PokePauseButton ") + (visible ? "1" : "0"));
  m_bPauseButtonVisible = visible;
}

void CPuzzleHUD::PokePackInfo(const std::string& text) {
  m_vCalls.push_back("PokePackInfo " + text);
  m_sPackInfo = text;
}
