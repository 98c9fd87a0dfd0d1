#pragma once
// The analytics bridge ("com/korvu/AnalyticsX/AnalyticsXBridge"): one event is a category, an
// action, a label and a value, all texts; an empty text goes to the host as an empty string,
// never as null. It holds no state of its own.
#include <string>

class AnalyticsX {
 public:
  static AnalyticsX* sharedAnalyticsX();
  // Deletes the singleton, then tells the host to let go of its side.
  static void purgeAnalyticsX();

  void reportEvent(const std::string& category, const std::string& action, const std::string& label,
                   const std::string& value);

 private:
  AnalyticsX() = default;
};

void Analytics_reportEventJNI(const char* category, const char* action, const char* label, const char* value);
void destroyAnalyticsXBridgeJNI();
