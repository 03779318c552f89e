// Input: the keys that went down in the current frame. The window (or a test, or the script driver) presses
// a key between frames; GetKeyDown answers true during the next frame only.
#pragma once

#include <set>

namespace td {

enum class Key { Escape, Return, Backspace, Tab };

class Input {
 public:
  void pressKey(Key key) { pressed_.insert(key); }
  bool GetKeyDown(Key key) const { return current_.count(key) > 0; }

  // Keys pressed since the last frame began.
  bool pending() const { return !pressed_.empty(); }

  // Frame boundaries, called by App::tick. beginFrame tells whether keys went down for this frame.
  bool beginFrame() {
    current_ = std::move(pressed_);
    pressed_.clear();
    return !current_.empty();
  }
  void endFrame() { current_.clear(); }

 private:
  std::set<Key> pressed_, current_;
};

}  // namespace td
