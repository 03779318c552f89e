// The finishing order a device's match shows, as the simulators compare it across devices.
#pragma once

#include <string>

namespace td {
class GameGUIController;
}

namespace td::sim {

// The ids of the seats that finished, in order, joined by commas ("" before anyone finished).
std::string finishingOrderText(const GameGUIController& gui);

}  // namespace td::sim
