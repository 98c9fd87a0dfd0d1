#include "engine/network/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MainThreadPump.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using Server = LoopbackHttpServer;
using namespace std::chrono_literals;

namespace {

// What a callback saw, copied out while the response was valid.
struct Outcome {
  bool called = false;
  bool succeeded = false;
  long code = -1;
  std::string body;
  std::string tag;
  std::string error;
  void* userData = nullptr;
  std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.start()); }
  void TearDown() override {
    HttpClient::destroyInstance();
    engine::MainThreadQueue::instance().drain();
    server.stop();
  }

  std::shared_ptr<HttpRequest> request(const std::string& url, Outcome& outcome,
                                       HttpRequest::Type type = HttpRequest::Type::GET) {
    auto r = HttpRequest::create();
    r->setUrl(url);
    r->setRequestType(type);
    r->setResponseCallback([&outcome](HttpClient*, HttpResponse* response) {
      outcome.called = true;
      outcome.succeeded = response->isSucceed();
      outcome.code = response->getResponseCode();
      outcome.body = response->getResponseDataString();
      outcome.tag = response->getHttpRequest()->getTag();
      outcome.error = response->getErrorBuffer();
      outcome.userData = response->getHttpRequest()->getUserData();
      outcome.thread = std::this_thread::get_id();
    });
    return r;
  }

  Outcome sendAndWait(std::shared_ptr<HttpRequest> r, Outcome& outcome) {
    HttpClient::getInstance().send(std::move(r));
    EXPECT_TRUE(pumpMainThreadUntil([&] { return outcome.called; }));
    return outcome;
  }

  Server server;
};

TEST_F(HttpClientTest, GetDeliversBodyStatusTagAndUserDataOnTheCallingThread) {
  const std::string image("\x89PNG\0\r\n\x1a", 8);
  server.handle("/banner", [&](const Server::Request&) { return Server::Response::text(image, 200, "image/png"); });
  Outcome outcome;
  int marker = 0;
  auto r = request(server.url("/banner?page=2"), outcome);
  r->setTag("17");
  r->setUserData(&marker);
  sendAndWait(r, outcome);

  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(outcome.code, 200);
  EXPECT_EQ(outcome.body, image);
  EXPECT_EQ(outcome.tag, "17");
  EXPECT_EQ(outcome.userData, &marker);
  EXPECT_TRUE(outcome.error.empty());
  EXPECT_EQ(outcome.thread, std::this_thread::get_id());

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/banner?page=2");
  EXPECT_TRUE(seen[0].body.empty());
}

TEST_F(HttpClientTest, PostSendsTheFormBodyAsFormEncodedAndCustomHeadersAsGiven) {
  server.handle("/v1/user/login/", [](const Server::Request&) { return Server::Response::json("{\"ok\":1}"); });
  const std::string form = "api_client=abc&username=Budi.Santoso&name=Budi%20Santoso&level=3";
  Outcome plain;
  auto r = request(server.url("/v1/user/login/?x=9"), plain, HttpRequest::Type::POST);
  r->setRequestData(form);
  sendAndWait(r, plain);
  EXPECT_TRUE(plain.succeeded);
  EXPECT_EQ(plain.body, "{\"ok\":1}");

  // A body past curl's "Expect: 100-continue" threshold, with a caller-chosen content type.
  Outcome multipart;
  std::string big(4096, 'z');
  auto m = request(server.url("/v1/user/login/"), multipart, HttpRequest::Type::POST);
  m->setHeaders({"Content-Type: multipart/form-data; boundary=------------------------7ead7e1901d1b13b"});
  m->setRequestData(big.data(), big.size());
  sendAndWait(m, multipart);
  EXPECT_TRUE(multipart.succeeded);

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/v1/user/login/?x=9");
  EXPECT_EQ(seen[0].body, form);
  EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[0].formField("name"), "Budi Santoso");
  EXPECT_EQ(seen[1].header("Content-Type"), "multipart/form-data; boundary=------------------------7ead7e1901d1b13b");
  EXPECT_EQ(seen[1].body, big);
  EXPECT_TRUE(seen[1].header("Expect").empty());
}

