/*
 * Checks a form body against the leading pairs a request must carry and gathers the pairs after
 * them into a map. The id and time found in the body go into the client's own composer, and its
 * output is the pattern the body is then compared with, pair by pair. The first mismatch ends the
 * check with a result that names the field and leaves m_bValid false.
 */
#include "tools/devserver/CommonBlock.h"

#include <climits>
#include <vector>

#include "server/CServerAPI.h"
#include "server/FormEncoding.h"

namespace devserver {

namespace {

// The loops below index the composed block up to this count, so it must not exceed the pairs
// ComposeRequiredParam writes.
constexpr size_t kBlockPairs = 8;

CheckedRequest Refuse(const std::string& field, const std::string& error) {
  CheckedRequest result;
  result.m_sField = field;
  result.m_sError = error;
  return result;
}

bool IsDecimal(const std::string& text) {
  // Eighteen digits at most keep std::stoll from overflowing a 64-bit value; signs and spaces are
  // refused too.
  return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

CheckedRequest CheckCommonBlock(const std::string& host, const std::string& rawPath, const std::string& body) {
  FormPairs pairs;
  if (!ParseFormPairs(body, pairs)) return Refuse("body", "the body is not form-encoded");

  const size_t slash = rawPath.rfind('/');
  if (slash == std::string::npos || slash + 1 >= rawPath.size()) {
    return Refuse("url", "the URL must end in the encoded player id");
  }
  const std::string segment = rawPath.substr(slash + 1);
  // For "/v1/a/XyZ" the segment is "XyZ" and the endpoint ends in "/v1/a/", slash included.
  const std::string endpoint = "http://" + host + rawPath.substr(0, slash + 1);

  // The block the client would have built for this request: the same code builds it, so the
  // names, their order and the fixed texts are compared with what the game really sends.
  auto value = [&](size_t i) -> const std::string& { return pairs[i].second; };
  const std::string clientTime = pairs.size() > 2 && pairs[2].first == "client_time" ? value(2) : std::string();
  const std::string userId = pairs.size() > 1 && pairs[1].first == "user_id" ? value(1) : std::string();

  hashidsxx::Hashids coder = CServerAPI::CreatePlayerIdCoder();
  const std::vector<uint64_t> decoded = coder.decode(userId);
  int playerId = 0;
  // Encoding the number again must give the same text, so each player has one accepted spelling;
  // 2147483648 is refused because it does not fit an int.
  const bool idDecodes = decoded.size() == 1 && decoded[0] <= static_cast<uint64_t>(INT_MAX) &&
                         coder.encode(std::vector<uint64_t>{decoded[0]}) == userId;
  if (idDecodes) playerId = static_cast<int>(decoded[0]);

  std::string expectedText;
  // An unusable id or time goes in as 0 just to get a pattern; the loop judges those two pairs by
  // their own checks.
  CServerAPI::ComposeRequiredParam(expectedText, endpoint, playerId,
                                   IsDecimal(clientTime) ? std::stoll(clientTime) : 0);
  FormPairs expected;
  ParseFormPairs(expectedText, expected);

  for (size_t i = 0; i < kBlockPairs; ++i) {
    const std::string& name = expected[i].first;
    if (i >= pairs.size() || pairs[i].first != name) {
      return Refuse(name, "\"" + name + "\" is missing or not in its place");
    }
    if (name == "user_id") {
      if (!idDecodes) return Refuse(name, "\"user_id\" is not a player id of this server");
      if (segment != userId) return Refuse("url", "the URL's last segment differs from \"user_id\"");
    } else if (name == "client_time") {
      if (!IsDecimal(clientTime)) return Refuse(name, "\"client_time\" must be whole seconds");
    } else if (pairs[i].second != expected[i].second) {
      return Refuse(name, "\"" + name + "\" is wrong");
    }
  }

  CheckedRequest result;
  for (size_t i = kBlockPairs; i < pairs.size(); ++i) {
    bool inBlock = false;
    for (size_t k = 0; k < kBlockPairs; ++k) inBlock = inBlock || expected[k].first == pairs[i].first;
    // emplace fails on a name already stored, so "a=1&a=2" is refused rather than one value
    // silently winning.
    if (inBlock || !result.m_mParams.emplace(pairs[i].first, pairs[i].second).second) {
      return Refuse(pairs[i].first, "\"" + pairs[i].first + "\" appears twice");
    }
  }
  result.m_bValid = true;
  result.m_iPlayerId = playerId;
  result.m_sEncodedId = userId;
  return result;
}

}  // namespace devserver
