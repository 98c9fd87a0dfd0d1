#pragma once
// Runs the development game server (hf_devserver) for a test: on a free port of 127.0.0.1, with
// its database and port file in a fresh temporary folder, stopped when the object goes away.
//
//   DevServerProcess server;
//   ASSERT_TRUE(server.start({"--page-size", "5"}));
//   CBuildConfig::Get().SetApiBaseUrl(server.baseUrl());
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/ScopedTempDir.h"

class DevServerProcess {
 public:
  DevServerProcess() = default;
  ~DevServerProcess();
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;

  // Starts the binary with --port 0, --port-file, --db (unless extraArgs name one) and --quiet,
  // then extraArgs, and waits until it listens. False (with the reason in lastError()) when it does
  // not start within a few seconds.
  bool start(const std::vector<std::string>& extraArgs = {});
  // Before start(): the server runs without --quiet and its stderr goes to this file, for tests
  // that read everything it says.
  void setStderrFile(const std::string& path) { m_sStderrFile = path; }
  // SIGTERM, then waits for the process to end.
  void stop();

  int port() const { return m_iPort; }
  // "http://127.0.0.1:<port>/": the base URL the client must use, so the endpoint URLs it sends in
  // the common block match what the server sees.
  std::string baseUrl() const;
  // Where the server keeps its files (database, port file); the test may put more there.
  const ScopedTempDir& folder() const { return m_folder; }
  const std::string& lastError() const { return m_sError; }

  // The built binary (HF_DEVSERVER).
  static std::string BinaryPath();

 private:
  ScopedTempDir m_folder;
  pid_t m_pid = -1;
  int m_iPort = 0;
  std::string m_sError;
  std::string m_sStderrFile;
};
