// ConnectionLostController: the always-present "connection lost" dialog. Its object survives scene loads;
// it registers itself as GameManager::connectionLost as soon as it exists (a login that fails in the very
// first frame must find it) and again when it starts, and then opens the dialog if the device has no
// network. Failed logins open it through showDialog(); its button quits the app (closeApp). The session's
// end (SessionManager::switchUser) removes it with destroy(); the next start screen makes a new one.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class ConnectionLostController : public Component {
 public:
  static constexpr const char* kObjectName = "ConnectionLostDialog";

  Ref<SceneObject> canvas;  // the dialog itself, hidden until shown

  void Awake() override;
  void Start() override;

  void showDialog();
  void closeApp();
  // Removes the dialog's object at the end of this frame.
  void destroy();
};

}  // namespace td