TEST_F(HttpClientTest, ErrorStatusesAreFailuresThatKeepCodeAndBody) {
  for (int status : {404, 500, 503}) {
    SCOPED_TRACE(status);
    server.handle("/status", [status](const Server::Request&) { return Server::Response::text("<html>oops</html>", status); });
    Outcome outcome;
    sendAndWait(request(server.url("/status"), outcome), outcome);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.code, status);
    EXPECT_EQ(outcome.body, "<html>oops</html>");
    EXPECT_NE(outcome.error.find(std::to_string(status)), std::string::npos);
  }
}

TEST_F(HttpClientTest, TransportFailuresAreReportedAsFailures) {
  struct Case {
    const char* name;
    std::string url;
  } cases[] = {
      {"closed port", "http://127.0.0.1:" + std::to_string(Server::unusedPort()) + "/v1/user/config-me/"},
      {"empty url", ""},
      {"not a url", "::nonsense::"},
      {"file scheme", "file:///etc/passwd"},
      {"ftp scheme", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome;
    sendAndWait(request(c.url, outcome), outcome);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_EQ(outcome.body.find("root:"), std::string::npos);
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, FailureLogLinesLeaveOutTokensAndPasswords) {
  std::vector<std::string> lines;
  engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
  const std::string port = std::to_string(Server::unusedPort());
  Outcome outcome;
  sendAndWait(request("http://player:hunter2@127.0.0.1:" + port + "/me?access_token=EAAGtoken&fields=id", outcome),
              outcome);
  engine::setLogSink(nullptr);
  EXPECT_FALSE(outcome.succeeded);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("EAAGtoken"), std::string::npos) << line;
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  }
  EXPECT_NE(lines.back().find("127.0.0.1:" + port + "/me"), std::string::npos) << lines.back();
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttp) {
  server.handle("/final", [](const Server::Request&) { return Server::Response::text("arrived"); });
  server.handle("/to-http", [this](const Server::Request&) { return Server::Response::redirect(server.url("/final")); });
  Outcome followed;
  sendAndWait(request(server.url("/to-http"), followed), followed);
  EXPECT_TRUE(followed.succeeded);
  EXPECT_EQ(followed.code, 200);
  EXPECT_EQ(followed.body, "arrived");

  const std::string refused[] = {
      "file:///etc/passwd",
      "ftp://127.0.0.1:" + std::to_string(server.port()) + "/final",
      "dict://127.0.0.1:" + std::to_string(server.port()) + "/final",
  };
  for (const std::string& location : refused) {
    SCOPED_TRACE(location);
    server.handle("/elsewhere", [location](const Server::Request&) { return Server::Response::redirect(location); });
    size_t before = server.requestCount();
    Outcome outcome;
    sendAndWait(request(server.url("/elsewhere"), outcome), outcome);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.body.find("root:"), std::string::npos);
    EXPECT_FALSE(outcome.error.empty());
    // The refused target was never contacted, not even our own port under another scheme.
    EXPECT_EQ(server.requestCount(), before + 1);
  }
}

TEST_F(HttpClientTest, HttpsPeersAreVerified) {
  // A self-signed certificate proves nothing about the peer; the client must refuse it.
  Server tls;
  ASSERT_TRUE(tls.startTls());
  tls.handle("/v1/user/login/", [](const Server::Request&) { return Server::Response::json("{\"id\":1}"); });
  Outcome outcome;
  auto r = request(tls.url("/v1/user/login/"), outcome, HttpRequest::Type::POST);
  r->setRequestData("fb_token=secret");
  sendAndWait(r, outcome);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_NE(outcome.error.find("certificate"), std::string::npos) << outcome.error;
  EXPECT_EQ(tls.requestCount(), 0u);  // nothing was sent over the unverified connection

  // A redirect from plain http into it is refused just the same.
  server.handle("/hop", [&tls](const Server::Request&) { return Server::Response::redirect(tls.url("/v1/user/login/")); });
  Outcome redirected;
  sendAndWait(request(server.url("/hop"), redirected), redirected);
  EXPECT_FALSE(redirected.succeeded);
  EXPECT_EQ(tls.requestCount(), 0u);
}

