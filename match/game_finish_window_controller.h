// GameFinishWindowController: the result window of a match. Rows are places: row 0 is the first finisher.
// The finishers fill the first rows in their order; the seats still playing (when the local player ends the
// match early or is placed while others play) follow in player-index order, without place numbers when
// there is more than one of them, since their order is not decided. Seats that left get no row. The local
// player's row is highlighted. Prize badges exist for rows 0 and 1; the second is hidden when its prize is 0
// or when row 1 holds a seat that is still playing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class PlayerObject;

class GameFinishWindowController : public Component {
 public:
  using Seats = std::vector<std::shared_ptr<PlayerObject>>;

  // Scene data, indexed by row.
  Ref<SceneObject> Window;
  std::vector<Ref<SceneObject>> AvatarsMain;       // the row
  std::vector<Ref<SceneObject>> AvatarsImage;      // carries an Image
  std::vector<Ref<SceneObject>> Names;             // carries a Text
  std::vector<Ref<SceneObject>> Backgrounds;       // highlight of the local player's row
  std::vector<Ref<SceneObject>> PrizeMainObjects;  // rows 0 and 1
  std::vector<Ref<SceneObject>> prizeText;         // rows 0 and 1, carry a Text
  std::vector<Ref<SceneObject>> placeIndicators;
  Ref<SceneObject> DiceCounts;  // carries a Text: each seat's count of every face

  // Hides every row.
  void Start() override;

  // Opens the window. `localId` is the local player's nick name (whose row is highlighted). Rows past the
  // window's last row are left out.
  void showWindow(const Seats& playersFinished, const Seats& otherPlayers, int64_t firstPlacePrize,
                  int64_t secondPlacePrize, const std::string& localId);

  // Shows each seat's count of every face (one line per seat).
  void showDiceCounts(const std::string& text);

  bool shown() const;

 private:
  void showRow(int row, const PlayerObject& seat, const std::string& localId);
};

}  // namespace td
