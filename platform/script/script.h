// Scripts that drive the game like a person, one command a line (end-to-end tests and demos):
//   tap TARGET                 tap the centre of an object (as hit-testing sees it)
//   tapat X Y                  tap a canvas point (reference units, origin at the centre, y up)
//   type TARGET TEXT           focus an input field and type TEXT into it (replacing what it held), then leave it
//   key escape|back|return|backspace|tab
//   wait SECONDS               let game time pass
//   waitfor TARGET [TIMEOUT]   until the object exists and is active (default timeout 10 s)
//   waitgone TARGET [TIMEOUT]  until it is gone or inactive
//   waittext TEXT [TIMEOUT]    until a shown Text (or input field) contains TEXT
//   waitlog TEXT [TIMEOUT]     until a log line written since the script started contains TEXT
//   expect TEXT / expectnot TEXT   a shown Text contains TEXT / none does, right now
//   screenshot FILE            a PNG of the current frame (relative names go to the screenshot folder)
//   autoplay on|off            switch the game's automatic player (an AutoplayHook the game provides)
//   quit [STATUS]              end the program with STATUS (default 0)
// TARGET is an object name (the first active one, as Find does) or a path "Root/Child/Leaf" from a root.
// Words are separated by spaces; "double quotes" keep spaces (\" and \\ inside). A trailing number of the
// wait commands is the timeout: quote a text that ends in a number. Lines starting with # are comments.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/input.h"

namespace td {

enum class ScriptOp { Tap, TapAt, Type, Key, Wait, WaitFor, WaitGone, WaitText, WaitLog, Expect, ExpectNot, Screenshot,
                      Autoplay, Quit };

struct ScriptCommand {
  ScriptOp op = ScriptOp::Wait;
  int line = 0;             // 1-based line in the file
  std::string source;       // the line as written, for the log
  std::string target;       // object name or path
  std::string text;         // typed text, searched text, file name
  double seconds = 0;       // wait length or timeout
  float x = 0, y = 0;       // tapat
  Key key = Key::Escape;
  bool on = false;          // autoplay
  int status = 0;           // quit
};

struct Script {
  std::vector<ScriptCommand> commands;
};

inline constexpr double kDefaultScriptTimeout = 10;

// Null with `error` ("line N: ...") on the first bad line.
std::optional<Script> parseScript(std::string_view text, std::string* error);
std::optional<Script> loadScript(const std::filesystem::path& file, std::string* error);

}  // namespace td
