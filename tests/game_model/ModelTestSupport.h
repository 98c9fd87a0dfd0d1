#pragma once
// A round model wired to a fresh player record, with packs written as a download stores them and
// the pack's catalogue entry in the record. Tutorials the preparation shows are collected in
// order instead of being put on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CUserData.h"
#include "data/Utilities.h"
#include "engine/platform/Director.h"
#include "game/CPuzzleUserData.h"
#include "tests/packs/PackTestSupport.h"
#include "ui/LayoutGlobals.h"

namespace hftest {

class RoundModelTest : public PackFolders {
 protected:
  void SetUp() override {
    PackFolders::SetUp();
    Model().m_fnTutorialPresenter = [this](K_TUTORIAL_TYPE type) { m_vTutorials.push_back(type); };
    m_iClock = 1800000000;
    SetCurrentDateTimeSource([this] { return m_iClock; });
    UseContentScale(1.0f);
  }
  void TearDown() override {
    SetCurrentDateTimeSource(nullptr);
    UseContentScale(1.0f);
    PackFolders::TearDown();
  }

  static void UseContentScale(float s) {
    engine::Director::getInstance()->setContentScaleFactor(s);
    SetLayoutGlobals(640.0f / s, 960.0f / s, s);
  }

  CPuzzleUserData& Model() { return m_app->m_cUserData.m_cPuzzleUserData; }

  // The pack's words as its detail file and its level and name in the catalogue.
  void AddPack(int id, int level, const std::vector<std::string>& words) {
    engine::ValueMap entry;
    entry["level"] = level;
    entry["name"] = "Paket " + std::to_string(id);
    Record().m_mCategoryList[std::to_string(id)] = entry;
    engine::ValueMap detail;
    for (size_t i = 0; i < words.size(); ++i) {
      engine::ValueMap word;
      word["word"] = words[i];
      detail[std::to_string(i + 1)] = word;
    }
    WriteDownloaded(CCommonUserData::CategoryDetailFileName(id), detail);
  }

  // The round preparation as the board runs it for a pack.
  bool Prepare(int id) {
    Model().DestroyContent();
    Model().m_eGameMode = K_GAME_MODE_FALLING_LETTER;
    Model().m_iPaketSoalID = id;
    m_vTutorials.clear();
    return Model().Mode01_PrepareToPlay();
  }

  std::vector<K_TUTORIAL_TYPE> m_vTutorials;
  int m_iClock = 0;
};

}  // namespace hftest
