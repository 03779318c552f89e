// DialogGUIController: the one persistent dialog host. The first one to wake becomes the App's instance,
// sets up the advertising component (MenuHooks::initAds, on its object `Other`) and survives every scene
// load; a later one (the menu scene entered again) destroys its own object.
#pragma once

#include "platform/engine/engine.h"

namespace td {

class DialogGUIController : public Component {
 public:
  Ref<SceneObject> Other;  // holds the advertising component

  void Awake() override;
  // The App's instance, or null.
  static DialogGUIController* instance();
};

}  // namespace td
