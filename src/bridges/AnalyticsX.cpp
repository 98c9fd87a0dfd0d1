/*
 * Reports analytics events and teardown to whichever side of the program takes them. Each free
 * function first offers the call to the desktop services through Route, and a true answer ends it
 * there; otherwise the call goes on to the Java class. reportEvent merely lends its strings as C
 * pointers for the length of that call.
 */
#include "bridges/AnalyticsX.h"

#include "bridges/BridgeCall.h"
#include "bridges/CDesktopServices.h"

namespace {
constexpr const char* kClass = "com/korvu/AnalyticsX/AnalyticsXBridge";
AnalyticsX* g_pcAnalyticsX = nullptr;
}  // namespace

AnalyticsX* AnalyticsX::sharedAnalyticsX() {
  if (!g_pcAnalyticsX) g_pcAnalyticsX = new AnalyticsX();
  return g_pcAnalyticsX;
}

void AnalyticsX::purgeAnalyticsX() {
  // Deleting null is harmless, so a purge before first use works; a later sharedAnalyticsX() makes
  // a new object.
  delete g_pcAnalyticsX;
  g_pcAnalyticsX = nullptr;
  destroyAnalyticsXBridgeJNI();
}

void AnalyticsX::reportEvent(const std::string& category, const std::string& action, const std::string& label,
                             const std::string& value) {
  Analytics_reportEventJNI(category.c_str(), action.c_str(), label.c_str(), value.c_str());
}

void Analytics_reportEventJNI(const char* category, const char* action, const char* label, const char* value) {
  // Analytics texts carry no secret: the whole event goes to the log.
  auto text = [](const char* t) { return std::string(t ? t : ""); };
  // With "menu", "tap", null and "1" the routed text is "menu / tap /  / 1": text() guards the
  // null, which std::string cannot take.
  if (CDesktopServices::Route("AnalyticsX", "reportEvent",
                              text(category) + " / " + text(action) + " / " + text(label) + " / " + text(value))) {
    return;
  }
  bridge::CallStaticVoid(kClass, "reportEvent",
                         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", category,
                         action, label, value);
}

void destroyAnalyticsXBridgeJNI() {
  if (CDesktopServices::Route("AnalyticsX", "destroyAnalyticsXBridge")) return;
  bridge::CallStaticVoid(kClass, "destroyAnalyticsXBridge", "()V");
}
