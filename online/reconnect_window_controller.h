// ReconnectWindowController: the always-present "reconnecting" window. Its object survives scene loads; when
// it starts it registers its window as GameManager::reconnectingWindow, which the match flow shows and hides
// while the room connection is being recovered.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class ReconnectWindowController : public Component {
 public:
  static constexpr const char* kObjectName = "ReconnectingWindow";

  Ref<SceneObject> window;  // hidden until the match flow shows it

  void Awake() override;
  void Start() override;
  // Removes the window's object at the end of this frame.
  void destroy();
};

}  // namespace td
