/*
 * Makes single blocking HTTP calls through libcurl and builds game requests for the tests to send.
 * Each call goes through Perform, which uses a new handle and returns the curl code, status, body
 * and content type together. A game request starts as the form text the client's own code
 * composes, is parsed into pairs so a test can change them through value(), and is encoded again
 * when SendGame posts it.
 */
#include "tests/devserver/DevServerClient.h"

#include <curl/curl.h>

#include <ctime>
#include <memory>

#include "server/CServerAPI.h"

namespace {

size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  // libcurl aborts the transfer when the returned count differs from what it passed in.
  return size * count;
}

// Without method and body this is a GET; a body makes it a POST, and method replaces the verb.
HttpResult Perform(const std::string& url, const char* method, const std::string* body, const std::string& type) {
  HttpResult result;
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.m_sBody);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  // Keeps libcurl from using signals for its timeouts.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (method) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
  if (body) {
    // libcurl does not copy the body, so it must outlive the transfer. The explicit size lets it
    // contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    headers = curl_slist_append(headers, ("Content-Type: " + type).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }
  result.m_iCurlCode = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.m_iStatus);
  char* contentType = nullptr;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
  // The text belongs to the handle and has to be copied before the cleanup.
  if (contentType) result.m_sContentType = contentType;
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace

Json::Value HttpResult::json() const {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(m_sBody.data(), m_sBody.data() + m_sBody.size(), &value, &errors)) return Json::Value();
  return value;
}

HttpResult HttpGet(const std::string& url) { return Perform(url, nullptr, nullptr, std::string()); }

HttpResult HttpPost(const std::string& url, const std::string& body, const std::string& contentType) {
  return Perform(url, nullptr, &body, contentType);
}

HttpResult HttpDelete(const std::string& url) { return Perform(url, "DELETE", nullptr, std::string()); }

std::string GameRequestBody::body() const {
  std::string out;
  for (const auto& pair : m_vPairs) AppendFormPair(out, pair.first, pair.second);
  return out;
}

std::string& GameRequestBody::value(const std::string& name) {
  for (auto& pair : m_vPairs) {
    if (pair.first == name) return pair.second;
  }
  // A name not found is added at the end with an empty value. The returned reference is good only
  // until m_vPairs grows again.
  m_vPairs.emplace_back(name, std::string());
  return m_vPairs.back().second;
}

std::string EncodePlayerId(int playerId) { return CServerAPI::ComposeUrlDistraction(playerId); }

GameRequestBody MakeGameRequest(const std::string& baseUrl, const std::string& path, int playerId,
                                const FormPairs& extra, const std::string& query) {
  GameRequestBody request;
  const std::string endpoint = baseUrl + path;
  std::string block;
  CServerAPI::ComposeRequiredParam(block, endpoint, playerId, static_cast<long long>(std::time(nullptr)));
  ParseFormPairs(block, request.m_vPairs);
  // The extra pairs go behind the common block, whose order the server checks.
  request.m_vPairs.insert(request.m_vPairs.end(), extra.begin(), extra.end());
  request.m_sUrl = endpoint + EncodePlayerId(playerId) + query;
  return request;
}

HttpResult SendGame(const GameRequestBody& request) { return HttpPost(request.m_sUrl, request.body()); }
