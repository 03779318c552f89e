// UpdatePlayerTimer: one seat's turn-timer display, a fill that empties over GameManager::playerTime
// seconds while it is shown and not paused. The warning sound starts once per match, when a quarter is left.
// At zero it logs "TIME 0" every frame until it is hidden, refilled or paused; only the local player's
// display (`myTimer`, screen position 0) then ends the turn through the turn manager, so a remote seat's
// empty display waits for that seat's own device to hand the turn on.
//   hidden --StartTimer--> counting <--Pause/restartTimer--> paused;  counting --0--> expired
// Hiding refills it and clears the pause.
//
// In the last quarter of a count the ring takes `warningColour` and `countText` (a label over the avatar)
// counts the whole seconds left; a refill, a pause that is refilled, or hiding brings the ring's own colour
// back and hides the count. When the local player's count runs out, the turn manager is told that the turn
// was lost to the timer (it says so on screen) before the turn passes.
#pragma once

#include <vector>

#include "match/turn_timer_math.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class AudioSource;
class Image;
class Text;

class UpdatePlayerTimer : public Component {
 public:
  float playerTime = 0;                     // copied from GameManager every frame
  Ref<Image> timer;                         // the fill picture on this object
  bool timeSoundsStarted = false;           // once per display for the match
  std::vector<Ref<AudioSource>> audioSources;  // entry 0: the warning sound
  Ref<SceneObject> GUIController;           // the object carrying GameGUIController
  bool myTimer = false;                     // the local player's display
  bool paused = false;
  Ref<Text> countText;                      // the seconds left in the last quarter; hidden otherwise
  Color warningColour = Color::rgb(0xFF4D3D);

  void Pause();
  void restartTimer();
  // Silences the warning sound (paused, hidden, or run out).
  void stopWarning();
  float fill() const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // While counting: the moment the fill passes the warning mark, then each change of the seconds shown in
  // the last quarter, and the moment it runs out.
  double nextUpdateAt() const override;

 private:
  // The ring's colour and the count for the current fill.
  void showLook();
  Color normalColour_{1, 1, 1, 1};
  bool colourKnown_ = false;
  bool expiredSeen_ = false;  // the local expiry was reported for this count
};

}  // namespace td
