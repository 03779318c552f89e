// SettingsWindowController: the settings window's five on/off switches — sounds, vibrations, notifications,
// friend requests, private-room requests — each bound to its integer key in Prefs, where 0 means on (the
// default of every read, so a fresh installation has everything on) and 1 means off.
#pragma once

#include "platform/engine/engine.h"

namespace td {

class SettingsWindowController : public Component {
 public:
  // Scene data: the switches, in the window's order.
  Ref<Toggle> sounds, vibrations, notifications, friendRequests, privateRoomRequests;

  void Start() override;
  // Sets the switches to what Prefs holds, without acting on it (after the store was cleared, say).
  void showStored();
};

}  // namespace td
