#include "bridges/AnalyticsX.h"

namespace {
AnalyticsX* g_pcAnalyticsX = nullptr;
}  // namespace

AnalyticsX* AnalyticsX::sharedAnalyticsX() {
  if (!g_pcAnalyticsX) g_pcAnalyticsX = new AnalyticsX();
  return g_pcAnalyticsX;
}

void AnalyticsX::purgeAnalyticsX() {
  delete g_pcAnalyticsX;
  g_pcAnalyticsX = nullptr;
  // TODO(bridges): tell the host side to destroy itself ("destroyAnalyticsXBridge").
}

void AnalyticsX::reportEvent(const std::string& category, const std::string& action, const std::string& label,
                             const std::string& value) {
  // TODO(bridges): forward to the host's "reportEvent" over JNI. Until then events go nowhere.
}
