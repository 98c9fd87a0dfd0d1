/*
 * Resolves a pack key to a local path, asks the server client for the file when it is missing, and
 * turns the file into a child sprite. Setup either tries the file at once or starts a repeating
 * timer. Both ways lead to loadImage, which ends the timer at its first success.
 */
#include "game/CBannerHolder.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Scheduler.h"
#include "engine/scene/Sprite.h"
#include "server/BannerFiles.h"
#include "server/CServerAPI.h"

CBannerHolder* CBannerHolder::createBannerHolder(const char* key, float delay) {
  CBannerHolder* holder = new (std::nothrow) CBannerHolder();
  return engine::finishCreate(holder, holder && holder->init() && holder->initBannerHolder(key, delay));
}

bool CBannerHolder::initBannerHolder(const char* key, float delay) {
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  if (key == nullptr || key[0] == '\0') return true;
  if (!BannerFilePath(key, m_sPath)) {
    engine::log("CBannerHolder: banner key is not a plain file name; nothing shown");
    m_sPath.clear();
    return true;
  }

  const bool exists = engine::FileUtils::getInstance()->isFileExist(m_sPath);
  if (delay <= 0.0f && exists) {
    // A file that is here already is tried once, without any freshness check.
    loadImage(0.0f);
    return true;
  }
  // A file that exists but comes with a positive delay is not requested again; it only waits for
  // the timer.
  if (!exists) CServerAPI::getInstance()->DownloadAdsBanner(key);
  schedule([this](float dt) { loadImage(dt); }, POLL_INTERVAL, engine::Scheduler::REPEAT_FOREVER, delay, POLL_KEY);
  return true;
}

void CBannerHolder::loadImage(float) {
  // Once a sprite is up a further call does nothing, so a holder never stacks two banners.
  if (m_pcSprite != nullptr || m_sPath.empty()) return;
  if (!engine::FileUtils::getInstance()->isFileExist(m_sPath)) return;
  // A partly written or undecodable file simply fails here and is tried again next time.
  engine::Sprite* sprite = engine::Sprite::create(m_sPath);
  if (sprite == nullptr) return;
  // Only a success gets this far; a failed look leaves the timer running.
  unschedule(POLL_KEY);
  m_pcSprite = sprite;
  addChild(sprite, 1);
}

bool CBannerHolder::IsPolling() const {
  // A node without a scheduler counts as not polling.
  return getScheduler() != nullptr && getScheduler()->isScheduled(POLL_KEY, const_cast<CBannerHolder*>(this));
}
