#pragma once
// Blocking libcurl calls and request bodies for the development server tests: the body of a game
// request is built by the client's own code, then changed field by field where a test needs it.
#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

#include "server/FormEncoding.h"

struct HttpResult {
  int m_iCurlCode = 0;  // CURLE_OK (0) when an answer arrived
  long m_iStatus = 0;
  std::string m_sBody;
  std::string m_sContentType;

  // The body as JSON; null when it is not JSON.
  Json::Value json() const;
};

HttpResult HttpGet(const std::string& url);
HttpResult HttpPost(const std::string& url, const std::string& body,
                    const std::string& contentType = "application/x-www-form-urlencoded");
HttpResult HttpDelete(const std::string& url);

// A game-server request as the client sends it: the common block for playerId, then extra pairs.
struct GameRequestBody {
  std::string m_sUrl;  // endpoint + encoded id (+ query)
  FormPairs m_vPairs;

  std::string body() const;
  std::string& value(const std::string& name);  // first pair of that name
};

// baseUrl ends in "/", path is like "v1/user/login/"; query is appended as it is ("?page=2").
GameRequestBody MakeGameRequest(const std::string& baseUrl, const std::string& path, int playerId,
                                const FormPairs& extra = {}, const std::string& query = std::string());
HttpResult SendGame(const GameRequestBody& request);

std::string EncodePlayerId(int playerId);
