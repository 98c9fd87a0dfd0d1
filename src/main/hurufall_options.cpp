/*
 * Turns the program's command line into a HurufallOptions and holds the help text. The parser
 * walks the arguments once, from left to right; options that take a value fetch it through a small
 * lambda that also moves the index on, and numbers pass through helpers that write their result
 * only when the whole text is acceptable. Pairs of options that exclude or need each other are
 * checked after the walk. The first problem ends the parse with a message in error, which main
 * prints with the usage text before it exits with status 2.
 */
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "main/HurufallOptions.h"

namespace {

// Splits a text such as "540x960" at its first x. width and height are written only on success, so
// a refused size leaves them as they were.
bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  // An x at either end leaves one side without digits: "x960" gives x == 0, and "540x" gives x + 1
  // == text.size().
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the first x is exempt, so "540x960x2" fails here. Signs and blanks fail too, which
    // strtol would otherwise accept in front of a number.
    if (i != x && (text[i] < '0' || text[i] > '9')) return false;
  }
  const long w = std::strtol(text.substr(0, x).c_str(), nullptr, 10);
  const long h = std::strtol(text.substr(x + 1).c_str(), nullptr, 10);
  // A number too long for strtol comes back as LONG_MAX and is refused by the upper bound, so
  // errno need not be looked at. The bounds also keep the casts to int below lossless.
  if (w < 64 || h < 64 || w > 8192 || h > 8192) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool ParseSeconds(const std::string& text, double& seconds) {
  // With an empty text strtod reads nothing and leaves end on the terminator, which the test below
  // would take for a fully read number.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would make a good number fail.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // *end catches text after the number: "10s" stops at the s. isfinite refuses "inf" and "nan",
  // which strtod reads as valid. Both limits, 0 and 86400, are accepted.
  if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(value) || value < 0 || value > 86400) return false;
  seconds = value;
  return true;
}

}  // namespace

// The text is a literal, so callers free nothing. Nothing ties it to the parser: when an option, a
// default or a limit changes, the wording here has to be changed by hand, and the same holds for
// the script steps. main sends it to standard output for --help and to standard error after a
// parse error.
const char* HurufallUsage() {
  return "usage: hurufall [options]\n"
         "\n"
         "Plays hurufall in a window.\n"
         "\n"
         "  --size WxH         window size in pixels (default: as it was left, else a 9:16 window\n"
         "                     that fits the screen; the frame size with --headless, 540x960)\n"
         "  --data-dir DIR     folder for the save file and downloads (default:\n"
         "                     $XDG_DATA_HOME/hurufall/files/)\n"
         "  --resources DIR    folder of the game's resources (default: share/hurufall next to\n"
         "                     the installed program, or this build's resources)\n"
         "  --config FILE      settings file to use instead of the packaged hurufall.json\n"
         "  --headless         no window and no sound: run the game off screen\n"
         "  --seconds S        run S seconds of game time, then quit\n"
         "  --screenshot FILE  with --seconds: write what the screen shows at the end as PNG\n"
         "  --mute             play no sound\n"
         "  --verbose          print every failed request to the game server (and other detail);\n"
         "                     without it an unreachable server gets one line\n"
         "  --autoplay         a scripted player taps through the comic, plays one round to the\n"
         "                     game-over panel and goes home, then the game quits (status 1 if it\n"
         "                     could not)\n"
         "  --pack N           with --autoplay: the N-th playable pack of the title's list\n"
         "                     (default 1)\n"
         "  --script FILE      run a script of player steps on the game (see below); exit status\n"
         "                     0 when every step held, 1 naming the step that did not, 2 for a\n"
         "                     script that cannot be read\n"
         "  --host HOST        who answers the phone's services: desktop (the default: a rewarded\n"
         "                     video, a Facebook login against the development server, sharing to\n"
         "                     a file, pages in the browser, Play Games and analytics answered\n"
         "                     locally), jvm (the Java desktop host in an embedded JVM) or none\n"
         "                     (every call does nothing)\n"
         "  --help             show this text\n"
         "\n"
         "A script has one step a line; # starts a comment. Frames are sprite frame names\n"
         "(ui_paket_soal_button_play.png), points are design coordinates (640x960, origin\n"
         "bottom left), seconds are game time:\n"
         "  wait S                  run S seconds\n"
         "  network-idle [S]        until no request is on its way (at most S s of real time)\n"
         "  until FRAME [S]         until a node drawn with FRAME is on screen and a tap at its\n"
         "                          centre would reach it (at most S s, default 30)\n"
         "  tap FRAME [N]           tap the N-th such node (default 1)\n"
         "  tap-at X Y              tap at a point\n"
         "  drag X1 Y1 X2 Y2 [S]    a finger moves from one point to the other in S s (0.3)\n"
         "  play S [FRAME]          the scripted player taps the right tiles for S seconds\n"
         "                          (with FRAME: until a node drawn with FRAME can be tapped)\n"
         "  miss                    it lets the next right tile fall past the bottom (done\n"
         "                          once the round reacts: the continue offer coming, the end)\n"
         "  comic                   taps through the opening comic if it is shown\n"
         "  key back|menu|enter|space\n"
         "  background, foreground  the game leaves the screen and comes back\n"
         "  clock +S                the wall clock (hearts, videos, downloads) moves S s ahead\n"
         "  set KEY VALUE           the player record holds VALUE (true, false, an integer,\n"
         "                          now-N, a real, a text) as a save file would at launch\n"
         "  host EVENT              video-ready, video-start, video-reward, video-close,\n"
         "                          login-ok, login-cancel, login-fail\n"
         "  expect visible FRAME, expect hidden FRAME, expect text TEXT (line breaks as spaces)\n"
         "  expect no text TEXT     no label shown reads TEXT\n"
         "  expect record KEY VALUE the player record's value as hftool save show prints it\n"
         "  expect saved KEY VALUE  the same, read from the save file\n"
         "  expect music FILE|none  what the music player is playing\n"
         "  expect hooks            every hook of the screens alive now is set\n"
         "  list                    print what a tap would reach and every label shown\n"
         "  screenshot FILE         write the screen as PNG\n";
}

