/*
 * Runs the server as a child process and learns its port from a file the child writes, polling
 * until a port appears, the child ends or time runs out. A positive m_pid means there is a child
 * still to be reaped, so every path that reaps it or fails to spawn it resets m_pid to -1.
 * baseUrl() is useful only between a successful start() and the next stop().
 */
#include "tests/support/DevServerProcess.h"

#include <fcntl.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

// Polls, because a blocking waitpid has no time limit. Success also reaps the child; an error,
// such as no such child, counts as gone.
bool WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || done < 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

DevServerProcess::~DevServerProcess() { stop(); }

std::string DevServerProcess::BinaryPath() {
#ifdef HF_DEVSERVER
  return HF_DEVSERVER;
#else
  return std::string();
#endif
}

std::string DevServerProcess::baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_iPort) + "/"; }

bool DevServerProcess::start(const std::vector<std::string>& extraArgs) {
  stop();
  const std::string binary = BinaryPath();
  if (binary.empty() || !m_folder.valid()) {
    m_sError = "no hf_devserver binary or no temporary folder";
    return false;
  }
  const std::string portFile = m_folder.file("port");
  // A file left by an earlier start would be read below as the new port.
  std::remove(portFile.c_str());
  std::vector<std::string> args = {binary, "--port", "0", "--port-file", portFile};
  if (m_sStderrFile.empty()) args.push_back("--quiet");
  if (std::find(extraArgs.begin(), extraArgs.end(), "--db") == extraArgs.end()) {
    args.insert(args.end(), {"--db", m_folder.file("devserver.sqlite")});
  }
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  // These pointers refer into args, which must not change until the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!m_sStderrFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, m_sStderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  }
  const int spawned = posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // After a failed spawn the pid is unspecified, and stop() must not signal it.
    m_pid = -1;
    m_sError = "cannot start " + binary;
    return false;
  }

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream in(portFile);
    int port = 0;
    if (in >> port && port > 0) {
      m_iPort = port;
      return true;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // Already reaped, so the system may reuse this pid.
      m_pid = -1;
      m_sError = "hf_devserver ended at start (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  m_sError = "hf_devserver did not write its port in time";
  stop();
  return false;
}

void DevServerProcess::stop() {
  // Makes repeated calls harmless and keeps -1 from kill(), where it would address every process
  // the user may signal.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  if (!WaitForExit(m_pid, std::chrono::seconds(10))) {
    kill(m_pid, SIGKILL);
    WaitForExit(m_pid, std::chrono::seconds(5));
  }
  m_pid = -1;
  m_iPort = 0;
}
