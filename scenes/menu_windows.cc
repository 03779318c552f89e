// The main menu's buttons beyond the tables, the small dialogs (rename, rate, not available), and the
// placing of every menu window (menu_windows.h).
#include "scenes/menu_windows.h"

#include "menu/dialog_gui_controller.h"
#include "menu/init_menu_script.h"
#include "menu/menu_effect.h"
#include "menu/quit_on_escape_or_back.h"
#include "menu/update_coins_frame_value.h"
#include "menu/window_transition_controller.h"
#include "platform/engine/animator.h"
#include "platform/engine/app.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "scenes/fortune_wheel_window.h"
#include "scenes/profile_window.h"
#include "scenes/settings_window.h"
#include "scenes/shop_window.h"
#include "scenes/ui_builders.h"

namespace td {

using namespace ui;

namespace {

// The confirm button only calls changeUserName; nothing here hides the window after it. The
// controller therefore gets the input field and the hint, both stored below. The close button
// hides the window and leaves the typed text as it is.
SceneObject& buildChangeNameDialog(App& app, InitMenuScript& script) {
  SceneObject* panel = nullptr;
  SceneObject& root = window(app, "ChangeNameDialog", {620, 520}, &panel);
  label(*panel, "Title", "Your name", {0, 180}, 40).bold = true;
  SceneObject& field = child(*panel, "NameField", {0, 70}, {460, 90});
  picture(field, "input_field").cornerRadius = 12;
  InputField& input = field.AddComponent<InputField>();
  input.placeholder = "New name";
  Text& tooShort = label(*panel, "TooShortText", "The name is too short", {0, -20}, 28);
  tooShort.color = kHintColor;
  tooShort.gameObject().SetActive(false);
  InitMenuScript* s = &script;
  button(*panel, "ConfirmButton", "Change", {0, -130}, [s] { s->changeUserName(); }, {300, 96}, "button_green");
  SceneObject* self = &root;
  closeButton(*panel, {250, 200}, [self] { self->SetActive(false); });
  script.inputNewName = &input;
  script.tooShortText = &tooShort.gameObject();
  return root;
}

// Both buttons hide the window, so it has no separate close button. The caller stores the returned
// root in the controller.
SceneObject& buildRateWindow(App& app, InitMenuScript& script) {
  SceneObject* panel = nullptr;
  SceneObject& root = window(app, "RateWindow", {620, 440}, &panel);
  label(*panel, "Message", "Do you enjoy Tumbledash? Rate it in the store!", {0, 110}, 34, {560, 140});
  SceneObject* self = &root;
  InitMenuScript* s = &script;
  button(*panel, "RateButton", "Rate", {-140, -100}, [s, self] {
    s->QuitApp();
    self->SetActive(false);
  }, {240, 96}, "button_green");
  button(*panel, "LaterButton", "Later", {140, -100}, [self] { self->SetActive(false); }, {240, 96}, "button_grey");
  return root;
}

// A small button of the main menu's side columns and bottom row.
Button& sideButton(SceneObject& canvas, const std::string& name, const std::string& caption, Vec2 position,
                   std::function<void()> onClick, const std::string& art) {
  // At 116 wide, the columns at x = -302 and 302 end exactly at the canvas edge: 302 + 58 = 360,
  // half of 720. A wider button needs its column moved inwards.
  return button(canvas, name, caption, position, std::move(onClick), {116, 96}, art, 22);
}

// A decoration that sways on its own beat.
void decoration(SceneObject& canvas, const std::string& name, Vec2 position) {
  SceneObject& star = child(canvas, name, position, {56, 56});
  // Not a tap target, so the star cannot take a tap meant for something beneath it.
  picture(star, "star", Color::rgb(0xffc04a)).raycastTarget = false;
  // The state is registered under the name that MenuEffect declares, and before that component is
  // added, so it is there from the component's first moment.
  star.AddComponent<Animator>().addState(MenuEffect::kState, 2.0f);
  star.AddComponent<MenuEffect>();
}

// The windows come in as references but the handlers keep their addresses, so they must be built
// before this call and live as long as the buttons. Labels and objects that change later are
// stored in the controller.
void buildMenuButtons(SceneObject& canvas, InitMenuScript& script, SceneObject& settings, SceneObject& wheel,
                      SceneObject& shop, SceneObject& changeName) {
  InitMenuScript* s = &script;
  // Returns a handler with its own copy of the window pointer; capturing the parameter by
  // reference would leave it dangling once the lambda returns.
  auto opener = [](SceneObject* window) { return [window] { open(*window); }; };
  sideButton(canvas, "SettingsButton", "Settings", {-302, 100}, opener(&settings), "button_grey");
  sideButton(canvas, "WheelButton", "Wheel", {-302, -40}, opener(&wheel), "button_yellow");
  sideButton(canvas, "ShopButton", "Shop", {-302, -180}, [s, shop = &shop] {
    s->showAdStore();
    open(*shop);
  }, "button_purple");
  // The numbers are those of the table list's first button: two seats at the lowest stake, 500.
  sideButton(canvas, "QuickGameButton", "Quick Game", {-302, -320}, [s] { s->startQuickGameTableNumber(2, 500); },
             "button_green");
  sideButton(canvas, "FriendsButton", "Friends", {302, 100}, [s] { s->showFriends(); }, "button_blue");
  sideButton(canvas, "LeaderboardsButton", "Leaders", {302, -40}, [s] { s->showLeaderboards(); }, "button_blue");
  Button& video = sideButton(canvas, "VideoRewardButton", "Video", {302, -180}, [s] { s->ShowRewardedAd(); },
                             "button_yellow");
  // The label sits low in the button: centred at -30 and 30 high, it ends at -45, just inside the
  // button's edge at -48. It starts empty, as do the two social reward labels, which use the same
  // place.
  script.videoRewardTextMenu = &label(video.gameObject(), "VideoRewardText", "", {0, -30}, 20, {110, 30});
  Button& link = sideButton(canvas, "SocialLinkButton", "Link", {302, -320}, [s] { s->LinkToSocial(); }, "button_blue");
  script.SocialLinkReward = &label(link.gameObject(), "SocialLinkReward", "", {0, -30}, 20, {110, 30});
  script.SocialLinkButton = &link.gameObject();
  Button& invite = sideButton(canvas, "SocialInviteButton", "Invite", {302, -460}, [s] { s->InviteSocialFriends(); },
                              "button_blue");
  script.SocialInviteReward = &label(invite.gameObject(), "SocialInviteReward", "", {0, -30}, 20, {110, 30});
  invite.gameObject().SetActive(false);  // shown after a social sign-in
  script.SocialInviteFriendsButton = &invite.gameObject();
  // The player's name opens the rename dialog.
  if (SceneObject* name = canvas.Find("PlayerName"))
    name->AddComponent<Button>().onClick.AddListener([s] { s->showChangeDialog(); });
  script.changeDialog = &changeName;
  decoration(canvas, "Decoration0", {-300, 330});
  decoration(canvas, "Decoration1", {300, 330});
}

}  // namespace

// The windows are made before the buttons because buildMenuButtons captures them. Builders that
// take the controller can store their inner widgets in it themselves, while rateWindow is set here
// from the returned root.
void buildMenuWindows(App& app, InitMenuScript& script, SceneObject& menuCanvas) {
  SceneObject& settings = buildSettingsWindow(app, script);
  SceneObject& wheel = buildFortuneWheelWindow(app);
  SceneObject& shop = buildShopWindow(app, script);
  SceneObject& changeName = buildChangeNameDialog(app, script);
  script.rateWindow = &buildRateWindow(app, script);
  buildProfileWindow(app, menuCanvas);
  buildMenuButtons(menuCanvas, script, settings, wheel, shop, changeName);
  // The path has to match the names given in buildMainMenu; if it finds nothing, the label gets no
  // follower and no error is raised.
  if (SceneObject* coins = menuCanvas.Find("CoinsTab/CoinsText")) coins->AddComponent<UpdateCoinsFrameValue>();
  // The back key ends the app on the menu.
  script.gameObject().AddComponent<QuitOnEscapeOrBack>();
  // The dialog host, made once and kept; the one made by a later menu goes again at once.
  SceneObject& host = app.scenes().CreateRoot("DialogGUI");
  // Made as a child of the host so that it is kept or removed together with it.
  SceneObject& other = host.AddChild("Other");
  host.AddComponent<DialogGUIController>().Other = &other;
}

}  // namespace td
