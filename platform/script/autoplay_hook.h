// AutoplayHook: the game's automatic player, which the script command `autoplay on|off` switches. The game
// provides one to its App once it can play by itself:
//   app.provide(std::make_shared<AutoplayHook>(AutoplayHook{[](bool on) { ... }}));
// Without one, `autoplay` fails the script (a test that relies on it must not pass silently).
#pragma once

#include <functional>

namespace td {

struct AutoplayHook {
  std::function<void(bool enabled)> setEnabled;
};

}  // namespace td
