#pragma once
// What came back for one HttpRequest. Filled on a worker thread, read on the main thread.
#include <memory>
#include <string>
#include <vector>

#include "engine/network/HttpRequest.h"

namespace engine {

class HttpResponse {
 public:
  explicit HttpResponse(std::shared_ptr<HttpRequest> request) : m_request(std::move(request)) {}

  HttpRequest* getHttpRequest() const { return m_request.get(); }
  const std::shared_ptr<HttpRequest>& getRequest() const { return m_request; }

  // True only when the transfer completed and the server answered with a 2xx status. Anything
  // else (no connection, a time-out, a refused redirect, an error status) is a failure; the status
  // and whatever body arrived are still kept for the curious.
  bool isSucceed() const { return m_succeeded; }
  // The HTTP status, or 0 when no answer was received.
  long getResponseCode() const { return m_responseCode; }
  const std::vector<char>& getResponseData() const { return m_data; }
  std::string getResponseDataString() const { return std::string(m_data.begin(), m_data.end()); }
  // Raw header lines of the final answer, each with its line end removed.
  const std::vector<std::string>& getResponseHeaders() const { return m_headers; }
  // Why it failed, empty on success.
  const std::string& getErrorBuffer() const { return m_error; }

  void setSucceed(bool succeeded) { m_succeeded = succeeded; }
  void setResponseCode(long code) { m_responseCode = code; }
  std::vector<char>& responseData() { return m_data; }
  std::vector<std::string>& responseHeaders() { return m_headers; }
  void setErrorBuffer(const std::string& error) { m_error = error; }

 private:
  std::shared_ptr<HttpRequest> m_request;
  bool m_succeeded = false;
  long m_responseCode = 0;
  std::vector<char> m_data;
  std::vector<std::string> m_headers;
  std::string m_error;
};

}  // namespace engine
