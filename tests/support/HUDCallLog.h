#pragma once
// The HUD's strip and credit calls as the tests read them: one line per call ("QuestionShift 2",
// "PokeFlyingAlphabet 4"), kept for one round: the log starts again at "DestroyContent", as a
// round's leftovers are dropped. Installed on a HUD with Watch(); it must outlive the HUD's use of
// it (a fixture member, with the HUD released in TearDown, or Watch(nullptr) before it goes).
#include <string>
#include <vector>

#include "game/CPuzzleHUD.h"

namespace hftest {

class HUDCallLog : public IPuzzleHUDCallObserver {
 public:
  void Watch(CPuzzleHUD* hud) {
    if (m_pcHUD) m_pcHUD->SetCallObserver(nullptr);
    m_pcHUD = hud;
    if (m_pcHUD) m_pcHUD->SetCallObserver(this);
  }
  void OnHUDCall(const std::string& call) override {
    if (call == "DestroyContent") m_vCalls.clear();
    m_vCalls.push_back(call);
  }

  std::vector<std::string> m_vCalls;

 private:
  CPuzzleHUD* m_pcHUD = nullptr;
};

}  // namespace hftest
