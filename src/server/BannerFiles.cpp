/*
 * Builds the path of a banner file from a catalogue key and tells whether a text is a web URL. A
 * key is checked in full before it is joined to the folder, and a refused key leaves the caller's
 * path untouched.
 */
#include "server/BannerFiles.h"

#include <cctype>

#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/Utilities.h"
#include "engine/platform/FileUtils.h"

namespace {
const size_t kMaxKeyLength = 64;

// prefix must be lower case, since only text is folded. The cast matters because tolower is
// undefined for negative char values.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i] != '\0'; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}
}  // namespace

std::string BannerDirectory() {
  const CAppData* app = CAppDataAccessHelper::m_pcAppData;
  std::string cache = app != nullptr ? app->GetCachePath() : std::string();
  // Parts are joined without adding separators, so each must bring its own slash.
  if (cache.empty()) cache = UpOneDirectory(engine::FileUtils::getInstance()->getWritablePath()) + "cache/";
  return cache + CAppData::ADS_BANNER_DIR;
}

bool BannerFilePath(const std::string& key, std::string& path) {
  if (key.empty() || key.size() > kMaxKeyLength || key[0] == '.') return false;
  for (char c : key) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    if (!plain) return false;
  }
  path = BannerDirectory() + key;
  return true;
}

bool IsWebUrl(const std::string& url) {
  const char* scheme = StartsWithNoCase(url, "http://") ? "http://" : StartsWithNoCase(url, "https://") ? "https://" : nullptr;
  // Something must follow the scheme for it to name a host at all.
  return scheme != nullptr && url.size() > std::char_traits<char>::length(scheme);
}
