#pragma once
// The Facebook profiles the development server answers for. Every non-empty access token has a
// profile: one set up through the inspection endpoint, or else one derived from the token, so the
// same token always names the same person. Tokens live only in memory.
#include <json/json.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devserver {

struct GraphUser {
  std::string m_sId, m_sName, m_sEmail, m_sGender, m_sBirthday;
};

struct GraphAppRequest {
  std::string m_sId;
  std::string m_sToFacebookId;
  GraphUser m_sFrom;
};

class GraphStandIn {
 public:
  // False for an empty token.
  bool userForToken(const std::string& token, GraphUser& out) const;
  void setUser(const std::string& token, const GraphUser& user);
  std::vector<GraphUser> knownUsers() const;

  // Requests waiting for a user; ids are handed out here.
  std::string addAppRequest(const std::string& toFacebookId, const GraphUser& from);
  std::vector<GraphAppRequest> appRequestsFor(const std::string& facebookId) const;
  // False when no request has that id or it is addressed to someone else.
  bool deleteAppRequest(const std::string& facebookId, const std::string& requestId);

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, GraphUser> m_mUsers;  // token -> user
  std::vector<GraphAppRequest> m_vRequests;
  long m_iNextRequest = 1;
};

}  // namespace devserver
