/*
 * Checks that an address is a web address, starts the browser on it without waiting, and later
 * collects the ended process. A pid from StartBrowser has to be passed to ReapBrowser until that
 * returns true.
 */
#include "bridges/DesktopBrowser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"

extern char** environ;

namespace {
// The prefix must be lower case, since only the text is lowered.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}
}  // namespace

bool IsBrowsableAddress(const std::string& address) {
  size_t hostStart = 0;
  if (StartsWithNoCase(address, "http://")) {
    hostStart = 7;
  } else if (StartsWithNoCase(address, "https://")) {
    hostStart = 8;
  } else {
    return false;
  }
  for (unsigned char c : address) {
    // Bytes above 0x7f pass, so unescaped UTF-8 in an address is accepted.
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
  }
  // A host: something before the path, query or fragment that is not only a port or user part.
  size_t hostEnd = address.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = address.size();
  std::string authority = address.substr(hostStart, hostEnd - hostStart);
  // The last '@' ends the user part: "user@:80" leaves ":80", which has no host and is refused.
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  return !authority.empty() && authority[0] != ':';
}

pid_t StartBrowser(const std::string& browser, const std::string& address) {
  if (!IsBrowsableAddress(address)) {
    engine::log("[host] refused to open an address that is not a web address");
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = {const_cast<char*>(browser.c_str()), const_cast<char*>(address.c_str()), nullptr};
  pid_t pid = -1;
  // The spawn functions return the error number itself and do not report through errno, hence
  // strerror(failed) below.
  const int failed = posix_spawnp(&pid, browser.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    engine::log("[host] cannot start the browser %s: %s", browser.c_str(), std::strerror(failed));
    return -1;
  }
  return pid;
}

bool ReapBrowser(pid_t pid) {
  // waitpid reads zero and negative values as groups of children, so such a pid must not reach it.
  if (pid <= 0) return true;
  int status = 0;
  const pid_t done = waitpid(pid, &status, WNOHANG);
  // A running child gives 0 and so false. ECHILD means there is no such child left to collect,
  // which counts as ended.
  return done == pid || (done < 0 && errno == ECHILD);
}
