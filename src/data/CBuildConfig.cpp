/*
 * Loads the build's settings from a JSON file and accepts them only as a whole. LoadFromFile reads
 * the text, parses it and hands the root object to a reader that checks one field per call and
 * logs the first that fails. The values gather in a local object, which replaces the current one
 * only after the last check has passed. EnsureLoaded chooses which file to try and does nothing
 * once a load has succeeded.
 */
#include "data/CBuildConfig.h"

#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "data/OutsideJson.h"
#include "data/RegularFile.h"
#include "engine/platform/ResourceFolders.h"
#include "engine/base/Log.h"

namespace {

// The settings file is a page of text.
constexpr size_t kMaxConfigBytes = 1u << 20;

// Every problem is reported as "<file>: <field> <what is wrong>". The value itself never appears:
// most of these fields are keys shared with the game server.
class CConfigReader {
 public:
  CConfigReader(const std::string& path, const Json::Value& root) : m_sPath(path), m_root(root) {}

  // The result is false on every path, so a check can log and reject in one return statement.
  bool Fail(const char* field, const char* problem) {
    engine::log("CBuildConfig: %s: \"%s\" %s", m_sPath.c_str(), field, problem);
    return false;
  }

  // An absent member and an explicit null both read as null here, so both are reported as missing.
  // An empty text passes, which lets the service ids stay blank; Word, HexKey and Url add stricter
  // tests of their own.
  bool Text(const char* field, std::string& out) {
    const Json::Value& v = m_root[field];
    if (v.isNull()) return Fail(field, "is missing");
    if (!v.isString()) return Fail(field, "must be a text");
    out = v.asString();
    return true;
  }

  bool TextList(const char* field, std::vector<std::string>& out) {
    const Json::Value& v = m_root[field];
    if (v.isNull()) return Fail(field, "is missing");
    if (!v.isArray()) return Fail(field, "must be a list of texts");
    out.clear();
    for (const Json::Value& item : v) {
      // Items before the bad one stay in the output; that does no harm because LoadFromFile then
      // drops the whole object.
      if (!item.isString()) return Fail(field, "must be a list of texts");
      out.push_back(item.asString());
    }
    return true;
  }

  // Exactly `length` characters, each of them one of `allowed`.
  bool Word(const char* field, size_t length, const char* allowed, const char* form, std::string& out) {
    if (!Text(field, out)) return false;
    // The length must match exactly, and npos means no character falls outside the allowed set.
    // Uppercase hex digits therefore fail against kLowerHex, while HexKey takes either case.
    if (out.size() != length || out.find_first_not_of(allowed) != std::string::npos) {
      out.clear();
      return Fail(field, form);
    }
    return true;
  }

  // Hexadecimal text decoded to exactly `bytes` bytes.
  bool HexKey(const char* field, size_t bytes, const char* form, std::vector<unsigned char>& out) {
    std::string text;
    if (!Text(field, text)) return false;
    out.clear();
    // Two digits make one byte, so a 32-byte key needs 64 characters. The equality also guarantees
    // an even length, which keeps text[i + 1] inside the text.
    if (text.size() != bytes * 2) return Fail(field, form);
    for (size_t i = 0; i < text.size(); i += 2) {
      int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
      if (hi < 0 || lo < 0) {
        out.clear();
        return Fail(field, form);
      }
      // The high digit comes first: "a7" gives 10 * 16 + 7 = 167.
      out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
  }

  bool Url(const char* field, bool mustEndWithSlash, std::string& out) {
    if (!Text(field, out)) return false;
    if (!IsHttpUrl(out, mustEndWithSlash)) {
      out.clear();
      return Fail(field, mustEndWithSlash ? "must be an http or https address ending in \"/\""
                                          : "must be an http or https address");
    }
    return true;
  }

  bool UrlList(const char* field, std::vector<std::string>& out) {
    if (!TextList(field, out)) return false;
    // TextList accepts an empty list, so it has to be refused here.
    if (out.empty()) return Fail(field, "must hold at least one address");
    for (const std::string& url : out) {
      if (!IsHttpUrl(url, false)) {
        out.clear();
        return Fail(field, "must hold only http or https addresses");
      }
    }
    return true;
  }

 private:
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Scheme http or https, a non-empty host, no spaces or control characters.
  static bool IsHttpUrl(const std::string& url, bool mustEndWithSlash) {
    size_t hostStart;
    if (url.compare(0, 7, "http://") == 0) {
      hostStart = 7;
    } else if (url.compare(0, 8, "https://") == 0) {
      hostStart = 8;
    } else {
      return false;
    }
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == hostStart || hostStart >= url.size()) return false;
    // Taken as unsigned, so that bytes of 0x80 and above do not turn negative where char is signed
    // and get refused as control characters.
    for (unsigned char c : url) {
      if (c <= ' ' || c == 0x7f) return false;
    }
    if (mustEndWithSlash && (url.back() != '/' || hostEnd == std::string::npos ||
                             url.find_first_of("?#", hostStart) != std::string::npos)) {
      return false;
    }
    return true;
  }

