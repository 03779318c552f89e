#include "menu/settings_window_controller.h"

#include "core/static_strings.h"

namespace td {

void SettingsWindowController::Start() {
  struct Switch {
    Ref<Toggle> toggle;
    const std::string& key;
  };
  // Read in the order sounds, notifications, vibrations, friend requests, private-room requests.
  const Switch switches[] = {{sounds, StaticStrings::SoundsKey},
                             {notifications, StaticStrings::NotificationsKey},
                             {vibrations, StaticStrings::VibrationsKey},
                             {friendRequests, StaticStrings::FriendsRequestesKey},
                             {privateRoomRequests, StaticStrings::PrivateRoomKey}};
  Prefs& prefs = app().prefs();
  for (const Switch& s : switches) {
    if (!s.toggle) continue;
    s.toggle->SetIsOnWithoutNotify(true);
    if (prefs.GetInt(s.key, 0) == 1) s.toggle->SetIsOnWithoutNotify(false);
  }
  for (const Switch& s : switches) {
    if (!s.toggle) continue;
    s.toggle->onValueChanged.RemoveAllListeners();
    const std::string key = s.key;
    s.toggle->onValueChanged.AddListener([this, key](bool on) {
      app().prefs().SetInt(key, on ? 0 : 1);
      if (key == StaticStrings::SoundsKey) app().platform().setMasterVolume(on ? 1.0f : 0.0f);
      if (key == StaticStrings::NotificationsKey && !on) {
        app().log().info("Clear notifications!");
        app().platform().cancelLocalNotification(1);
      }
    });
  }
}

}  // namespace td
