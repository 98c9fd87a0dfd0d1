#pragma once
// The screen-recording bridge. This platform has no recording host: every operation returns at
// once and the thumbnail event is never raised. The game still calls them at their moments, so a
// recording host can be plugged in behind them later.
#include <string>

#include "data/EveryplayXDelegate.h"

class EveryplayX {
 public:
  static EveryplayX* sharedEveryplayX();
  // Only deletes the singleton; there is no host side to tell.
  static void purgeEveryplayX();

  void establish(const std::string& credential1, const std::string& credential2);
  void showEveryplay();
  void startRecording();
  void stopRecording();
  void playLastRecording();
  void showEveryplaySharingModal();
  void setDeveloperData(const std::string& key, const std::string& value);
  void takeThumbnail();

  EveryplayXDelegate* m_pDelegate = nullptr;

 private:
  EveryplayX() = default;
  ~EveryplayX() = default;
  EveryplayX(const EveryplayX&) = delete;
  EveryplayX& operator=(const EveryplayX&) = delete;
};
