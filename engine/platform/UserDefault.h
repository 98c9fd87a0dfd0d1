#pragma once
// Small stored settings (the time of the last IP lookup and the like), kept apart from the save
// file in a property list in the writable directory. Values are typed; a read of another type
// follows the value map's conversion rules, and a missing key gives the caller's default.
//
// Changes are held in memory until flush(), which writes the whole file through a temporary file
// and a rename, so an interrupted write leaves the previous settings intact. destroyInstance()
// flushes what is still unsaved. Main thread only.
#include <string>

#include "engine/base/Value.h"

namespace engine {

class UserDefault {
 public:
  static constexpr const char* kFileName = "UserDefault.plist";

  static UserDefault& getInstance();
  static void destroyInstance();

  bool getBoolForKey(const std::string& key, bool defaultValue = false);
  int getIntegerForKey(const std::string& key, int defaultValue = 0);
  float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
  double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
  std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());

  void setBoolForKey(const std::string& key, bool value);
  void setIntegerForKey(const std::string& key, int value);
  void setFloatForKey(const std::string& key, float value);
  void setDoubleForKey(const std::string& key, double value);
  void setStringForKey(const std::string& key, const std::string& value);

  bool hasKey(const std::string& key);
  void deleteValueForKey(const std::string& key);

  // Writes pending changes; true when the file holds every setting afterwards (also when there
  // was nothing to write). A failure is logged and the changes stay pending for the next flush.
  bool flush();

  // The file used, by default the writable directory + kFileName. Setting another path (tests,
  // --data-dir) first flushes pending changes to the old file, then reads the new one. A relative
  // path is taken inside the writable directory; an empty one goes back to the default.
  std::string getFilePath();
  void setFilePath(const std::string& path);

  UserDefault(const UserDefault&) = delete;
  UserDefault& operator=(const UserDefault&) = delete;

 private:
  UserDefault() = default;
  ~UserDefault();

  void ensureLoaded();
  const Value* find(const std::string& key);
  void set(const std::string& key, Value value);

  std::string m_path;
  bool m_loaded = false;
  bool m_dirty = false;
  ValueMap m_values;
};

}  // namespace engine
