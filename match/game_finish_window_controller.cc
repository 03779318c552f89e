/*
 * Fills the result window from two seat lists by turning scene objects on and off and writing
 * their texts. Start hides the rows; showWindow then turns on one row per seat, finishers first,
 * through showRow. Nothing here turns a row, highlight, badge or place indicator back to its
 * earlier state.
 */
#include "match/game_finish_window_controller.h"

#include "core/player_object.h"
#include "platform/engine/widgets.h"

namespace td {

namespace {

// Null for an index outside the list; setActive and setText ignore null, so a scene list may be
// shorter than the rows.
SceneObject* at(const std::vector<Ref<SceneObject>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[i].get() : nullptr;
}

void setActive(SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

void setText(SceneObject* o, const std::string& text) {
  if (o)
    if (auto* t = o->GetComponent<Text>()) t->text = text;
}

}  // namespace

void GameFinishWindowController::Start() {
  for (auto& row : AvatarsMain) setActive(row.get(), false);
}

void GameFinishWindowController::showDiceCounts(const std::string& text) {
  setText(DiceCounts.get(), text);
  setActive(DiceCounts.get(), !text.empty());
}

bool GameFinishWindowController::shown() const { return Window && Window->activeSelf(); }

void GameFinishWindowController::showRow(int row, const PlayerObject& seat, const std::string& localId) {
  setActive(at(AvatarsMain, row), true);
  if (auto* o = at(AvatarsImage, row))
    if (auto* image = o->GetComponent<Image>(); image && seat.avatar) image->sprite = seat.avatar;
  setText(at(Names, row), seat.name);
  if (seat.id == localId) setActive(at(Backgrounds, row), true);
}

void GameFinishWindowController::showWindow(const Seats& playersFinished, const Seats& otherPlayers,
                                            int64_t firstPlacePrize, int64_t secondPlacePrize,
                                            const std::string& localId) {
  if (secondPlacePrize == 0) setActive(at(PrizeMainObjects, 1), false);
  setText(at(prizeText, 0), std::to_string(firstPlacePrize));
  setText(at(prizeText, 1), std::to_string(secondPlacePrize));
  setActive(Window.get(), true);

  const int rows = static_cast<int>(AvatarsMain.size());
  int row = 0;
  for (auto& seat : playersFinished) {
    if (row >= rows) break;
    if (seat) showRow(row, *seat, localId);
    // A null seat still uses up its row, so later finishers keep the row of their place.
    ++row;
  }
  const int finishedCount = static_cast<int>(playersFinished.size());
  for (int j = 0; j < static_cast<int>(otherPlayers.size()); ++j) {
    const int r = finishedCount + j;
    if (r >= rows) break;
    // Reached with one finisher (j = 0) or with none (j = 1).
    if (r == 1) setActive(at(PrizeMainObjects, 1), false);
    if (otherPlayers[j]) showRow(r, *otherPlayers[j], localId);
    // One finisher and two others: rows 1 and 2 lose their indicators; a single other seat keeps
    // its own.
    if (otherPlayers.size() > 1) setActive(at(placeIndicators, r), false);
  }
}

}  // namespace td
