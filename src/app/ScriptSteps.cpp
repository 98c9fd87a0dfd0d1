/*
 * Turns script text into a list of steps, from a string or from a file, and writes the built-in
 * autoplay script in the same language. LoadScriptFile checks and reads the file and hands its
 * text to ParseScript, which strips comments, skips blank lines and gives each remaining line to
 * ParseLine. ParseLine picks the step kind by the first word and checks the arguments; nothing is
 * executed here. The first bad line stops the parse and leaves an empty list, so a caller never
 * gets half a script.
 */
#include "app/ScriptSteps.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using EKind = SScriptStep::EKind;

// 1 << 20 is 1048576 bytes, the 1 MiB named in the error message; a file of exactly that size
// still passes.
constexpr long kMaxScriptBytes = 1 << 20;
// Longer than any round or dialog a script waits for; a script asking for more is a typo.
constexpr double kMaxSeconds = 24.0 * 3600.0;
constexpr double kDefaultUntilSeconds = 30.0;

// Splits at white space, so runs of blanks count as one and a blank line gives an empty list.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole text must be a number: for "1.5s" strtod stops at the "s" and the text is refused.
// errno is reset first because strtod sets it on a range error but does not clear it on success.
// The isfinite test refuses "inf" and "nan", which strtod accepts.
bool Number(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

// Both ends are allowed: 0 and 86400 pass, a negative number does not.
bool Seconds(const std::string& text, double& out) { return Number(text, out) && out >= 0 && out <= kMaxSeconds; }

// What follows the first `count` words of the line, leading blanks dropped.
std::string RestAfter(const std::string& line, int count) {
  size_t at = 0;
  // Each turn skips the blanks before a word and then the word itself. With a count of 2, "expect
  // text Game over" leaves "Game over", inner blanks kept. A count of 0 just trims the line, and a
  // line with too few words gives an empty string.
  for (int i = 0; i < count; ++i) {
    at = line.find_first_not_of(" \t", at);
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return std::string();
  }
  at = line.find_first_not_of(" \t", at);
  if (at == std::string::npos) return std::string();
  std::string rest = line.substr(at);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  return rest;
}

// The line must hold at least one word, since w[0] is read unchecked; ParseScript sees to that.
// Each false return comes with a reason in `why`, to which the caller adds the line number.
bool ParseLine(const std::string& line, SScriptStep& step, std::string& why) {
  const std::vector<std::string> w = Words(line);
  const std::string& verb = w[0];
  const size_t n = w.size();
  // `n` includes the verb, so the arguments number n - 1. This check has to pass before a branch
  // reads w[1] or later words.
  auto argc = [&](size_t lo, size_t hi) {
    if (n - 1 >= lo && n - 1 <= hi) return true;
    why = "\"" + verb + "\" takes " +
          (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) + " argument" +
          (hi == 1 ? "" : "s");
    return false;
  };
  // Stores the value in the step itself, over a default that the branch may have set before.
  auto seconds = [&](size_t i) {
    if (Seconds(w[i], step.m_dSeconds)) return true;
    why = "\"" + w[i] + "\" is not a number of seconds";
    return false;
  };
  if (verb == "wait") {
    step.m_eKind = EKind::Wait;
    return argc(1, 1) && seconds(1);
  }
  if (verb == "network-idle") {
    step.m_eKind = EKind::NetworkIdle;
    if (!argc(0, 1)) return false;
    // The default goes in first, and a second word, when present, overwrites it.
    step.m_dSeconds = 10.0;
    return n < 2 || seconds(1);
  }
  if (verb == "until") {
    step.m_eKind = EKind::Until;
    if (!argc(1, 2)) return false;
    step.m_sName = w[1];
    step.m_dSeconds = kDefaultUntilSeconds;
    return n < 3 || seconds(2);
  }
  if (verb == "tap") {
    step.m_eKind = EKind::Tap;
    if (!argc(1, 2)) return false;
    step.m_sName = w[1];
    if (n == 3) {
      double index = 0;
      // Only whole numbers from 1 to 100000 pass: "3" is kept as 3, while "2.5" differs from its
      // floor of 2 and is refused. The range check also makes the cast to int below well defined.
      if (!Number(w[2], index) || index < 1 || index > 100000 || index != std::floor(index)) {
        why = "\"" + w[2] + "\" is not a node number (1, 2, ...)";
        return false;
      }
      step.m_iIndex = static_cast<int>(index);
    }
    return true;
  }
  if (verb == "tap-at") {
    step.m_eKind = EKind::TapAt;
    double x = 0, y = 0;
    if (!argc(2, 2)) return false;
    // Coordinates may be negative or off the screen, up to 100000 either way.
    if (!Number(w[1], x) || !Number(w[2], y) || std::fabs(x) > 1e5 || std::fabs(y) > 1e5) {
      why = "tap-at takes two design coordinates";
      return false;
    }
    step.m_fX = static_cast<float>(x);
    step.m_fY = static_cast<float>(y);
    return true;
  }
  if (verb == "drag") {
    step.m_eKind = EKind::Drag;
    if (!argc(4, 5)) return false;
    double c[4] = {};
    // Words 1 to 4 are the two points; the optional seconds are word 5, which is there when n is
    // 6.
    for (int i = 0; i < 4; ++i) {
      if (!Number(w[i + 1], c[i]) || std::fabs(c[i]) > 1e5) {
        why = "drag takes two points in design coordinates and the seconds";
        return false;
      }
    }
    step.m_fX = static_cast<float>(c[0]);
    step.m_fY = static_cast<float>(c[1]);
    step.m_fX2 = static_cast<float>(c[2]);
    step.m_fY2 = static_cast<float>(c[3]);
    step.m_dSeconds = 0.3;
    return n < 6 || seconds(5);
  }
  if (verb == "play" || verb == "play-keys") {
    step.m_eKind = verb == "play" ? EKind::Play : EKind::PlayKeys;
    if (!argc(1, 2)) return false;
    // Without a frame the name stays empty.
    if (n == 3) step.m_sName = w[2];
    return seconds(1);
  }
  if (verb == "miss" || verb == "comic" || verb == "background" || verb == "foreground" || verb == "list") {
    step.m_eKind = verb == "miss"         ? EKind::Miss
                   : verb == "comic"      ? EKind::Comic
                   : verb == "background" ? EKind::Background
                   : verb == "foreground" ? EKind::Foreground
                                          : EKind::List;
    return argc(0, 0);
  }
  if (verb == "key") {
    step.m_eKind = EKind::Key;
    if (!argc(1, 1)) return false;
    step.m_sName = w[1];
    return true;
  }
  if (verb == "clock") {
    step.m_eKind = EKind::Clock;
    if (!argc(1, 1)) return false;
    // The size test refuses a lone "+" before the rest is parsed. "+90" gives 90 seconds, and
    // "+-5" fails because Seconds takes no negative value.
    if (w[1].size() < 2 || w[1][0] != '+' || !Seconds(w[1].substr(1), step.m_dSeconds)) {
      why = "clock takes +SECONDS";
      return false;
    }
    return true;
  }
  if (verb == "set") {
    step.m_eKind = EKind::Set;
    if (n < 3) {
      why = "set takes a record key and a value";
      return false;
    }
    step.m_sName = w[1];
    // The value is cut from the line and not taken from the words, so it may hold blanks: "set
    // title Good day" stores "Good day" under "title".
    step.m_sValue = RestAfter(line, 2);
    return true;
  }
  if (verb == "host") {
    step.m_eKind = EKind::Host;
    if (!argc(1, 1)) return false;
    step.m_sName = w[1];
    return true;
  }
  if (verb == "screenshot") {
    step.m_eKind = EKind::Screenshot;
    if (!argc(1, 1)) return false;
    step.m_sName = w[1];
    return true;
  }
  if (verb == "expect") {
    if (n < 2) {
      why = "expect what? (visible, hidden, text, record, saved, music, hooks)";
      return false;
    }
    const std::string& what = w[1];
    if (what == "visible" || what == "hidden") {
      step.m_eKind = what == "visible" ? EKind::ExpectVisible : EKind::ExpectHidden;
      if (n != 3) {
        why = "expect " + what + " takes one frame name";
        return false;
      }
      step.m_sName = w[2];
      return true;
    }
    if (what == "text") {
      step.m_eKind = EKind::ExpectText;
      step.m_sName = RestAfter(line, 2);
      if (step.m_sName.empty()) why = "expect text takes the text";
      return !step.m_sName.empty();
    }
    // "no" is two words together with "text", so the text to look for starts after the third word
    // of the line.
    if (what == "no" && n >= 3 && w[2] == "text") {
      step.m_eKind = EKind::ExpectNoText;
      step.m_sName = RestAfter(line, 3);
      if (step.m_sName.empty()) why = "expect no text takes the text";
      return !step.m_sName.empty();
    }
    if (what == "record" || what == "saved") {
      step.m_eKind = what == "record" ? EKind::ExpectRecord : EKind::ExpectSaved;
      // Four words are the least: the verb, the kind, the key and a value, which may itself run to
      // the end of the line.
      if (n < 4) {
        why = "expect " + what + " takes a key and a value";
        return false;
      }
      step.m_sName = w[2];
      step.m_sValue = RestAfter(line, 3);
      return true;
    }
    if (what == "hooks") {
      step.m_eKind = EKind::ExpectHooks;
      if (n != 2) why = "expect hooks takes nothing more";
      return n == 2;
    }
    if (what == "music") {
      step.m_eKind = EKind::ExpectMusic;
      if (n != 3) {
        why = "expect music takes a file name or none";
        return false;
      }
      step.m_sName = w[2];
      return true;
    }
    why = "unknown expectation \"" + what + "\"";
    return false;
  }
  why = "unknown step \"" + verb + "\"";
  return false;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<SScriptStep>& steps, std::string& error) {
  steps.clear();
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    ++number;
    // getline leaves the carriage return of a CRLF file on the line, where it would become part of
    // a text argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t hash = line.find('#');
    // A comment starts a line or follows a blank, so a text to expect may still hold '#'.
    if (hash != std::string::npos && (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t')) {
      // "wait 1 # pause" becomes "wait 1 ", while "Level#2" is kept whole. Only the first '#' of a
      // line is looked at.
      line.erase(hash);
    }
    if (Words(line).empty()) continue;
    // A new step for each line, so no argument of an earlier step carries over.
    SScriptStep step;
    step.m_iLine = number;
    step.m_sText = RestAfter(line, 0);
    std::string why;
    if (!ParseLine(line, step, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      steps.clear();
      return false;
    }
    steps.push_back(step);
  }
  return true;
}

// `steps` is left as it was when the file cannot be read; once ParseScript runs, it is cleared or
// filled.
bool LoadScriptFile(const std::string& path, std::vector<SScriptStep>& steps, std::string& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = "cannot read the script " + path + ": " + std::strerror(errno);
    return false;
  }
  // Checked before opening, so a directory or a pipe is never read and the size is known to be
  // bounded.
  if (!S_ISREG(info.st_mode) || info.st_size > kMaxScriptBytes) {
    error = "the script " + path + " is not a regular file of at most 1 MiB";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A failed open leaves the stream neither good nor at its end, which is what this catches.
  if (!file.good() && !file.eof()) {
    error = "cannot read the script " + path;
    return false;
  }
  if (!ParseScript(text, steps, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// The pack number becomes the node number of the first tap, so ParseLine's range of 1 to 100000
// applies to it. The last step waits for the play button again, which is how the script tells that
// the round really led back home.
std::string AutoplayScript(int packIndex) {
  std::ostringstream s;
  s << "# the built-in autoplay\n"
       "comic\n"
       "until ui_paket_soal_button_play.png 30\n"
       "wait 0.5\n"
       "tap ui_paket_soal_button_play.png "
    << packIndex
    << "\n"
       "play 4\n"
       "miss\n"
       "until ui_play_complete_button_home.png 60\n"
       "wait 1\n"
       "tap ui_play_complete_button_home.png\n"
       "until ui_paket_soal_button_play.png 30\n";
  return s.str();
}
