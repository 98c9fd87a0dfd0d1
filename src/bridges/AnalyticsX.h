#pragma once
// The analytics bridge: one event is a category, an action, a label and a value, all texts (an
// empty text is sent as an empty string). It holds no state of its own.
#include <string>

class AnalyticsX {
 public:
  static AnalyticsX* sharedAnalyticsX();
  static void purgeAnalyticsX();

  void reportEvent(const std::string& category, const std::string& action, const std::string& label,
                   const std::string& value);

 private:
  AnalyticsX() = default;
};
