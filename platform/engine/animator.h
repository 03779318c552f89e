// Animator: named states, each with a length in seconds, played one at a time. Playing a state restarts it;
// when it has run its length (scaled by `speed`, in game time) the end callback is called once with the
// state's name and the animator rests in it. A state of length 0 ends in the next frame. `progress` (0..1)
// is what the renderer uses to draw the state (a rolling die, a window sliding in).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/engine/component.h"

namespace td {

class Animator : public Component {
 public:
  void addState(const std::string& name, float length) { states_[name] = length; }
  bool hasState(const std::string& name) const { return states_.count(name) > 0; }
  // Starts `state` from its beginning; an unknown state is logged and ignored.
  void Play(const std::string& state);
  const std::string& currentState() const { return current_; }
  bool playing() const { return playing_; }
  float progress() const;
  float speed = 1;

  std::function<void(const std::string& state)> onStateEnd;

  void Update() override;
  double nextUpdateAt() const override;  // the end of the state playing
  void OnDisable() override { playing_ = false; }

 private:
  std::map<std::string, float> states_;
  std::string current_;
  float elapsed_ = 0;
  bool playing_ = false;
};

}  // namespace td
