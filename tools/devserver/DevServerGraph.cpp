// The Graph API stand-in: the player's profile and picture, friends, app requests and the batch
// call that deletes them, answered for the access tokens the GraphStandIn knows.
#include <algorithm>
#include <set>

#include "tools/devserver/DevServer.h"
#include "tools/devserver/JsonText.h"
#include "tools/devserver/PlaceholderPng.h"

namespace devserver {

namespace {

// The callers return this when m_graph.userForToken finds no user for the token, before they read
// or change anything else. It is an HTTP 400 whose details sit one level down, under "error".
Reply OAuthError() {
  Reply reply;
  reply.m_iStatus = 400;
  reply.m_json["error"]["message"] = "Invalid OAuth access token.";
  reply.m_json["error"]["type"] = "OAuthException";
  reply.m_json["error"]["code"] = 190;
  return reply;
}

// Builds the profile from the comma-separated names in fields. Names it doesn't know are ignored,
// and "id" gets no special place: "fields=email" answers the email alone. A wanted field with an
// empty value is still written, as "".
Json::Value Profile(const GraphUser& user, const std::string& host, const std::string& fields) {
  std::set<std::string> wanted;
  // For "id,,name" the pieces are 0-2, the empty 3-3, which is skipped, and 4-8; then start is 9,
  // past the size of 8, and the loop ends. An empty text makes one pass and adds nothing.
  for (size_t start = 0; start <= fields.size();) {
    size_t end = fields.find(',', start);
    if (end == std::string::npos) end = fields.size();
    if (end > start) wanted.insert(fields.substr(start, end - start));
    start = end + 1;
  }
  if (wanted.empty()) wanted = {"id", "name"};
  Json::Value profile;
  auto put = [&](const char* name, const std::string& value) {
    if (wanted.count(name)) profile[name] = value;
  };
  put("id", user.m_sId);
  put("name", user.m_sName);
  put("email", user.m_sEmail);
  put("gender", user.m_sGender);
  put("birthday", user.m_sBirthday);
  if (wanted.count("picture")) {
    // The link leads back to the picture route of addGraphRoutes. Its host is the request's own
    // Host header, so the client is sent to the address it already reached.
    profile["picture"]["data"]["url"] = "http://" + host + "/graph/" + user.m_sId + "/picture?width=100&height=100";
    profile["picture"]["data"]["is_silhouette"] = false;
  }
  return profile;
}

}  // namespace

// The parts of a multipart/form-data body by name. The game closes its last part right after the
// JSON's own line feed ("...]\n--boundary--"), without the CRLF the standard puts before a
// delimiter, and opens with a CRLF before the first one, so any line end before "--boundary"
// counts.
std::map<std::string, std::string> MultipartFields(const std::string& contentType, const std::string& body) {
  std::map<std::string, std::string> fields;
  const size_t at = contentType.find("boundary=");
  if (at == std::string::npos) return fields;
  std::string boundary = contentType.substr(at + 9);
  // Cuts off parameters after the boundary. Without a ';' find gives npos, and substr then keeps
  // the whole text.
  boundary = boundary.substr(0, boundary.find(';'));
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
    boundary = boundary.substr(1, boundary.size() - 2);
  }
  // An empty boundary would turn each line that starts with "--" into a delimiter.
  if (boundary.empty()) return fields;
  // The added line feed lets the one search below also find a delimiter that stands at the very
  // start of the body.
  const std::string text = "\n" + body;
  const std::string delimiter = "\n--" + boundary;
  size_t start = text.find(delimiter);
  while (start != std::string::npos) {
    size_t partStart = start + delimiter.size();
    if (text.compare(partStart, 2, "--") == 0) break;  // the closing delimiter
    size_t next = text.find(delimiter, partStart);
    // A last part with no delimiter after it is dropped, so a body that was cut short yields just
    // its complete parts.
    if (next == std::string::npos) break;
    std::string part = text.substr(partStart, next - partStart);
    // The delimiter text holds the line feed but not the carriage return before it. One '\r' is
    // therefore removed here if present; after the game's bare line feed there is none, and the
    // value stays whole.
    if (!part.empty() && part.back() == '\r') part.pop_back();
    const size_t headersEnd = part.find("\r\n\r\n");
    if (headersEnd != std::string::npos) {
      const std::string headers = part.substr(0, headersEnd);
      const size_t name = headers.find("name=\"");
      if (name != std::string::npos) {
        const size_t nameEnd = headers.find('"', name + 6);
        // With "name=\"" at 34 and the closing quote at 45, the name starts at 40 and is 45 - 34 -
        // 6 = 5 characters long, as in "batch". The value starts after the four characters of the
        // blank line. If a name comes twice, the later part wins.
        if (nameEnd != std::string::npos) fields[headers.substr(name + 6, nameEnd - name - 6)] = part.substr(headersEnd + 4);
      }
    }
    start = next;
  }
  return fields;
}

