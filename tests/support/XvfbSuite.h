#pragma once
// A test suite whose tests share one private X server of this size, with DISPLAY set to it. A
// suite's own SetUp calls this one first and returns when the test was skipped (no Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/XvfbServer.h"

namespace hftest {

template <int Width, int Height, class Base = ::testing::Test>
class XvfbSuite : public Base {
 protected:
  static void SetUpTestSuite() {
    server = new XvfbServer(Width, Height);
    if (server->running()) setenv("DISPLAY", server->display().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (!server->running()) GTEST_SKIP() << server->error();
  }

  inline static XvfbServer* server = nullptr;
};

}  // namespace hftest
