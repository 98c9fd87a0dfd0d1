#pragma once
// The text of a scripted session, one step a line, read into steps before the game starts so a
// script that cannot be read never launches anything. `#` starts a comment; blank lines are
// skipped. Every step keeps its line number for the failure message.
//
//   wait S                 S seconds of game time (fractions allowed)
//   network-idle [S]      until no request of the game is on its way and every answer has been
//                          handed to the game (at most S s of real time, default 10)
//   until FRAME [S]        until a node drawn with FRAME is on screen and a touch at its centre
//                          would reach it (at most S s, default 30)
//   tap FRAME [N]          touch down and up at the centre of the N-th such node (default 1)
//   tap-at X Y             the same at design coordinates (640 x 960, origin bottom left)
//   drag X1 Y1 X2 Y2 [S]   a finger put down at X1 Y1 moves to X2 Y2 over S s (default 0.3)
//                          and is lifted there
//   play S [FRAME]         the scripted player taps the expected tiles for S seconds (the start
//                          tile first, the continue tile after a paid continue) and turns the
//                          tutorial pages that come up meanwhile; with FRAME it stops as soon
//                          as a node drawn with FRAME is where a tap would reach it (fails if none
//                          comes within S s)
//   play-keys S [FRAME]    the same with the keyboard alone: the expected tile's letter key, a
//                          column key for the start and continue tiles, Enter for tutorial pages
//   miss                   the scripted player lets the next expected tile fall past the bottom
//                          (done once the round reacts: the continue offer on its way, or the end)
//   comic                  taps through the opening comic when it is shown (nothing otherwise)
//   key NAME               back, menu, enter, space, a letter or a digit, as a key press and
//                          release coming in the way the desktop's key events do
//   background, foreground the app leaves the screen and comes back
//   clock +S               the wall clock moves S seconds forward
//   set KEY VALUE          the player record holds VALUE under KEY, as if a save file had it:
//                          true/false, an integer (`now`, `now-N`, `now+N` count from the wall
//                          clock), a real or a text; screens already shown keep what they show
//   host EVENT             an event from the desktop services (video-ready, login-ok, ...)
//   expect visible FRAME | expect hidden FRAME
//   expect text TEXT       a visible label shows TEXT (the rest of the line; its line breaks read
//                          as spaces)
//   expect no text TEXT    no visible label shows TEXT
//   expect record KEY VALUE   the player record's value, as `hftool save show` writes it
//   expect saved KEY VALUE    the same, read back from the save file on disk
//   expect music FILE | expect music none
//   expect hooks           every hook of the objects alive now is set (a stub otherwise)
//   list                   prints what a tap would reach and every visible label
//   screenshot FILE        writes the screen as PNG
#include <string>
#include <vector>

struct SScriptStep {
  enum class EKind {
    Wait, NetworkIdle, Until, Tap, TapAt, Drag, Play, PlayKeys, Miss, Comic, Key, Background, Foreground, Clock, Set, Host,
    ExpectVisible, ExpectHidden, ExpectText, ExpectNoText, ExpectRecord, ExpectSaved, ExpectMusic, ExpectHooks, List, Screenshot,
  };
  EKind m_eKind = EKind::Wait;
  int m_iLine = 0;
  std::string m_sText;    // the line as written, for messages
  std::string m_sName;    // frame, key, event, record key, file or text
  std::string m_sValue;   // expected or set record value
  double m_dSeconds = 0;  // wait, until, play, clock
  int m_iIndex = 1;       // tap: the N-th node
  float m_fX = 0, m_fY = 0;
  float m_fX2 = 0, m_fY2 = 0;  // drag: where the finger is lifted
};

// Reads a whole script. False with "line N: reason" in `error` for the first line that is not a
// step or has a bad argument.
bool ParseScript(const std::string& text, std::vector<SScriptStep>& steps, std::string& error);

// Reads a script file (a regular file of at most 1 MiB). False with the reason in `error`.
bool LoadScriptFile(const std::string& path, std::vector<SScriptStep>& steps, std::string& error);

// The script `--autoplay` runs: through the comic and the real title, the N-th playable pack's
// play button, a round played to the game-over panel, and home.
std::string AutoplayScript(int packIndex);
