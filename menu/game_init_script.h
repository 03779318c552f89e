// GameInitScript: the match scene's start hook. When it starts on the device that owns the room it raises
// the match event 198 (no content, reliable), which tells the others that the owner's match scene started.
#pragma once

#include "platform/engine/engine.h"

namespace td {

class GameInitScript : public Component {
 public:
  void Start() override;
};

}  // namespace td
