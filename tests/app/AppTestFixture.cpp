/*
 * Steps the harness frame by frame until the wanted scene is both current and next, checking
 * before each step.
 */
#include "AppTestFixture.h"

namespace apptest {

bool AppTest::AdvanceUntilScene(K_SCENE scene, float limit) {
  for (float t = 0; t < limit; t += hftest::HeadlessHarness::kFrame) {
    CTransitionHelper* helper = CTransitionHelper::peekInstance();
    if (helper && helper->GetCurrentScene() == scene && helper->GetNextScene() == scene) return true;
    m_harness->step();
  }
  return false;
}

}  // namespace apptest
