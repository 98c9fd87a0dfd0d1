/*
 * Turns the command line into a DevServerOptions, starting from the defaults the struct already
 * holds. Each argument is matched to a flag, its value goes through a strict number parser or is
 * stored as text, and the first mistake ends the parse with a message. Rules that involve several
 * options are checked after the loop, so the order of the flags doesn't matter to them. When
 * parsing fails, the options may be partly filled and should not be used.
 */
#include "tools/devserver/DevServerOptions.h"

#include <cerrno>
#include <cstdlib>

namespace devserver {

namespace {

// Accepts text that is a number to its last character and lies within min and max, both included;
// otherwise out keeps its value.
bool ParseWhole(const std::string& text, long long min, long long max, long long& out) {
  if (text.empty()) return false;
  // strtoll sets errno on overflow but never clears it, so an old error would otherwise make a
  // good number fail.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // For "12x" end stops at the 'x', and for "abc" it stays at the 'a', so both fail on the second
  // test.
  if (errno != 0 || *end != '\0' || value < min || value > max) return false;
  out = value;
  return true;
}

bool ParseShare(const std::string& text, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Written as a negated range so that "nan", which strtod accepts, is refused too: both
  // comparisons are false for it.
  if (errno != 0 || *end != '\0' || !(value >= 0.0 && value <= 1.0)) return false;
  out = value;
  return true;
}

}  // namespace

// The defaults named here repeat those in DevServerOptions and must be changed together with them.
const char* DevServerUsage() {
  return "usage: hf_devserver [options]\n"
         "  --port N             port on 127.0.0.1 (default 8710; 0 picks a free one)\n"
         "  --port-file FILE     write the bound port there once listening\n"
         "  --db FILE            SQLite file of players and items (default devserver.sqlite; :memory:)\n"
         "  --packs DIR          question pack word lists (default packs/ of the game's resources)\n"
         "  --banners DIR        banner images (default banners/ of the game's resources)\n"
         "  --config FILE        game settings file with the client word and id salt\n"
         "  --page-size N        entries per page of the pack list and words (default 20)\n"
         "  --log FILE           append one JSON line per request (no tokens)\n"
         "  --seed N             seed of the fault draws (default 1)\n"
         "  --fault-drop P       share of requests whose connection is closed unanswered\n"
         "  --fault-500 P        share answered with HTTP 500\n"
         "  --fault-notjson P    share answered 200 with a body that is not JSON\n"
         "  --fault-wrongtype P  share answered with fields of the wrong JSON type\n"
         "  --fault-delay P      share delayed by --fault-delay-ms N before the answer\n"
         "  --client-timeout S   seconds a client may keep a request waiting for its next bytes\n"
         "                       before it is cut off (default 5)\n"
         "  --quiet              no line per request on standard error\n";
}

bool ParseDevServerOptions(int argc, char** argv, DevServerOptions& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Reports "help" through the same false result as a mistake; the caller tells them apart by
    // the text in error.
    if (flag == "--help" || flag == "-h") {
      error = "help";
      return false;
    }
    if (flag == "--quiet") {
      out.m_bQuiet = true;
      continue;
    }
    // Flags without a value must be handled above this point, or they would swallow the next
    // argument.
    if (i + 1 >= argc) {
      error = flag + " needs a value";
      return false;
    }
    // The next argument is taken as it stands, even if it looks like a flag: "--db --quiet" names
    // a database file "--quiet".
    const std::string value = argv[++i];
    long long number = 0;
    bool ok = true;
    if (flag == "--port") {
      ok = ParseWhole(value, 0, 65535, number);
      out.m_iPort = static_cast<int>(number);
    } else if (flag == "--port-file") {
      out.m_sPortFile = value;
    } else if (flag == "--db") {
      out.m_sDatabase = value;
    } else if (flag == "--packs") {
      out.m_sPacks = value;
    } else if (flag == "--banners") {
      out.m_sBanners = value;
    } else if (flag == "--config") {
      out.m_sConfig = value;
    } else if (flag == "--log") {
      out.m_sLog = value;
    } else if (flag == "--client-timeout") {
      ok = ParseWhole(value, 1, 300, number);
      out.m_iClientTimeout = static_cast<int>(number);
    } else if (flag == "--page-size") {
      ok = ParseWhole(value, 1, 1000, number);
      out.m_iPageSize = static_cast<int>(number);
    } else if (flag == "--seed") {
      ok = ParseWhole(value, 0, INT64_MAX, number);
      out.m_iSeed = static_cast<uint64_t>(number);
    } else if (flag == "--fault-drop") {
      ok = ParseShare(value, out.m_sFaults.m_fDrop);
    } else if (flag == "--fault-500") {
      ok = ParseShare(value, out.m_sFaults.m_f500);
    } else if (flag == "--fault-notjson") {
      ok = ParseShare(value, out.m_sFaults.m_fNotJson);
    } else if (flag == "--fault-wrongtype") {
      ok = ParseShare(value, out.m_sFaults.m_fWrongType);
    } else if (flag == "--fault-delay") {
      ok = ParseShare(value, out.m_sFaults.m_fDelay);
    } else if (flag == "--fault-delay-ms") {
      ok = ParseWhole(value, 0, 600000, number);
      out.m_sFaults.m_iDelayMs = static_cast<int>(number);
    } else {
      error = "unknown option " + flag;
      return false;
    }
    // On a failed number the field has already been set to 0, so this return is what keeps it from
    // being used.
    if (!ok) {
      error = "bad value for " + flag + ": " + value;
      return false;
    }
  }
  const FaultShares& f = out.m_sFaults;
  // One draw picks among these four, so together they can't exceed 1. The small margin forgives
  // rounding when shares that make exactly 1 are added as doubles. The delay is drawn separately
  // and doesn't count.
  if (f.m_fDrop + f.m_f500 + f.m_fNotJson + f.m_fWrongType > 1.0 + 1e-9) {
    error = "the shares of --fault-drop, --fault-500, --fault-notjson and --fault-wrongtype add up to more than 1";
    return false;
  }
  if (f.m_fDelay > 0 && f.m_iDelayMs == 0) {
    error = "--fault-delay needs --fault-delay-ms";
    return false;
  }
  return true;
}

}  // namespace devserver
