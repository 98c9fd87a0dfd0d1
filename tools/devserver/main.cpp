// hf_devserver: the development game server. See "Playing against the development server" in
// the README.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "tools/devserver/DevServer.h"

int main(int argc, char** argv) {
  devserver::DevServerOptions options;
  std::string error;
  if (!devserver::ParseDevServerOptions(argc, argv, options, error)) {
    if (error == "help") {
      std::fputs(devserver::DevServerUsage(), stdout);
      return 0;
    }
    std::fprintf(stderr, "hf_devserver: %s (--help lists the options)\n", error.c_str());
    return 2;
  }

  // Stop signals are taken by one watcher thread, so the server can be stopped cleanly from
  // outside the signal handler. Every thread started later inherits the blocked set.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  devserver::DevServer server(options);
  if (!server.start()) return 1;
  if (!options.m_bQuiet) std::fprintf(stderr, "hf_devserver: listening on http://127.0.0.1:%d/\n", server.port());

  std::thread watcher([&server, stopSignals]() {
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
  });
  const bool served = server.run();
  // run() also ends when the listener fails; wake the watcher so it can be joined.
  pthread_kill(watcher.native_handle(), SIGTERM);
  watcher.join();
  return served ? 0 : 1;
}