void DevServer::addGraphRoutes() {
  // Wraps a member function as an httplib handler that goes through serve. The inner lambdas copy
  // the method pointer, because they run long after this call has returned.
  auto route = [this](Reply (DevServer::*method)(const httplib::Request&)) {
    return [this, method](const httplib::Request& req, httplib::Response& res) {
      serve(req, res, [this, method](const httplib::Request& r) { return (this->*method)(r); }, true);
    };
  };
  // The client joins the configured endpoint and its paths as texts, so "/graph//me" is the
  // same as "/graph/me".
  m_server.Get(R"(/graph/+me)", route(&DevServer::graphMe));
  m_server.Get(R"(/graph/+me/friends)", route(&DevServer::graphFriends));
  m_server.Get(R"(/graph/+me/apprequests)", route(&DevServer::graphAppRequests));
  // The group in parentheses is the id that graphPicture reads as matches[1], so adding another
  // group before it would break that method.
  m_server.Get(R"(/graph/+([0-9A-Za-z_]+)/picture)", route(&DevServer::graphPicture));
  // The star repeats the slash and is no wildcard: "/graph", "/graph/" and "/graph//" match,
  // "/graph/me" does not.
  m_server.Post(R"(/graph/*)", route(&DevServer::graphBatch));

  // Tests and players set up who a token belongs to and who sent them requests.
  m_server.Post("/_dev/graph/users", [this](const httplib::Request& req, httplib::Response& res) {
    serve(
        req, res,
        [this](const httplib::Request& r) {
          Json::Value body;
          // The object check must come before text() is used, since JsonCpp doesn't allow looking
          // up a member by name in a list or a plain value.
          if (!ParseJson(r.body, body) || !body.isObject()) return Reply::Error(400, "the body must be a JSON object");
          // A member that is missing or not a string reads as empty, so one emptiness test below
          // covers both cases.
          auto text = [&body](const char* name) { return body[name].isString() ? body[name].asString() : std::string(); };
          GraphUser user;
          user.m_sId = text("id");
          user.m_sName = text("name");
          user.m_sEmail = text("email");
          user.m_sGender = text("gender");
          user.m_sBirthday = text("birthday");
          const std::string token = text("access_token");
          if (token.empty() || user.m_sId.empty()) {
            return Reply::Error(400, "\"access_token\" and \"id\" are needed");
          }
          m_graph.setUser(token, user);
          return Reply::Ok(Json::Value(Json::objectValue));
        },
        false);
  });
  m_server.Post("/_dev/graph/apprequests", [this](const httplib::Request& req, httplib::Response& res) {
    serve(
        req, res,
        [this](const httplib::Request& r) {
          Json::Value body;
          if (!ParseJson(r.body, body) || !body.isObject()) return Reply::Error(400, "the body must be a JSON object");
          auto text = [&body](const char* name) { return body[name].isString() ? body[name].asString() : std::string(); };
          GraphUser from;
          from.m_sId = text("from_id");
          from.m_sName = text("from_name");
          const std::string to = text("to");
          // "to" is a user's id and not an access token, as graphAppRequests looks requests up by
          // the id of the token's owner. "from_name" may be left out and is then empty.
          if (to.empty() || from.m_sId.empty()) return Reply::Error(400, "\"to\" and \"from_id\" are needed");
          Json::Value answer;
          answer["id"] = m_graph.addAppRequest(to, from);
          return Reply::Ok(answer);
        },
        false);
  });
}

Reply DevServer::graphMe(const httplib::Request& request) {
  auto query = QueryOf(request);
  GraphUser user;
  if (!m_graph.userForToken(query["access_token"], user)) return OAuthError();
  return Reply::Ok(Profile(user, request.get_header_value("Host"), query["fields"]));
}

// Needs no token and doesn't look the id up: any id the route accepts gets a picture, 50 by 50
// unless the query gives a size.
Reply DevServer::graphPicture(const httplib::Request& request) {
  auto query = QueryOf(request);
  int size[2] = {50, 50};
  const char* names[2] = {"width", "height"};
  for (int i = 0; i < 2; ++i) {
    const std::string& text = query[names[i]];
    if (text.empty()) continue;
    // The length and digit tests run first, so std::stoi sees at most four digits and can neither
    // throw nor overflow. "1024" passes; "0", "1025" and "-5" are refused.
    if (text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos || std::stoi(text) < 1 ||
        std::stoi(text) > 1024) {
      return Reply::Error(400, std::string("\"") + names[i] + "\" must be 1 to 1024", names[i]);
    }
    size[i] = std::stoi(text);
  }
  const std::string id = request.matches[1];
  uint32_t colour = 0x406080;
  // The colour depends on the id alone, so a user keeps it between runs. For "1", 0x406080 * 31 +
  // 0x31 is 0x7cbafb1, masked to 0xcbafb1; the OR below makes it 0xfbbfb1 and keeps each channel
  // at 0x30 or more.
  for (unsigned char c : id) colour = (colour * 31 + c) & 0xffffff;
  return Reply::Bytes(PlaceholderPng(size[0], size[1], colour | 0x303030), "image/png");
}

