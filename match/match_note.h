// MatchNote: one short line shown over the match for a few seconds — a turn lost to the timer or to a third
// 6, what a padlock on the board means. A newer line replaces the one shown and starts its time again.
// `panel` (the line's plate, with `text` inside) is shown while a line is up; the component's own object
// stays active so that its hide call runs. Main thread only.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class Text;

class MatchNote : public Component {
 public:
  static constexpr float kSeconds = 3.0f;

  Ref<SceneObject> panel;
  Ref<Text> text;

  void show(const std::string& line);
  void hide();
  // The line on screen now; empty when none.
  std::string shown() const;
};

}  // namespace td
