/*
 * Puts a question between the LEAVE button and GameGUIController::LeaveGame: LeavePressed either
 * goes straight there or fills in the text and shows the window, whose buttons then leave or just
 * close it.
 */
#include "match/leave_confirm_dialog.h"

#include <fmt/format.h>

#include "core/game_manager.h"
#include "match/game_gui_controller.h"
#include "platform/engine/app.h"
#include "platform/engine/widgets.h"

namespace td {

// A stake of 500 gives "You lose your stake of 500 coins."; zero or less gets the text without a
// sum.
std::string LeaveConfirmDialog::messageFor(int64_t stake) {
  if (stake <= 0) return "Your seat is given up and the match goes on without you.";
  return fmt::format("You lose your stake of {} coins.", stake);
}

void LeaveConfirmDialog::LeavePressed() {
  GameGUIController* g = gui.get();
  if (!g) return;
  if (g->iFinished || g->FinishWindowActive() || g->spectator) {
    g->LeaveGame(false);
    return;
  }
  if (Text* m = message.get()) m->text = messageFor(GameManager::Instance().payoutCoins);
  if (SceneObject* w = window.get()) w->SetActive(true);
  app().log().info("Leave asked: stake " + std::to_string(GameManager::Instance().payoutCoins));
}

void LeaveConfirmDialog::Leave() {
  // Closed first, because LeaveGame may open the result window instead of leaving, if the player
  // finished while the question was up.
  Stay();
  if (GameGUIController* g = gui.get()) g->LeaveGame(false);
}

void LeaveConfirmDialog::Stay() {
  if (SceneObject* w = window.get()) w->SetActive(false);
}

bool LeaveConfirmDialog::asking() const {
  const SceneObject* w = window.get();
  return w && w->activeSelf();
}

}  // namespace td