TEST_F(HttpClientTest, AStalledAnswerTimesOutAsAFailure) {
  server.handle("/slow", [](const Server::Request&) {
    Server::Response r;
    r.hang = true;
    return r;
  });
  HttpClient::getInstance().setTransferTimeout(300ms);
  Outcome outcome;
  sendAndWait(request(server.url("/slow"), outcome), outcome);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_FALSE(outcome.error.empty());
}

TEST_F(HttpClientTest, ResponsesArriveOnlyWhenTheMainThreadQueueIsDrained) {
  server.handle("/ip", [](const Server::Request&) { return Server::Response::json("{\"ip\":\"10.1.2.3\"}"); });
  Outcome outcome;
  HttpClient::getInstance().send(request(server.url("/ip"), outcome));
  ASSERT_TRUE(server.waitForAnswers(1, 10s));
  ASSERT_TRUE(waitForMainThreadWork());
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(outcome.called);
  engine::MainThreadQueue::instance().drain();
  EXPECT_TRUE(outcome.called);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(outcome.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, ManyRequestsAllCompleteWithABoundedNumberOfTransfersAtOnce) {
  std::atomic<int> active{0}, peak{0};
  server.handle("/work", [&](const Server::Request& r) {
    int now = ++active;
    int seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(60ms);
    --active;
    return Server::Response::text(r.query);
  });
  constexpr int kCount = 10;
  std::set<std::string> tags, bodies;
  for (int i = 0; i < kCount; ++i) {
    auto r = HttpRequest::create();
    r->setUrl(server.url("/work?n=" + std::to_string(i)));
    r->setTag(std::to_string(i));
    r->setResponseCallback([&](HttpClient*, HttpResponse* response) {
      EXPECT_TRUE(response->isSucceed());
      tags.insert(response->getHttpRequest()->getTag());
      bodies.insert(response->getResponseDataString());
    });
    HttpClient::getInstance().send(r);
  }
  ASSERT_TRUE(pumpMainThreadUntil([&] { return tags.size() == kCount; }));
  EXPECT_EQ(bodies.size(), static_cast<size_t>(kCount));
  EXPECT_GE(peak.load(), 2);
  EXPECT_LE(peak.load(), static_cast<int>(HttpClient::kMaxWorkers));
}

TEST_F(HttpClientTest, DestroyingTheClientAbandonsTransfersAndDropsUndeliveredResponses) {
  server.handle("/hang", [](const Server::Request&) {
    Server::Response r;
    r.hang = true;
    return r;
  });
  server.handle("/quick", [](const Server::Request&) { return Server::Response::text("done"); });

  // Far beyond the test's own time limit: a destroy that waited for the stalled transfer would
  // hang the test instead of passing.
  HttpClient::getInstance().setTransferTimeout(std::chrono::hours(1));
  Outcome hanging, answered;
  HttpClient::getInstance().send(request(server.url("/hang"), hanging));
  HttpClient::getInstance().send(request(server.url("/quick"), answered));
  ASSERT_TRUE(server.waitForAnswers(1, 10s));
  ASSERT_TRUE(waitForMainThreadWork());

  HttpClient::destroyInstance();

  engine::MainThreadQueue::instance().drain();
  EXPECT_FALSE(hanging.called);
  EXPECT_FALSE(answered.called);

  // A fresh client works as before.
  Outcome again;
  sendAndWait(request(server.url("/quick"), again), again);
  EXPECT_TRUE(again.succeeded);
}

}  // namespace
