/*
 * Answers profile lookups by access token and keeps app requests in memory. A token with a stored
 * profile gets that one; another non-empty token gets a profile computed from its hash, which is
 * not stored, so a later setUser for the same token replaces it. Each public method takes the one
 * mutex and hands back copies, so results stay valid after the lock is released.
 */
#include "tools/devserver/GraphStandIn.h"

#include <algorithm>
#include <cstdint>

namespace devserver {

namespace {

const char* const kFirstNames[] = {"Budi", "Sari", "Agus", "Dewi", "Rudi", "Wati", "Joko", "Rina"};
const char* const kLastNames[] = {"Santoso", "Lestari", "Wijaya", "Pratama", "Kurnia", "Halim"};

// Mixes in one byte at a time; the 64-bit product wraps, which is well defined for unsigned
// numbers. Reading the bytes as unsigned keeps values from 0x80 up from being sign-extended, so
// the result does not depend on the platform's char.
uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

GraphUser DerivedUser(const std::string& token) {
  const uint64_t hash = Fnv1a(token);
  GraphUser user;
  // The remainder is below 900000000000000, so the id always has exactly 15 digits.
  user.m_sId = std::to_string(100000000000000ull + hash % 900000000000000ull);
  // The 8 and the 6 are the lengths of the two name arrays and must change with them.
  user.m_sName = std::string(kFirstNames[hash % 8]) + " " + kLastNames[(hash >> 8) % 6];
  user.m_sEmail = "pemain" + user.m_sId + "@example.invalid";
  user.m_sGender = ((hash >> 16) & 1) ? "male" : "female";
  // Fixed width: 01 to 09, then 10 to 19, then 1990 to 1999. Remainders 3, 5 and 7 give
  // "04/15/1997".
  user.m_sBirthday = "0" + std::to_string(1 + (hash >> 20) % 9) + "/1" + std::to_string((hash >> 24) % 10) + "/199" +
                     std::to_string((hash >> 28) % 10);
  return user;
}

}  // namespace

bool GraphStandIn::userForToken(const std::string& token, GraphUser& out) const {
  if (token.empty()) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_mUsers.find(token);
  out = it != m_mUsers.end() ? it->second : DerivedUser(token);
  return true;
}

void GraphStandIn::setUser(const std::string& token, const GraphUser& user) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mUsers[token] = user;
}

std::vector<GraphUser> GraphStandIn::knownUsers() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<GraphUser> users;
  for (const auto& entry : m_mUsers) users.push_back(entry.second);
  return users;
}

std::string GraphStandIn::addAppRequest(const std::string& toFacebookId, const GraphUser& from) {
  std::lock_guard<std::mutex> lock(m_mutex);
  GraphAppRequest request;
  // The counter only grows, so ids stay distinct for the same receiver even after deletions; the
  // first request to "42" is "1_42".
  request.m_sId = std::to_string(m_iNextRequest++) + "_" + toFacebookId;
  request.m_sToFacebookId = toFacebookId;
  request.m_sFrom = from;
  m_vRequests.push_back(request);
  return request.m_sId;
}

std::vector<GraphAppRequest> GraphStandIn::appRequestsFor(const std::string& facebookId) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<GraphAppRequest> found;
  for (const GraphAppRequest& request : m_vRequests) {
    if (request.m_sToFacebookId == facebookId) found.push_back(request);
  }
  return found;
}

bool GraphStandIn::deleteAppRequest(const std::string& facebookId, const std::string& requestId) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = std::find_if(m_vRequests.begin(), m_vRequests.end(), [&](const GraphAppRequest& r) {
    return r.m_sId == requestId && r.m_sToFacebookId == facebookId;
  });
  if (it == m_vRequests.end()) return false;
  m_vRequests.erase(it);
  return true;
}

}  // namespace devserver
