#pragma once
// The leading block of form pairs every game-server request carries, checked the way the game
// server checks it: the client word, a player id that decodes with our salt, the URL ending in that
// same id, the endpoint URL naming the request it came with, and the fixed texts of the block.
#include <cstdint>
#include <map>
#include <string>

namespace devserver {

struct CheckedRequest {
  bool m_bValid = false;
  std::string m_sField;  // the pair (or "body", "url") that failed
  std::string m_sError;  // why, for the 401 answer
  int64_t m_iPlayerId = 0;
  std::string m_sEncodedId;
  // The pairs after the block, decoded; every name appears once.
  std::map<std::string, std::string> m_mParams;
};

// host is the request's Host header, rawPath its path as sent (without the query), body the form
// body.
CheckedRequest CheckCommonBlock(const std::string& host, const std::string& rawPath, const std::string& body);

}  // namespace devserver
