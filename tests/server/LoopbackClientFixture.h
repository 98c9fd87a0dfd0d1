#pragma once
// ServerClientFixture with a LoopbackHttpServer as the game server and both IP-echo services
// ("/echo-a" and "/echo-b" on it). Tests answer through m_server's handlers.
#include "tests/server/ServerClientFixture.h"
#include "tests/support/LoopbackHttpServer.h"

class LoopbackClientFixture : public ServerClientFixture {
 protected:
  using Server = LoopbackHttpServer;

  void SetUp() override {
    ASSERT_TRUE(m_server.start());
    ServerClientFixture::SetUp();
    PointAt(m_server.url("/"), {m_server.url("/echo-a"), m_server.url("/echo-b")});
  }
  void TearDown() override {
    ServerClientFixture::TearDown();
    m_server.stop();
  }

  Server m_server;
};
