#include "bridges/EveryplayX.h"

namespace {
EveryplayX* g_pEveryplayX = nullptr;
}  // namespace

EveryplayX* EveryplayX::sharedEveryplayX() {
  if (!g_pEveryplayX) g_pEveryplayX = new EveryplayX();
  return g_pEveryplayX;
}

void EveryplayX::purgeEveryplayX() {
  delete g_pEveryplayX;
  g_pEveryplayX = nullptr;
}

// No recording host on this platform: the credentials are not kept and nothing is forwarded.
void EveryplayX::establish(const std::string&, const std::string&) {}
void EveryplayX::showEveryplay() {}
void EveryplayX::startRecording() {}
void EveryplayX::stopRecording() {}
void EveryplayX::playLastRecording() {}
void EveryplayX::showEveryplaySharingModal() {}
void EveryplayX::setDeveloperData(const std::string&, const std::string&) {}
void EveryplayX::takeThumbnail() {}
