#include "bridges/AnalyticsX.h"

#include "bridges/BridgeCall.h"

namespace {
constexpr const char* kClass = "com/korvu/AnalyticsX/AnalyticsXBridge";
AnalyticsX* g_pcAnalyticsX = nullptr;
}  // namespace

AnalyticsX* AnalyticsX::sharedAnalyticsX() {
  if (!g_pcAnalyticsX) g_pcAnalyticsX = new AnalyticsX();
  return g_pcAnalyticsX;
}

void AnalyticsX::purgeAnalyticsX() {
  delete g_pcAnalyticsX;
  g_pcAnalyticsX = nullptr;
  destroyAnalyticsXBridgeJNI();
}

void AnalyticsX::reportEvent(const std::string& category, const std::string& action, const std::string& label,
                             const std::string& value) {
  Analytics_reportEventJNI(category.c_str(), action.c_str(), label.c_str(), value.c_str());
}

void Analytics_reportEventJNI(const char* category, const char* action, const char* label, const char* value) {
  bridge::CallStaticVoid(kClass, "reportEvent",
                         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", category,
                         action, label, value);
}

void destroyAnalyticsXBridgeJNI() { bridge::CallStaticVoid(kClass, "destroyAnalyticsXBridge", "()V"); }
