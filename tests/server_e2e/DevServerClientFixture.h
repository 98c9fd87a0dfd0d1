#pragma once
// The client against the development game server: a fresh device (ServerClientFixture) pointed at
// an hf_devserver on a free loopback port, with helpers to read what the server saw.
#include <gtest/gtest.h>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/HttpClient.h"
#include "server/FormEncoding.h"
#include "tests/server/ServerClientFixture.h"
#include "tests/support/DevServerProcess.h"

class DevServerClientFixture : public ServerClientFixture {
 protected:
  // Extra flags for the server; called before it starts.
  virtual std::vector<std::string> ServerArgs() { return {}; }

  void SetUp() override {
    ServerClientFixture::SetUp();
    ASSERT_TRUE(m_server.start(ServerArgs())) << m_server.lastError();
    const std::string base = m_server.baseUrl();
    PointAt(base, {base + "ipecho/1", base + "ipecho/2"});
  }
  void TearDown() override {
    ServerClientFixture::TearDown();
    m_server.stop();
  }

  // One request to the server outside the client under test (inspection and set-up routes).
  // GET of an inspection route, or POST of a JSON body to one.
  Json::Value Dev(const std::string& path, const Json::Value& json = Json::Value()) {
    auto request = engine::HttpRequest::create();
    request->setUrl(m_server.baseUrl() + path);
    if (!json.isNull()) {
      Json::StreamWriterBuilder writer;
      request->setRequestType(engine::HttpRequest::Type::POST);
      request->setHeaders({"Content-Type: application/json"});
      request->setRequestData(Json::writeString(writer, json));
    }
    bool done = false;
    std::string body;
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
      done = true;
      body = response->getResponseDataString();
    });
    engine::HttpClient::getInstance().send(request);
    EXPECT_TRUE(pumpMainThreadUntil([&] { return done; }));
    Json::Value parsed;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    reader->parse(body.data(), body.data() + body.size(), &parsed, nullptr);
    return parsed;
  }

  // What the server received from the client, in order, without the inspection routes.
  Json::Value Requests() { return Dev("_dev/requests"); }
  std::vector<std::string> RequestPaths() {
    std::vector<std::string> paths;
    for (const Json::Value& entry : Requests()) paths.push_back(entry["path"].asString());
    return paths;
  }
  // The endpoint part of a request path: without the player segment.
  static std::string Endpoint(const std::string& path) {
    if (path.rfind("/v1/user/get-ip/", 0) == 0 || path.rfind("/ipecho/", 0) == 0 || path.rfind("/banners/", 0) == 0)
      return path;
    return path.substr(0, path.rfind('/') + 1);
  }
  size_t CountOf(const std::string& endpoint) {
    size_t count = 0;
    for (const std::string& path : RequestPaths()) count += Endpoint(path) == endpoint;
    return count;
  }

  // Drains answers until the server has seen no new request for a while: whatever the client's
  // chains of requests were going to do, they have done.
  void WaitQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(400)) {
    size_t seen = static_cast<size_t>(-1);
    for (int round = 0; round < 200; ++round) {
      Settle(quiet);
      const size_t now = Requests().size();
      if (now == seen && engine::MainThreadQueue::instance().pending() == 0 &&
          engine::HttpClient::getInstance().getInFlightCount() == 0) {
        return;
      }
      seen = now;
    }
    ADD_FAILURE() << "the client never went quiet";
  }

  // A Facebook account the server's Graph stand-in knows, logged in on this device.
  void LogInFacebook(const std::string& id, const std::string& token, const std::string& name) {
    Json::Value user;
    user["access_token"] = token;
    user["id"] = id;
    user["name"] = name;
    Dev("_dev/graph/users", user);
    record().m_mData["PlayerFacebookID"] = id;
    record().m_mData["PlayerFacebookToken"] = token;
    record().m_mData["PlayerFacebookName"] = name;
    record().m_mData["PlayerFacebookUsername"] = name;
  }

  // Registers and waits for everything the answer sets off; the player id afterwards.
  int Register() {
    api()->RegisterUser();
    WaitQuiet();
    return record().GetPlayerID();
  }

  // The operation a logged request belongs to, and its limit; the three IP URLs are one.
  static std::string OperationOf(const std::string& path, int& limit) {
    limit = CServerAPI::ATTEMPT_LIMIT;
    if (path.rfind("/v1/user/get-ip/", 0) == 0 || path.rfind("/ipecho/", 0) == 0) {
      limit = CServerAPI::IP_ADDRESS_ATTEMPT_LIMIT;
      return "ip";
    }
    if (path.rfind("/banners/", 0) == 0) {
      limit = 1;  // never repeated
      return path;
    }
    return Endpoint(path);
  }

  // Whether the client got an answer it could parse (which clears the operation's count).
  static bool Parsed(const Json::Value& entry, const std::string& operation) {
    const std::string fault = entry["fault"].asString();
    const bool answered = entry["status"].asInt() >= 200 && entry["status"].asInt() < 300;
    if (!answered || fault == "drop" || fault == "500" || fault == "notjson") return false;
    // A mistyped "ip" is no address: the lookup goes on counting.
    return operation != "ip" || fault != "wrongtype";
  }

  // Sends in a row without a parsed answer, per operation, over the log entries of one call.
  void CheckAttemptLimits(const Json::Value& log, Json::ArrayIndex from, const char* what) {
    std::map<std::string, int> run;
    for (Json::ArrayIndex i = from; i < log.size(); ++i) {
      int limit = 0;
      const std::string operation = OperationOf(log[i]["path"].asString(), limit);
      // Every send the server saw counts: the transport never repeats a request by itself.
      const int sent = ++run[operation];
      EXPECT_LE(sent, limit) << what << ": " << operation << " at log entry " << i << "\n" << [&] {
        std::string seen;
        for (Json::ArrayIndex j = from; j <= i; ++j)
          seen += log[j]["path"].asString() + " " + log[j]["fault"].asString() + " " + log[j]["status"].asString() + "\n";
        return seen;
      }();
      if (Parsed(log[i], operation) && operation.rfind("/banners/", 0) != 0) run[operation] = 0;
    }
  }

  DevServerProcess m_server;
};
