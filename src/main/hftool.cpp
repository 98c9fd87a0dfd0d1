// hftool: the operator's tool over the game's own code. It encodes and decodes player ids,
// signs data with the X-Auth key, prints the common request block for a player, and hands the
// save-file and question-pack commands on. It never prints a key or the salt.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HfToolCommands.h"
#include "data/CBuildConfig.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "server/CServerAPI.h"

namespace {

// The same values the save and pack groups return, since main hands a group's status straight on
// as the exit status.
const int kExitOk = 0;
const int kExitError = 2;

// Goes to stdout with status 0 for --help, and to stderr with status 2 when no command is given.
const char kUsage[] =
    "usage: hftool [--config FILE] COMMAND ...\n"
    "\n"
    "  hashids encode N                 encode a player id (decimal, 0 or more)\n"
    "  hashids decode TEXT              decode an encoded id, one number per line\n"
    "  xauth TEXT                       HMAC-SHA-256 of TEXT with the X-Auth key, 64 hex digits\n"
    "  params ENDPOINT --player-id N [--time T]\n"
    "                                   the common request block for player N; ENDPOINT is a\n"
    "                                   path under the configured base URL (\"v1/user/login/\")\n"
    "                                   or a full http(s) URL; T is the client time (default now)\n"
    "  save show FILE                   print a save file as property-list text\n"
    "  save write FILE                  write property-list text from standard input as a save file\n"
    "  pack build --out DIR FILE...     check question-pack text files and write category_list.bin\n"
    "                                   and category_detail_<id>.bin into DIR\n"
    "  pack show FILE                   print a question-pack file: answers with their ids, or the\n"
    "                                   pack list one pack per line\n"
    "\n"
    "  --config FILE                    configuration file (default: the packaged one)\n"
    "  --help                           this text\n";

// Only prints and returns the status; it does not exit, so callers must return its result to stop.
int Fail(const std::string& message) {
  std::fprintf(stderr, "hftool: %s\n", message.c_str());
  return kExitError;
}

// Whole decimal numbers only: no "+", no spaces, no trailing text.
bool ParseUnsigned(const std::string& text, uint64_t& out) {
  // Checked before converting because strtoull skips leading spaces and accepts a sign: "-1" would
  // come back as 18446744073709551615.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoull sets errno on overflow but never clears it, so a stale ERANGE would refuse a good
  // number. 18446744073709551615 passes; one more gives ERANGE.
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0') return false;
  out = value;
  return true;
}

// Both bounds are inclusive, and out is left untouched on failure.
bool ParseSigned(const std::string& text, long long min, long long max, long long& out) {
  // Index of the first digit: 1 for "-5", 0 for "5". A lone "-" has size 1 and an empty text size
  // 0, so both equal it and are refused below.
  const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0' || value < min || value > max) return false;
  out = value;
  return true;
}

// Loads the configuration, turning the loader's log line (which names the file and the field,
// never a value) into our one error line.
bool LoadConfig(const std::string& path, std::string& error) {
  std::string firstLine;
  // The sink holds a reference to the local firstLine, so it has to be removed before this
  // function returns, whether or not loading worked.
  engine::setLogSink([&firstLine](const std::string& line) {
    if (firstLine.empty()) firstLine = line;
  });
  CBuildConfig& config = CBuildConfig::Get();
  // main refuses an empty --config value, so an empty path can only mean that the option was not
  // given.
  bool ok = path.empty() ? config.EnsureLoaded() : config.LoadFromFile(path);
  engine::setLogSink(nullptr);
  if (!ok) error = firstLine.empty() ? "cannot load the configuration" : firstLine;
  return ok;
}

int RunHashidsCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail("hashids takes \"encode N\" or \"decode TEXT\"");
  const hashidsxx::Hashids coder = CServerAPI::CreatePlayerIdCoder();
  if (args[0] == "encode") {
    uint64_t id;
    if (!ParseUnsigned(args[1], id)) return Fail("hashids encode: N must be a decimal number of 0 or more");
    // encode takes a pointer range; &id to &id + 1 is a range of one number.
    std::printf("%s\n", coder.encode(&id, &id + 1).c_str());
    return kExitOk;
  }
  if (args[0] == "decode") {
    // One text can hold several numbers, hence the loop below; an empty result is reported as an
    // error.
    std::vector<uint64_t> numbers = coder.decode(args[1]);
    if (numbers.empty()) return Fail("hashids decode: the text holds no encoded number");
    for (uint64_t n : numbers) std::printf("%llu\n", static_cast<unsigned long long>(n));
    return kExitOk;
  }
  return Fail("unknown hashids command \"" + args[0] + "\"");
}

int RunXAuthCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("xauth takes one TEXT");
  // The length is passed on as unsigned; without this check a longer text would be signed over a
  // truncated length.
  if (args[0].size() > UINT_MAX) return Fail("xauth: TEXT is too long");
  std::string tag;
  CServerAPI::getInstance()->GenerateXAuth(args[0].data(), static_cast<unsigned>(args[0].size()), tag);
  std::printf("%s\n", tag.c_str());
  return kExitOk;
}

int RunParamsCommand(const std::vector<std::string>& args) {
  std::string endpoint;
  // Separate flags, because 0 is a valid player id and a valid time and so cannot mean "not
  // given".
  bool havePlayer = false, haveTime = false;
  long long playerId = 0, clientTime = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--player-id" || arg == "--time") {
      if (i + 1 >= args.size()) return Fail("params: " + arg + " needs a value");
      // Advancing i here consumes the value, so the loop does not take it for the ENDPOINT.
      const std::string& value = args[++i];
      if (arg == "--player-id") {
        // The int range makes the cast in the ComposeRequiredParam call lossless.
        if (!ParseSigned(value, INT_MIN, INT_MAX, playerId))
          return Fail("params: --player-id must be a 32-bit decimal number");
        havePlayer = true;
      } else {
        if (!ParseSigned(value, INT_MIN, INT_MAX, clientTime))
          return Fail("params: --time must be whole seconds since 1970 (a 32-bit number)");
        haveTime = true;
      }
    } else if (arg.compare(0, 2, "--") == 0 || !endpoint.empty()) {
      // Reached by an unknown "--" option and by a second ENDPOINT.
      return Fail("params: unexpected argument \"" + arg + "\"");
    } else {
      endpoint = arg;
    }
  }
  if (endpoint.empty()) return Fail("params needs an ENDPOINT");
  if (!havePlayer) return Fail("params needs --player-id N");

  std::string url;
  if (endpoint.compare(0, 7, "http://") == 0 || endpoint.compare(0, 8, "https://") == 0) {
    url = endpoint;
  } else {
    // Leading slashes are dropped, so "/v1/user/login/" and "v1/user/login/" give the same URL. An
    // endpoint of slashes alone yields npos, which substr would throw on, so the base URL stands
    // by itself.
    size_t start = endpoint.find_first_not_of('/');
    url = CBuildConfig::Get().ApiBaseUrl() + (start == std::string::npos ? "" : endpoint.substr(start));
  }

  std::string block;
  CServerAPI::ComposeRequiredParam(block, url, static_cast<int>(playerId),
                                   haveTime ? clientTime : GetCurrentDateTime());
  std::printf("%s\n", block.c_str());
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  std::string configPath;
  bool help = false;
  // Options are picked out wherever they stand, even after the command, so the command groups
  // never see --config, --help or -h. The last --config wins.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--config") {
      if (i + 1 >= argc) return Fail("--config needs a FILE");
      configPath = argv[++i];
      if (configPath.empty()) return Fail("--config needs a FILE");
    } else if (arg.compare(0, 9, "--config=") == 0) {
      configPath = arg.substr(9);
      if (configPath.empty()) return Fail("--config needs a FILE");
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else {
      words.push_back(arg);
    }
  }
  // Tested after the whole scan, so a --config without a FILE is still an error beside --help.
  if (help) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (words.empty()) {
    std::fputs(kUsage, stderr);
    return kExitError;
  }

  const std::string command = words[0];
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  // Checked before the configuration loads, so a mistyped command is reported as such even when
  // loading would fail. A new command needs its name here and its own branch below, where the
  // final else takes everything left as "pack".
  if (command != "hashids" && command != "xauth" && command != "params" && command != "save" &&
      command != "pack") {
    return Fail("unknown command \"" + command + "\" (see hftool --help)");
  }

  std::string error;
  // Has to come before the dispatch: params reads the base URL from the configuration and pack its
  // catalogue key.
  if (!LoadConfig(configPath, error)) return Fail(error);

  int status;
  if (command == "hashids") {
    status = RunHashidsCommand(rest);
  } else if (command == "xauth") {
    status = RunXAuthCommand(rest);
  } else if (command == "params") {
    status = RunParamsCommand(rest);
  } else if (command == "save") {
    status = RunSaveCommand(rest);
  } else {
    status = RunPackCommand(rest);
  }
  // The branches store their status instead of returning it so that this runs after every command,
  // failed ones included.
  CServerAPI::purgeInstance();
  return status;
}