Reply DevServer::graphFriends(const httplib::Request& request) {
  GraphUser me;
  if (!m_graph.userForToken(QueryOf(request)["access_token"], me)) return OAuthError();
  // Everyone else this server knows: the players with a Facebook account and the set-up users.
  std::map<std::string, std::string> friends;
  {
    // The lock covers the database read and is released at the end of this block, before m_graph
    // is asked.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    for (const Json::Value& player : m_database.allPlayers()) {
      // The map keeps one entry per Facebook id. If two players share one, the later row's name
      // stays, and allPlayers orders its rows by id.
      if (!player["fb_uid"].asString().empty()) friends[player["fb_uid"].asString()] = player["name"].asString();
    }
  }
  // Runs after the players, so a set-up user's name replaces the database's name for the same id.
  for (const GraphUser& user : m_graph.knownUsers()) friends[user.m_sId] = user.m_sName;
  // Has to follow both sources, as either may have added the caller.
  friends.erase(me.m_sId);
  Json::Value answer;
  answer["data"] = Json::Value(Json::arrayValue);
  for (const auto& entry : friends) {
    Json::Value user;
    user["id"] = entry.first;
    user["name"] = entry.second;
    answer["data"].append(user);
  }
  answer["summary"]["total_count"] = Json::UInt(friends.size());
  return Reply::Ok(answer);
}

Reply DevServer::graphAppRequests(const httplib::Request& request) {
  auto query = QueryOf(request);
  GraphUser me;
  if (!m_graph.userForToken(query["access_token"], me)) return OAuthError();
  const std::vector<GraphAppRequest> all = m_graph.appRequestsFor(me.m_sId);
  // "next" is the position of the page's first request.
  const std::string& next = query["next"];
  size_t first = 0;
  if (!next.empty()) {
    // Nine digits at most always fit an unsigned long, so std::stoul below cannot throw.
    if (next.size() > 9 || next.find_first_not_of("0123456789") != std::string::npos) {
      return Reply::Error(400, "\"next\" is not a page of ours", "next");
    }
    first = std::stoul(next);
  }
  const size_t pageSize = static_cast<size_t>(m_sOptions.m_iPageSize);
  Json::Value answer;
  answer["data"] = Json::Value(Json::arrayValue);
  // A position past the end is no error; it gives an empty list without "paging".
  for (size_t i = first; i < all.size() && i < first + pageSize; ++i) {
    Json::Value entry;
    entry["id"] = all[i].m_sId;
    entry["from"]["id"] = all[i].m_sFrom.m_sId;
    entry["from"]["name"] = all[i].m_sFrom.m_sName;
    entry["message"] = "Ayo main hurufall bareng!";
    answer["data"].append(entry);
  }
  // With 45 requests and pages of 20, the answers start at 0, 20 and 40. The last holds five, and
  // as 60 is not below 45 it names no next page, which tells the client to stop.
  if (first + pageSize < all.size()) answer["paging"]["next"] = std::to_string(first + pageSize);
  return Reply::Ok(answer);
}

Reply DevServer::graphBatch(const httplib::Request& request) {
  std::map<std::string, std::string> fields =
      MultipartFields(request.get_header_value(kMultipartTypeHeader), request.body);
  if (!fields.count("batch")) {
    return Reply::Error(400, "a batch call is a multipart form with \"access_token\" and \"batch\"");
  }
  GraphUser me;
  if (!m_graph.userForToken(fields["access_token"], me)) return OAuthError();
  const std::string& text = fields["batch"];
  Json::Value batch;
  if (!ParseJson(text, batch) || !batch.isArray()) {
    return Reply::Error(400, "\"batch\" must be a JSON list");
  }
  Json::Value answers(Json::arrayValue);
  // Each call gets one answer at its own position, so the client can pair them by index. A refused
  // call doesn't stop the ones after it.
  for (const Json::Value& call : batch) {
    Json::Value answer;
    answer["headers"] = Json::Value(Json::arrayValue);
    if (!call.isObject() || call["method"].asString() != "DELETE" || !call["relative_url"].isString()) {
      answer["code"] = 400;
      answer["body"] = "{\"error\":{\"message\":\"Only DELETE of an app request is supported.\"}}";
    } else if (m_graph.deleteAppRequest(me.m_sId, call["relative_url"].asString())) {
      answer["code"] = 200;
      // The body is text that contains JSON, not a JSON value, so the client has to parse it a
      // second time.
      answer["body"] = "true";
    } else {
      answer["code"] = 404;
      answer["body"] = "{\"error\":{\"message\":\"Unknown app request.\"}}";
    }
    answers.append(answer);
  }
  // The batch as a whole succeeds even when calls in it failed; their results are in each answer's
  // "code".
  return Reply::Ok(answers);
}

}  // namespace devserver
