#pragma once
// Command line of hf_devserver.
#include <cstdint>
#include <string>

#include "tools/devserver/FaultInjector.h"

namespace devserver {

struct DevServerOptions {
  int m_iPort = 8710;  // 0: any free port
  std::string m_sPortFile;
  std::string m_sDatabase = "devserver.sqlite";
  std::string m_sPacks;    // empty: the repository's assets/packs
  std::string m_sBanners;  // empty: the repository's assets/banners
  std::string m_sConfig;   // empty: the packaged settings file
  std::string m_sLog;
  int m_iPageSize = 20;
  uint64_t m_iSeed = 1;
  FaultShares m_sFaults;
  bool m_bQuiet = false;
  // Seconds a client may leave the server waiting for the next bytes of its request before the
  // connection is closed.
  int m_iClientTimeout = 5;
};

// False with a message for the user in error (or "help" text when asked for it).
bool ParseDevServerOptions(int argc, char** argv, DevServerOptions& out, std::string& error);

const char* DevServerUsage();

}  // namespace devserver
