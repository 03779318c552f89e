/*
 * Flattens a controller's finished seats into one string that devices can compare directly.
 */
#include "sim/finishing_order.h"

#include "core/player_object.h"
#include "match/game_gui_controller.h"

namespace td::sim {

std::string finishingOrderText(const GameGUIController& gui) {
  std::string out;
  // While out is empty no comma is added: "a", then "a,b".
  for (auto& s : gui.playersFinished) out += (out.empty() ? "" : ",") + s->id;
  return out;
}

}  // namespace td::sim
