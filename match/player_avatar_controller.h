// PlayerAvatarController: one seat's avatar panel in the match — name, picture, timer display, crown of the
// first finisher, place badge and the marker of a player who left. Its two flags are the seat's state that
// the turn order and the finishing logic read: `Active` (still playing) and `finished`.
//   playing (Active) -> finished (finished set, Active cleared) | left (Active cleared, marker shown)
// A panel that left or finished never becomes active again.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/picture.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class AudioSource;
class Image;

class PlayerAvatarController : public Component {
 public:
  // Scene data.
  Ref<SceneObject> Name;            // carries a Text
  Ref<Image> NamePlate;             // behind the name: shown only while there is one
  Ref<SceneObject> Avatar;          // carries an Image
  Ref<SceneObject> Timer;           // the panel's turn-timer display
  Ref<SceneObject> leftRoomObject;  // shown when the player has left
  Ref<SceneObject> MainObject;      // the panel body, shrunk when the player has left
  Ref<SceneObject> Crown;           // shown on the first finisher
  Ref<SceneObject> Position;        // place badge, carries an Image
  std::vector<Picture> PositionSprites;  // badges for places 1, 2, 3, ...
  Ref<AudioSource> PlayerLeftRoomAudio;

  bool Active = true;
  bool finished = false;

  // The player left: only a seat that has not finished changes (sound, inactive, name emptied, body at
  // 0.8 scale, marker shown).
  void PlayerLeftRoom();
  // Shows the badge of place `index` (1 = first). A place without a badge picture shows the badge empty.
  void setPositionSprite(int index);
  void PlayerFinishedGame() {}

  // The name on the panel; its plate shows only while there is a name (a finished or departed seat's name
  // is emptied).
  void setName(const std::string& name);
  void setAvatar(const Picture& picture);
};

}  // namespace td
