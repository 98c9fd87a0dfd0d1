/*
 * Keeps typed settings in a map that is read from its file on first use and written back by
 * flush(). The getters go through find() and the setters through set(), and both load the file
 * first, so a change is made on top of the stored values. m_dirty records whether the map differs
 * from what was last loaded or saved, and flush() does nothing without it.
 */
#include "engine/platform/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
UserDefault* g_instance = nullptr;
}  // namespace

UserDefault& UserDefault::getInstance() {
  if (!g_instance) g_instance = new UserDefault();
  return *g_instance;
}

void UserDefault::destroyInstance() {
  delete g_instance;
  // Cleared so that a later getInstance() builds a new object, which reads the file again.
  g_instance = nullptr;
}

UserDefault::~UserDefault() { flush(); }

std::string UserDefault::getFilePath() {
  if (m_path.empty()) m_path = FileUtils::getInstance()->getWritablePath() + kFileName;
  return m_path;
}

void UserDefault::setFilePath(const std::string& path) {
  // Before loading there can be no pending changes, since every change loads first.
  if (m_loaded) flush();
  FileUtils* files = FileUtils::getInstance();
  // An empty path is stored as it is, and getFilePath() then fills in the default.
  m_path = path.empty() || files->isAbsolutePath(path) ? path : files->getWritablePath() + path;
  m_values.clear();
  m_loaded = false;
  m_dirty = false;
}

void UserDefault::ensureLoaded() {
  if (m_loaded) return;
  // Set whether or not a file is found: a missing file means empty settings and is not looked for
  // again on each read.
  m_loaded = true;
  std::string path = getFilePath();
  if (FileUtils::getInstance()->isFileExist(path)) m_values = FileUtils::getInstance()->getValueMapFromFile(path);
}

// The pointer leads into m_values and is good only until that entry is erased or the map replaced;
// the getters convert it at once.
const Value* UserDefault::find(const std::string& key) {
  ensureLoaded();
  auto it = m_values.find(key);
  return it == m_values.end() ? nullptr : &it->second;
}

void UserDefault::set(const std::string& key, Value value) {
  ensureLoaded();
  Value& slot = m_values[key];
  // Storing an equal value leaves m_dirty alone, so repeated sets cause no file write.
  if (slot == value) return;
  slot = std::move(value);
  m_dirty = true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
  const Value* value = find(key);
  return value ? value->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
  const Value* value = find(key);
  return value ? value->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
  const Value* value = find(key);
  return value ? value->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
  const Value* value = find(key);
  return value ? value->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
  const Value* value = find(key);
  return value ? value->asString() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, Value(value)); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, Value(value)); }
void UserDefault::setFloatForKey(const std::string& key, float value) { set(key, Value(value)); }
void UserDefault::setDoubleForKey(const std::string& key, double value) { set(key, Value(value)); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { set(key, Value(value)); }

bool UserDefault::hasKey(const std::string& key) { return find(key) != nullptr; }

void UserDefault::deleteValueForKey(const std::string& key) {
  ensureLoaded();
  if (m_values.erase(key)) m_dirty = true;
}

bool UserDefault::flush() {
  if (!m_dirty) return true;
  if (!FileUtils::getInstance()->writeValueMapToFile(m_values, getFilePath())) {
    log("UserDefault: settings not saved");
    return false;
  }
  // Reached only after a successful write, so a failed one is tried again at the next flush().
  m_dirty = false;
  return true;
}

}  // namespace engine