  // Only references are kept, so the path and the parsed root must outlive the reader.
  const std::string& m_sPath;
  const Json::Value& m_root;
};

const char kLowercase[] = "abcdefghijklmnopqrstuvwxyz";
const char kLowerHex[] = "0123456789abcdef";

}  // namespace

CBuildConfig& CBuildConfig::Get() {
  static CBuildConfig s_config;
  return s_config;
}

bool CBuildConfig::LoadFromFile(const std::string& path) {
  // A regular file of a sane size only: --config pointed at a FIFO or a device must not hang.
  std::string text, why;
  if (ReadRegularFile(path, text, &why, kMaxConfigBytes) != EFileRead::OK) {
    engine::log("CBuildConfig: cannot read %s (%s)", path.c_str(), why.c_str());
    return false;
  }

  Json::Value root;
  std::string errors;
  if (!ParseOutsideJson(text, root, &errors, true)) {
    // The parser's message may quote pieces of the file (a key among them), so only its
    // position goes to the log.
    int line = 0, column = 0;
    size_t at = errors.find("Line ");
    if (at != std::string::npos) std::sscanf(errors.c_str() + at, "Line %d, Column %d", &line, &column);
    engine::log("CBuildConfig: %s is not valid JSON (line %d, column %d)", path.c_str(), line, column);
    return false;
  }
  if (!root.isObject()) {
    engine::log("CBuildConfig: %s must hold a JSON object", path.c_str());
    return false;
  }

  // Read everything into a fresh object first, so a bad file leaves the loaded values alone.
  CBuildConfig loaded;
  CConfigReader in(path, root);
  // The chain stops at the first failing field, so a file with several mistakes reports them one
  // load at a time. A new setting needs its check added here, or it stays empty after every load.
  bool ok = in.Url("api_base_url", true, loaded.m_sApiBaseUrl) &&
            in.Word("api_client", 12, kLowercase, "must be 12 lowercase letters", loaded.m_sApiClient) &&
            in.Word("x_auth_key", 66, kLowerHex, "must be 66 lowercase hexadecimal characters",
                    loaded.m_sXAuthKey) &&
            in.Word("hashids_salt", 32, kLowerHex, "must be 32 lowercase hexadecimal characters",
                    loaded.m_sHashidsSalt) &&
            in.HexKey("save_key_hex", 32, "must be 64 hexadecimal characters (32 bytes)", loaded.m_aSaveKey) &&
            in.HexKey("catalogue_key_hex", 32, "must be 64 hexadecimal characters (32 bytes)",
                      loaded.m_aCatalogueKey) &&
            in.HexKey("texture_archive_key_hex", 16, "must be 32 hexadecimal characters (16 bytes)",
                      loaded.m_aTextureArchiveKey) &&
            in.UrlList("ip_echo_urls", loaded.m_vIpEchoUrls) &&
            in.Url("graph_api_url", false, loaded.m_sGraphApiUrl) &&
            in.Text("admob_unit_id", loaded.m_sAdMobUnitId) &&
            in.Text("recording_client_id", loaded.m_sRecordingClientId) &&
            in.Text("recording_client_secret", loaded.m_sRecordingClientSecret) &&
            in.Url("recording_redirect_uri", false, loaded.m_sRecordingRedirectUri) &&
            in.Text("gpgs_leaderboard_id", loaded.m_sGpgsLeaderboardId) &&
            in.TextList("gpgs_achievement_ids", loaded.m_vGpgsAchievementIds) &&
            in.Text("store_app_id", loaded.m_sStoreAppId) &&
            in.Url("privacy_policy_url", false, loaded.m_sPrivacyPolicyUrl) &&
            in.Url("social_page_url", false, loaded.m_sSocialPageUrl);
  if (!ok) return false;

  // Set on the local object before the move, so the flag arrives together with the values it
  // vouches for. The move also overwrites whatever the single-value setters changed earlier.
  loaded.m_bLoaded = true;
  *this = std::move(loaded);
  return true;
}

bool CBuildConfig::EnsureLoaded() {
  if (m_bLoaded) return true;
  const std::string packaged = engine::ResourceFolders::forThisProgram().configFile();
  if (!packaged.empty()) {
    // Opening the file decides which one is used. If it cannot be opened, the copy under the
    // working directory is tried; once it opens, a bad value in it fails the call with no second
    // attempt.
    std::ifstream probe(packaged);
    if (probe) return LoadFromFile(packaged);
  }
  return LoadFromFile("assets/config/hurufall.json");
}
