#include "game/CPuzzleHUD.h"

CPuzzleHUD* CPuzzleHUD::create() {
  return engine::createObject<CPuzzleHUD>();
}

void CPuzzleHUD::DestroyContent() { m_vCalls.push_back("DestroyContent"); }
void CPuzzleHUD::QuestionShow() { m_vCalls.push_back("QuestionShow"); }
void CPuzzleHUD::QuestionShift(int n) { m_vCalls.push_back("QuestionShift " + std::to_string(n)); }
void CPuzzleHUD::QuestionCycle(int n) { m_vCalls.push_back("QuestionCycle " + std::to_string(n)); }
void CPuzzleHUD::PokeFlyingAlphabet(const engine::Vec2&, int serial, float) {
  m_vCalls.push_back("PokeFlyingAlphabet " + std::to_string(serial));
}
void CPuzzleHUD::PokeFlyingCoin(int n, const engine::Vec2&) {
  m_vCalls.push_back("PokeFlyingCoin " + std::to_string(n));
}
void CPuzzleHUD::PokeFlyingScore(int amount, const engine::Vec2&) {
  m_vCalls.push_back("PokeFlyingScore " + std::to_string(amount));
}
void CPuzzleHUD::PokeScoreDisplay(int score) { m_vCalls.push_back("PokeScoreDisplay " + std::to_string(score)); }
