// ControlAvatars: the matchmaking screen while a room fills — the player's own avatar, one place per
// opponent slot that shows a progress indicator until an opponent (human or bot) arrives and then its
// picture, and for a private room created here the room code with a share button and one invite button
// per empty seat. It also keeps the count of players shown, which decides the start (the matchmaker's
// checkSeatCount).
//
// The component sits on an object of the menu scene that stays active; the screen itself is
// matchPlayersCanvas below it, shown by reset(). When it starts it registers as
// GameManager::controlAvatars; matchmaking skips every screen update while none is registered.
//
// A slot counts in currentPlayersCount from PlayerJoined until PlayerDisconnected; a player who was
// never shown (a record that did not qualify, or one that arrived after the player left) is neither
// counted nor uncounted, so the count always equals the players on screen.
//
// Every button answers: an Invite button says that friends cannot be invited from here yet (the room code is
// shared instead); while a private room waits for its second player the Start button's caption says so; the back
// button of a public search shows "Leaving..." in its place while the cancel waits, and comes back when the
// cancel does nothing because an opponent has arrived meanwhile.
//
// Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"

namespace td {

class AudioSource;

class ControlAvatars : public Component {
 public:
  static constexpr int kSlots = 3;
  static constexpr const char* kFetchingText = "Fetching...";

  // --- scene data
  Ref<Button> startButtonPrivate;
  Ref<SceneObject> CancelButton;      // private room: leaves the room
  Ref<SceneObject> cancelGameButton;  // public search: cancels after 3 s when still alone
  Ref<SceneObject> RoomIDObject;
  Ref<Text> RoomIDText;
  Ref<SceneObject> FailedToJoinRoomWindow;
  Ref<SceneObject> matchPlayersCanvas;  // the whole screen
  Ref<SceneObject> longTimeMessage, messageBubble, cantPlayNowOppo, leftcoins, rightCoins;
  std::array<Ref<SceneObject>, kSlots> OppoProgressBar, OppoAvatar, InviteToJoinButtons;
  std::array<Ref<Image>, kSlots> OppoAvatarImage;
  Ref<AudioSource> playerJoin, playerLeft;
  Ref<Text> startCaption;               // the caption of a private room's Start button
  Ref<Text> notice;                     // a short answer to a button, shown for kNoticeSeconds
  Ref<SceneObject> cancellingNotice;    // in place of the back button while the cancel waits
  std::vector<Ref<AudioSource>> audioSources;  // collected when the component starts

  bool GameSceneLoaded = false;
  // Set by nothing in this game: the two-player face-off sequence it would run does not exist here.
  bool foundPlayer = false;

  // Registers as GameManager::controlAvatars.
  void Start() override;
  void OnDestroy() override;
  // The engine's pause and resume of the app (the window calls it): flushes the room service's queue.
  void OnApplicationPause(bool paused);

  // Prepares and shows the screen for a new search or room (all seats empty).
  void reset();
  // On entering a room: the cancel button of a private room.
  void setCancelButton();
  // On creating a room: GameManager::privateRoomID and the code label.
  void updateRoomID(const std::string& code);
  // The room code through the platform's share interface.
  void ShareCode();
  // An opponent (human or bot) of `slot` arrived; see the class comment for the count.
  void PlayerJoined(int slot, const std::string& id);
  void PlayerDisconnected(int slot);
  // The join-failed window; the text is not shown.
  void ShowJoinFailed(const std::string& text);
  // Private room start button usable or not.
  void setStartButtonPrivate(bool usable);
  bool slotCounted(int slot) const { return slot >= 0 && slot < kSlots && counted_[slot]; }

  // --- buttons
  void StartGamePrivate();
  void CancelWaitingForPlayer();
  void cancelMatching();
  void cancelGameInvoke();
  void cancelGame();
  void playerDisconnected();
  void showLongTimeMessage();
  void hideLongTimeMessage();
  void hideMessageBubble();
  // The join-failed window's button: hides it and the screen.
  void closeJoinFailed();
  // An Invite button: opens the friends list, whose challenge buttons invite into this room.
  void InvitePressed();
  void showNotice(const std::string& text);

  static constexpr const char* kStartCaption = "Start";
  static constexpr const char* kWaitingCaption = "Waiting for a player...";
  static constexpr const char* kInviteText = "Friends cannot be listed now: share the room code";
  static constexpr float kNoticeSeconds = 3.0f;

  static constexpr float kCancelDelay = 3.0f;
  static constexpr float kCancelGameDelay = 5.0f;

 private:
  bool privateRoomCreatedHere() const;
  void setBackgroundTimeout(double seconds);
  std::array<bool, kSlots> counted_{};
};

// The text shared with a private room's code: the invitation line with the code, a blank line and how to
// join it in the game on this platform.
std::string privateCodeShareText(const std::string& code);

}  // namespace td
