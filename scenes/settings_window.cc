// The settings window and the consent dialog of the menu scene.
#include <string>

#include "core/game_settings.h"
#include "menu/clear_player_prefs.h"
#include "menu/gdpr_controller.h"
#include "menu/init_menu_script.h"
#include "menu/settings_window_controller.h"
#include "menu/window_transition_controller.h"
#include "platform/engine/app.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "scenes/menu_windows.h"
#include "scenes/settings_window.h"
#include "scenes/ui_builders.h"

namespace td {

using namespace ui;

namespace {

// A settings row: its caption on the left, its switch on the right.
Toggle& switchRow(SceneObject& panel, const std::string& name, const std::string& caption, float y) {
  // The caption's 400-wide box, centred at -70, spans -270 to 130 and the 96-wide switch, centred
  // at 210, spans 162 to 258. Both stay inside the 560-wide row without touching, so a wider
  // caption needs the switch moved as well.
  SceneObject& row = child(panel, name, {0, y}, {560, 70});
  Text& text = label(row, "Label", caption, {-70, 0}, 32, {400, 60});
  text.alignment = TextAlign::Left;
  SceneObject& sw = child(row, "Switch", {210, 0}, {96, 52});
  picture(sw, "toggle");
  return sw.AddComponent<Toggle>();
}

}  // namespace

// Each switch goes to the SettingsWindowController field of the same setting, so a new row needs a
// field there too. Rows step down by 80 (350, 270, 190, 110, 30) and the buttons below them by
// 100.
SceneObject& buildSettingsWindow(App& app, InitMenuScript& script) {
  SceneObject* panel = nullptr;
  SceneObject& root = window(app, "SettingsWindow", {640, 1060}, &panel);
  root.AddComponent<WindowTransitionController>();
  label(*panel, "Title", "Settings", {0, 460}, 48).bold = true;
  auto& settings = root.AddComponent<SettingsWindowController>();
  settings.sounds = &switchRow(*panel, "Sounds", "Sounds", 350);
  settings.vibrations = &switchRow(*panel, "Vibrations", "Vibrations", 270);
  settings.notifications = &switchRow(*panel, "Notifications", "Notifications", 190);
  settings.friendRequests = &switchRow(*panel, "FriendRequests", "Friend requests", 110);
  settings.privateRoomRequests = &switchRow(*panel, "PrivateRoomRequests", "Private room invitations", 30);

  // The handlers run long after this function has returned, so they hold a plain pointer to the
  // script, which must outlive the window's buttons.
  InitMenuScript* s = &script;
  const Vec2 size{460, 84};
  button(*panel, "PolicyButton", "Privacy policy", {0, -70}, [s] { s->openPolicy(); }, size, "button_blue", 32);
  button(*panel, "RateButton", "Rate the game", {0, -170}, [s] { s->QuitApp(); }, size, "button_yellow", 32);
  button(*panel, "ScreenshotButton", "Save a screenshot", {0, -270}, [s] { s->TakeScreenshot(); }, size,
         "button_grey", 32);
  button(*panel, "SignOutButton", "Sign out", {0, -370}, [s] { s->switchUser(); }, size, "button_purple", 32);
  auto& clear = root.AddComponent<ClearPlayerPrefs>();
  // Both components sit on the window's root, so these captures stay good after the function
  // returns. showStored comes second: run before clear, it would work from the data about to be
  // cleared.
  button(*panel, "ClearButton", "Clear saved data", {0, -470}, [c = &clear, &settings] {
    c->clear();
    settings.showStored();
  }, size, "button_red", 32);
  SceneObject* self = &root;
  // Closing goes through the transition controller instead of switching the root off here. The
  // controller is looked up at the tap, and without one the tap does nothing.
  closeButton(*panel, {270, 480}, [self] {
    if (auto* w = self->GetComponent<WindowTransitionController>()) w->HideScreen();
  });
  return root;
}

SceneObject& buildConsentDialog(App& app, SceneObject& controllerHost) {
  SceneObject& root = place(app.scenes().CreateRoot("CookiesDialog"), {0, 0}, {640, 560});
  picture(root, "panel", kPanelColor).cornerRadius = 32;
  label(root, "Message",
        "This game keeps its settings on your device and may show ads chosen for you. Do you agree?", {0, 150},
        32, {580, 200});
  root.SetActive(false);
  // The consent controller sits on an object that is always active, so that it starts with the scene; the
  // dialog's buttons answer and close the dialog.
  auto& gdpr = controllerHost.AddComponent<GDPR_Controller>();
  gdpr.CookiesDialog = &root;
  gdpr.policyUrl = GameSettings::current().privacyPolicyUrl;
  // The controller lives on controllerHost, not on the dialog, so the handlers hold a Ref and test
  // it before use. The dialog itself can be a plain pointer, because the buttons are its own
  // children.
  Ref<GDPR_Controller> consent(&gdpr);
  SceneObject* self = &root;
  // One handler serves both answers, copied into each button. The dialog closes even when the
  // controller is gone, so the player is not left behind it.
  auto answer = [consent, self](bool accepted) {
    if (consent) accepted ? consent->GDPRAccepted() : consent->GDPRDeclined();
    self->SetActive(false);
  };
  button(root, "OkButton", "Accept", {-150, -60}, [answer] { answer(true); }, {260, 96}, "button_green");
  button(root, "DeclineButton", "Decline", {150, -60}, [answer] { answer(false); }, {260, 96}, "button_grey");
  // Reading the policy is not an answer: this handler leaves the dialog open, and only Accept or
  // Decline closes it.
  button(root, "PolicyButton", "Privacy policy", {0, -190}, [consent] {
    if (consent) consent->openPolicy();
  }, {400, 80}, "button_blue", 30);
  return root;
}

}  // namespace td