// args must not include the program's name. When an option is repeated the later value replaces
// the earlier one, and options that are not named keep what the caller's struct held. After a
// false return, options may be partly filled from the arguments before the bad one, so it should
// not be used.
bool ParseHurufallOptions(const std::vector<std::string>& args, HurufallOptions& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Captures i by reference so that it can consume the argument after the current option. An
    // empty argument counts as a missing value, which spares the branches below a check of their
    // own.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = arg + " needs a value";
        return false;
      }
      // Moving i here makes the loop's own step land on the next option. For "--pack 3 --mute", i
      // goes from 0 to 1 here and to 2 in the loop, so "3" is not taken for an option.
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so "--help --bogus" still ends as an unknown option instead of
      // showing the help alone.
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--mute") {
      options.mute = true;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--host") {
      if (!value(text)) return false;
      if (text != "desktop" && text != "jvm" && text != "none") {
        error = "--host wants desktop, jvm or none (got \"" + text + "\")";
        return false;
      }
      // Both flags are set each time, so a later --host fully replaces an earlier one; "none"
      // leaves both false.
      options.javaHost = text == "jvm";
      options.desktopServices = text == "desktop";
    } else if (arg == "--pack") {
      if (!value(text)) return false;
      char* end = nullptr;
      const long pack = std::strtol(text.c_str(), &end, 10);
      // end still at the start means no digits were read, and a character left at end means
      // trailing text, as in "3x". Numbers too long for a long are clamped by strtol and fall to
      // the range check.
      if (end == text.c_str() || *end != '\0' || pack < 1 || pack > 100000) {
        error = "--pack wants a pack id from 1 to 100000 (got \"" + text + "\")";
        return false;
      }
      options.autoplayPack = static_cast<int>(pack);
    } else if (arg == "--size") {
      if (!value(text)) return false;
      if (!ParseSize(text, options.width, options.height)) {
        error = "--size wants WxH, each from 64 to 8192 (got \"" + text + "\")";
        return false;
      }
    } else if (arg == "--seconds") {
      if (!value(text)) return false;
      if (!ParseSeconds(text, options.seconds)) {
        error = "--seconds wants a number of seconds from 0 to 86400 (got \"" + text + "\")";
        return false;
      }
    } else if (arg == "--data-dir") {
      // Paths are stored as typed. Whether they exist is found out during startup, where main's
      // helpers also make some of them absolute.
      if (!value(options.dataDir)) return false;
    } else if (arg == "--resources") {
      if (!value(options.resourcesDir)) return false;
    } else if (arg == "--config") {
      if (!value(options.configFile)) return false;
    } else if (arg == "--script") {
      if (!value(options.scriptFile)) return false;
    } else if (arg == "--screenshot") {
      if (!value(options.screenshot)) return false;
    } else {
      error = "unknown option \"" + arg + "\"";
      return false;
    }
  }
  // These checks wait until the whole line is read, so that the order in which the options were
  // given does not matter.
  if (!options.scriptFile.empty() && options.autoplay) {
    error = "--script and --autoplay do not go together (--autoplay is a script of its own)";
    return false;
  }
  // ParseSeconds stores nothing below 0, so a negative value here is the one options came with,
  // meaning no --seconds was given. "--seconds 0" passes.
  if (!options.screenshot.empty() && options.seconds < 0) {
    error = "--screenshot needs --seconds (the picture is taken when the time is up)";
    return false;
  }
  return true;
}
