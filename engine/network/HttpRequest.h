#pragma once
// One HTTP request for HttpClient: what to send and whom to tell. Callers build it, hand a shared
// pointer to HttpClient::send and drop their own reference; the client keeps it alive until the
// response callback has run on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest {
 public:
  enum class Type { GET, POST, PUT, DELETE };

  // Runs on the main thread with the response; the response (and the request it points back to)
  // stays valid for the duration of the call only.
  using ResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

  static std::shared_ptr<HttpRequest> create() { return std::make_shared<HttpRequest>(); }

  void setUrl(const std::string& url) { m_url = url; }
  const std::string& getUrl() const { return m_url; }

  void setRequestType(Type type) { m_type = type; }
  Type getRequestType() const { return m_type; }

  // The body, sent as given. A POST with a body and no Content-Type header goes out as
  // "application/x-www-form-urlencoded", which is what the game server's form fields need.
  void setRequestData(const char* data, size_t length) { m_data.assign(data, data + length); }
  void setRequestData(const std::string& data) { m_data.assign(data.begin(), data.end()); }
  const std::vector<char>& getRequestData() const { return m_data; }

  // Whole header lines, e.g. "Content-Type: multipart/form-data; boundary=...".
  void setHeaders(const std::vector<std::string>& headers) { m_headers = headers; }
  const std::vector<std::string>& getHeaders() const { return m_headers; }

  void setTag(const std::string& tag) { m_tag = tag; }
  const std::string& getTag() const { return m_tag; }

  // Not owned and never touched by the client.
  void setUserData(void* userData) { m_userData = userData; }
  void* getUserData() const { return m_userData; }

  void setResponseCallback(ResponseCallback callback) { m_callback = std::move(callback); }
  const ResponseCallback& getResponseCallback() const { return m_callback; }

 private:
  std::string m_url;
  Type m_type = Type::GET;
  std::vector<char> m_data;
  std::vector<std::string> m_headers;
  std::string m_tag;
  void* m_userData = nullptr;
  ResponseCallback m_callback;
};

}  // namespace engine
