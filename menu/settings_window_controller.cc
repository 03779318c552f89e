/*
 * Binds five toggles to Prefs through one table, switchesOf, which both methods walk. Start shows
 * the stored values and then replaces each toggle's listeners; from then on a change writes its
 * key, and the sounds and notifications keys also act on the device at once.
 */
#include "menu/settings_window_controller.h"

#include <array>

#include "core/static_strings.h"
#include "menu/sound_switch.h"

namespace td {

namespace {

struct Switch {
  Ref<Toggle> toggle;
  const std::string& key;
};

// In the order they are read: sounds, notifications, vibrations, friend requests, private-room requests.
std::array<Switch, 5> switchesOf(const SettingsWindowController& c) {
  return {{{c.sounds, StaticStrings::SoundsKey},
           {c.notifications, StaticStrings::NotificationsKey},
           {c.vibrations, StaticStrings::VibrationsKey},
           {c.friendRequests, StaticStrings::FriendsRequestesKey},
           {c.privateRoomRequests, StaticStrings::PrivateRoomKey}}};
}

}  // namespace

void SettingsWindowController::showStored() {
  Prefs& prefs = app().prefs();
  for (const Switch& s : switchesOf(*this)) {
    if (!s.toggle) continue;
    // On unless the stored number is exactly 1, so an absent key reads as on.
    s.toggle->SetIsOnWithoutNotify(true);
    if (prefs.GetInt(s.key, 0) == 1) s.toggle->SetIsOnWithoutNotify(false);
  }
}

void SettingsWindowController::Start() {
  showStored();
  for (const Switch& s : switchesOf(*this)) {
    if (!s.toggle) continue;
    s.toggle->onValueChanged.RemoveAllListeners();
    // The listener outlives this loop's table, so it captures its own copy of the key.
    const std::string key = s.key;
    s.toggle->onValueChanged.AddListener([this, key](bool on) {
      app().prefs().SetInt(key, on ? 0 : 1);
      if (key == StaticStrings::SoundsKey) applySoundSwitch(app());
      if (key == StaticStrings::NotificationsKey && !on) {
        app().log().info("Clear notifications!");
        app().platform().cancelLocalNotification(1);
      }
    });
  }
}

}  // namespace td
