#pragma once
// Looks for the configured secrets in text a run left behind (logs, stderr, request logs). The
// secrets are looked for whole and by halves, as text and, for the keys, as hex in either case
// and as raw bytes. A finding names the secret and where it was, never its value, so a failing
// test does not print what it guards.
#include <cctype>
#include <string>
#include <vector>

#include "data/CBuildConfig.h"
#include "tests/support/ProgramRun.h"

namespace hfreliability {

class SecretScan {
 public:
  // The keys and texts of the loaded build configuration, plus extra secrets of the run (access
  // tokens the test handed out).
  explicit SecretScan(const std::vector<std::string>& accessTokens = {}) {
    const CBuildConfig& config = CBuildConfig::Get();
    addKey("save key", config.SaveKey());
    addKey("catalogue key", config.CatalogueKey());
    addKey("texture-archive key", config.TextureArchiveKey());
    addText("X-Auth key", config.XAuthKey());
    addText("Hashids salt", config.HashidsSalt());
    addText("recording client secret", config.RecordingClientSecret());
    for (const std::string& token : accessTokens) addText("access token", token);
  }

  // "<secret> in <where>" for every secret found in text.
  std::vector<std::string> Findings(const std::string& text, const std::string& where) const {
    std::vector<std::string> found;
    for (const Form& form : m_vForms) {
      if (text.find(form.m_sBytes) != std::string::npos) found.push_back(form.m_sName + " in " + where);
    }
    return found;
  }
  std::vector<std::string> FileFindings(const std::string& path, const std::string& where) const {
    return Findings(hftest::ReadFile(path), where);
  }
  size_t FormCount() const { return m_vForms.size(); }

 private:
  struct Form {
    std::string m_sName, m_sBytes;
  };

  void addText(const std::string& name, const std::string& text) {
    // Short texts would match by chance; no configured secret is that short.
    if (text.size() < 8) return;
    m_vForms.push_back({name, text});
    m_vForms.push_back({name + " (first half)", text.substr(0, text.size() / 2)});
    m_vForms.push_back({name + " (second half)", text.substr(text.size() / 2)});
  }
  void addKey(const std::string& name, const std::vector<unsigned char>& key) {
    if (key.empty()) return;
    std::string raw(key.begin(), key.end()), lower, upper;
    static const char digits[] = "0123456789abcdef";
    for (unsigned char byte : key) {
      lower += digits[byte >> 4];
      lower += digits[byte & 15];
    }
    for (char c : lower) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    addText(name + " (hex)", lower);
    addText(name + " (HEX)", upper);
    addText(name + " (bytes)", raw);
  }

  std::vector<Form> m_vForms;
};

}  // namespace hfreliability
