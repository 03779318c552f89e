// PlayerObject: one seat of a running match — its pawns, die and on-screen parts, its data record and its
// progress. The turn manager makes one per seat when the match scene starts (GameManager::playerObjects) and
// replaces the list at the next match; seats are shared because the list, currentPlayer and the screens all
// point at them. Main thread only.
//
// A seat whose id contains "_BOT" is a bot: it gets a made-up record drawn from the App's Random at once.
// Any other seat asks the backend for its record; until the answer comes (or when it fails) `data` holds no
// record, so every reader must accept an empty one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/my_player_data.h"
#include "platform/engine/picture.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class PlayerObject {
 public:
  static constexpr const char* kBotIdMarker = "_BOT";
  // Whether a seat's id is a bot's (it holds the marker).
  static bool isBotId(const std::string& id) { return id.find(kBotIdMarker) != std::string::npos; }

  // Stores the three values and marks the seat active; a bot gets its record, a human seat's record is
  // asked for (getPlayerDataRequest). Needs the current App.
  PlayerObject(std::string name, std::string id, Picture avatar);
  // A pending backend answer refers to this seat: no copies.
  PlayerObject(const PlayerObject&) = delete;
  PlayerObject& operator=(const PlayerObject&) = delete;

  // Asks the current App's backend for the record of player `id`; the answer fills `data` as somebody
  // else's record (the local profile is not touched). Failures are logged and leave `data` empty.
  void getPlayerDataRequest(const std::string& id);

  Ref<SceneObject> dice;                // carries the seat's GameDiceController
  std::vector<Ref<SceneObject>> pawns;  // the four pawns; the position is the pawn index of move events
  Ref<SceneObject> homeLockObjects;     // lock marker on the home stretch (Master and Quick)
  bool canEnterHome = false;            // set at the seat's first capture, for the rest of the match
  std::string name;                     // display name
  Picture avatar;
  std::string id;          // backend player id
  Ref<SceneObject> timer;  // turn-timer display
  bool isActive = false;
  Ref<SceneObject> AvatarObject;  // avatar panel
  Ref<SceneObject> ChatBubble;
  Ref<SceneObject> ChatBubbleText;
  Ref<SceneObject> ChatbubbleImage;
  MyPlayerData data;  // no record until loaded
  bool isBot = false;
  int finishedPawns = 0;  // pawns home, counted by the devices that decide the seat's moves

 private:
  // The made-up record of a bot seat.
  static MyPlayerData botRecord();

  // Backend answers hold a weak watch of this; a seat that is gone drops its answer.
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace td
