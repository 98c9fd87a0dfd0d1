#pragma once
// The opening comic: eight pages that turn every three seconds or on a tap, one page image held at
// a time. After the last page the player record remembers it was seen.
#include <string>

#include "game/CKeyResponderLayer.h"

namespace engine {
class LayerColor;
class Sprite;
}  // namespace engine

class CComicScene : public CKeyResponderLayer {
 public:
  static constexpr int PAGE_COUNT = 8;
  static constexpr float PAGE_SECONDS = 3.0f;
  static constexpr float SWAP_HALF = 0.1f;

  static CComicScene* create();
  bool init() override;
  static void loadResources() {}
  static void releaseResources() {}

  void update(float dt) override;
  void ShowComic(int page);
  static std::string PageFile(int page);

  int GetPage() const { return m_iPage; }
  bool IsBusy() const { return m_bBusy; }
  engine::Sprite* GetPageSprite() const { return m_pcPageSprite; }

 private:
  void SwapPage(int page);

  float m_fTimer = 3.5f;
  int m_iPage = 0;
  bool m_bBusy = false;
  engine::Sprite* m_pcPageSprite = nullptr;
  engine::LayerColor* m_pcCover = nullptr;
};
