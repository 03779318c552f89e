/*
 * Builds the whole menu scene from code. The InitMenuScript controller is made first so that the
 * buttons' handlers can hold its address; then one helper per screen creates the objects, wires
 * them to that screen's own component and returns what the controller needs. The order of the
 * helpers is also the drawing order and follows their dependencies: the code dialog, for one,
 * takes the finished configuration screen. Last, the collected pointers are copied into the
 * controller's fields, before its Start can read them.
 */
#include "scenes/menu_scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "board/rule_variant.h"
#include "core/game_manager.h"
#include "menu/init_menu_script.h"
#include "menu/window_transition_controller.h"
#include "online/control_avatars.h"
#include "online/enter_private_code_dialog_controller.h"
#include "online/game_configuration_controller.h"
#include "online/selected_table_button_clicked.h"
#include "online/set_my_data.h"
#include "platform/engine/animator.h"
#include "platform/engine/app.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/spinner.h"
#include "platform/engine/widgets.h"
#include "scenes/menu_windows.h"
#include "scenes/social_windows.h"
#include "scenes/ui_builders.h"

namespace td {

using namespace ui;

namespace {


const Vec2 kMenuButton{480, 104};

// The mode toggles: a row named "ModeToggles" in `parent`, holding one toggle per rule variant in table order
// (board/rule_variant.h), named and captioned by its row, left to right, centred, `spacing` apart. More
// variants than fit the row's width squeeze closer, their captions narrowing with them.
std::vector<Toggle*> modeToggles(SceneObject& parent, Vec2 position, float width, float spacing) {
  SceneObject& row = child(parent, "ModeToggles", position, {width, 90});
  // With three variants, a width of 640 and a spacing of 200, each share is 640 / 3 = 213, so the
  // step stays 200. With four the share is 160, which becomes both the step and the caption width.
  const float step = std::min(spacing, width / board::kRuleVariantCount);
  const float captionWidth = std::min(190.0f, step);
  std::vector<Toggle*> toggles;
  for (int i = 0; i < board::kRuleVariantCount; ++i) {
    const board::RuleVariantRow& variant = board::kRuleVariants[i];
    // Subtracting half of the last index centres the row on zero: three toggles at step 200 land
    // at -200, 0 and 200. The divisor is 2.0f because an integer division would shift a row of
    // even length by half a step.
    const float x = step * (i - (board::kRuleVariantCount - 1) / 2.0f);
    toggles.push_back(
        &toggle(row, std::string(variant.toggleName), std::string(variant.name), {x, 0}, captionWidth));
  }
  return toggles;
}

// ------------------------------------------------------------------ main menu

struct MainMenu {
  SceneObject* canvas = nullptr;
  SceneObject* title = nullptr;
  Text* playerName = nullptr;
  Text* coins = nullptr;
  Image* avatar = nullptr;
  SceneObject* fourPlayerButton = nullptr;
};

MainMenu buildMainMenu(App& app, InitMenuScript& menu) {
  MainMenu m;
  SceneObject& canvas = place(app.scenes().CreateRoot("MenuCanvas"), {0, 0}, kCanvasSize);
  picture(canvas, "menu_background");
  m.canvas = &canvas;
  m.avatar = &picture(child(canvas, "PlayerAvatar", {-270, 560}, {120, 120}), "avatar_0");
  m.playerName = &label(canvas, "PlayerName", "", {-40, 560}, 34, {300, 60});
  m.playerName->alignment = TextAlign::Left;
  SceneObject& coinsTab = child(canvas, "CoinsTab", {240, 560}, {200, 70});
  picture(coinsTab, "coins_tab").cornerRadius = 35;
  picture(child(coinsTab, "CoinIcon", {-70, 0}, {50, 50}), "coin");
  m.coins = &label(coinsTab, "CoinsText", "0", {20, 0}, 30, {140, 60});

  InitMenuScript* script = &menu;
  // Turns an action on the controller into the no-argument callback that button() takes. Pointer
  // and action are captured by value, so the callback outlives this function's locals and needs
  // only the controller to live.
  auto on = [script](auto action) { return [script, action] { action(*script); }; };
  // Three entries open the same screen and differ in the number passed: 0 for two players, 1 for
  // four, 2 for a private room.
  button(canvas, "TwoPlayersButton", "Two Players", {0, 100}, on([](InitMenuScript& s) { s.ShowGameConfiguration(0); }),
         kMenuButton, "button_green");
  m.fourPlayerButton = &button(canvas, "FourPlayersButton", "Four Players", {0, -40},
                               on([](InitMenuScript& s) { s.ShowGameConfiguration(1); }), kMenuButton, "button_blue")
                            .gameObject();
  button(canvas, "PrivateRoomButton", "Private Room", {0, -180}, on([](InitMenuScript& s) { s.ShowGameConfiguration(2); }),
         kMenuButton, "button_purple");
  button(canvas, "PlayOfflineButton", "Play Offline", {0, -320}, on([](InitMenuScript& s) { s.playOffline(); }),
         kMenuButton, "button_yellow");
  button(canvas, "JoinByCodeButton", "Join by Code", {0, -460}, on([](InitMenuScript& s) { s.showEnterCodeDialog(); }),
         kMenuButton, "button_grey");

  // The title is a root beside the canvas, not a child of it, so the controller needs a pointer to
  // each to show or hide both.
  SceneObject& title = place(app.scenes().CreateRoot("GameTitle"), {0, 330}, {600, 200});
  picture(title, "title");
  label(title, "Text", "Tumbledash", {0, 0}, 72, {600, 200}).bold = true;
  m.title = &title;
  return m;
}

// ------------------------------------------------------------------ table list

SceneObject& buildTableList(App& app, InitMenuScript& menu) {
  SceneObject& canvas = place(app.scenes().CreateRoot("TablesCanvas"), {0, 0}, kCanvasSize);
  canvas.SetActive(false);
  picture(canvas, "menu_background");
  canvas.AddComponent<WindowTransitionController>();
  label(canvas, "Title", "Choose a table", {0, 540}, 48).bold = true;
  InitMenuScript* script = &menu;

  const std::vector<Toggle*> toggles = modeToggles(canvas, {0, 420}, 640, 210);
  for (int i = 0; i < static_cast<int>(toggles.size()); ++i) {
    Toggle& t = *toggles[i];
    // The first variant starts chosen. The state is set without notifying and before the listener
    // is attached, so building the screen does not call tableModeChanged on a controller whose
    // fields are still unset.
    t.SetIsOnWithoutNotify(i == 0);
    // The index is captured by value, so each listener reports its own place in the rule variant
    // table. The list filled next keeps the same order, so index i means the same variant in both.
    t.onValueChanged.AddListener([script, i](bool on) { script->tableModeChanged(i, on); });
    menu.tableModeToggles.emplace_back(&t);
  }
  label(canvas, "TwoSeatsLabel", "2 Players", {-170, 320}, 34, {300, 60});
  label(canvas, "FourSeatsLabel", "4 Players", {170, 320}, 34, {300, 60});
  int row = 0;
  // Rows go down by 150 from 220, so the four stakes sit at 220, 70, -80 and -230. A fifth would
  // sit at -380 and still clear the Back button, whose top edge is at -472; a sixth at -530 would
  // run into it.
  for (int stake : kTableListStakes) {
    for (int seats : {2, 4}) {
      const float x = seats == 2 ? -170.0f : 170.0f;
      Button& b = button(canvas, fmt::format("Table{}_{}", seats, stake), fmt::format("Stake {}", stake),
                         {x, 220.0f - 150.0f * row}, nullptr, {300, 120}, seats == 2 ? "button_green" : "button_blue");
      auto& table = b.gameObject().AddComponent<SelectedTableButtonClicked>();
      // Holds the number of seats, 2 or 4, not the table's position in the list.
      table.tableNumber = seats;
      table.fee = stake;
    }
    ++row;
  }
  button(canvas, "BackButton", "Back", {0, -520}, [script] { script->backToMenuFromTableSelect(); }, {300, 96}, "button_grey");
  return canvas;
}

// ------------------------------------------------------------------ configuration screen

SceneObject& buildConfiguration(App& app) {
  // window() hands back the inner panel through this pointer, so it may be dereferenced only after
  // that call. Widgets go on the panel, components on the root.
  SceneObject* panel = nullptr;
  SceneObject& root = window(app, "GameConfiguration", {640, 960}, &panel);
  root.AddComponent<WindowTransitionController>();
  auto& config = root.AddComponent<GameConfigurationController>();
  config.TitleText = &label(*panel, "TitleText", "Two Players", {0, 400}, 48);
  config.TitleText->bold = true;
  const std::vector<Toggle*> toggles = modeToggles(*panel, {0, 250}, 640, 200);
  // Toggles and modes are parallel lists: the toggle at index i selects modes[i]. This holds
  // because modeToggles makes one toggle per table row, in table order.
  for (size_t i = 0; i < toggles.size(); ++i) {
    config.Toggles.emplace_back(toggles[i]);
    config.modes.push_back(board::kRuleVariants[i].mode);
  }
  label(*panel, "StakeLabel", "Stake", {0, 130}, 32);
  config.MinusButton = &button(*panel, "MinusButton", "-", {-200, 40}, [c = &config] { c->DecreaseBid(); }, {110, 110}, "button_blue");
  config.bidText = &label(*panel, "BidText", "500", {0, 40}, 48, {240, 110});
  config.PlusButton = &button(*panel, "PlusButton", "+", {200, 40}, [c = &config] { c->IncreaseBid(); }, {110, 110}, "button_blue");
  config.coinsHint = &label(*panel, "CoinsHint", "", {0, -40}, 26, {560, 40});
  config.modeHelp = &label(*panel, "ModeHelp", "", {0, -395}, 26, {580, 130});
  // The game type is read at the click, not while building, because one screen serves several
  // types. The private room has to be marked as created before startGame runs.
  button(*panel, "PlayButton", "Play", {0, -130}, [c = &config] {
    // For a private room the play button creates the room; joining goes through the code dialog.
    if (GameManager::Instance().type == MyGameType::Private) c->setCreatedProvateRoom();
    c->startGame();
  }, kMenuButton, "button_green");
  // Made without a callback because this builder is not given the menu controller; buildMenuScene
  // finds the Button through this pointer and attaches the listener.
  config.privateRoomJoin = &button(*panel, "PrivateRoomJoin", "Join by Code", {0, -270}, nullptr, kMenuButton, "button_purple").gameObject();
  // Closing goes through the transition component instead of SetActive. The component is looked up
  // on the root at the click, and if there is none the button does nothing.
  SceneObject* self = &root;
  closeButton(*panel, {260, 420}, [self] {
    if (auto* w = self->GetComponent<WindowTransitionController>()) w->HideScreen();
  });
  return root;
}

// ------------------------------------------------------------------ join-by-code dialog

SceneObject& buildCodeDialog(App& app, SceneObject& configuration) {
  // The controller added further down receives the field, the hint, the join button and the
  // configuration screen. The join button has no callback here; only the close button and the
  // inner box's OK are wired in this function.
  SceneObject* panel = nullptr;
  SceneObject& root = window(app, "EnterPrivateCodeDialog", {620, 560}, &panel);
  label(*panel, "Title", "Enter the room code", {-20, 200}, 36, {480, 60}).bold = true;
  SceneObject& fieldObject = child(*panel, "CodeField", {0, 80}, {440, 96});
  picture(fieldObject, "input_field").cornerRadius = 12;
  InputField& field = fieldObject.AddComponent<InputField>();
  field.placeholder = "8 digits";
  Text& hint = label(*panel, "ConfirmationText", "The code has 8 digits", {0, -10}, 28);
  hint.color = kHintColor;
  hint.gameObject().SetActive(false);
  Button& join = button(*panel, "JoinButton", "Join", {0, -120}, nullptr, {300, 100}, "button_green");

  auto& controller = root.AddComponent<EnterPrivateCodeDialogController>();
  controller.inputField = &field;
  controller.confirmationText = &hint.gameObject();
  controller.joinButton = &join;
  controller.GameConfiguration = &configuration;
  closeButton(*panel, {250, 220}, [c = &controller] { c->closeDialog(); });

  // The failure box is a child of the root beside the panel and is made after it. OK hides just
  // the box, so the player is back at the code field and can try again.
  SceneObject& failed = child(root, "NoRoomDialog", {0, 0}, {560, 340});
  picture(failed, "panel", kPanelColor).cornerRadius = 32;
  label(failed, "Message", "No room has this code", {0, 60}, 34);
  SceneObject* failedPtr = &failed;
  button(failed, "OkButton", "OK", {0, -90}, [failedPtr] { failedPtr->SetActive(false); }, {260, 90}, "button_green");
  failed.SetActive(false);
  controller.failedDialog = &failed;
  return root;
}

// ------------------------------------------------------------------ matchmaking screen

// Places of the three opponent slots: slot 0 opposite the player, 1 and 2 at the sides.
const Vec2 kOpponentPlaces[ControlAvatars::kSlots] = {{0, 280}, {-230, 80}, {230, 80}};

// Root and canvas are kept apart because only the canvas starts switched off: the root carries the
// components and stays active while the screen is hidden.
struct MatchScreen {
  SceneObject* root = nullptr;
  SceneObject* canvas = nullptr;
  SceneObject* backButton = nullptr;
};

MatchScreen buildMatchScreen(App& app) {
  MatchScreen out;
  SceneObject& root = place(app.scenes().CreateRoot("MatchPlayers"), {0, 0}, kCanvasSize);
  out.root = &root;
  auto& screen = root.AddComponent<ControlAvatars>();
  auto& data = root.AddComponent<SetMyData>();
  data.controlAvatars = &root;

  SceneObject& canvas = child(root, "MatchPlayersCanvas", {0, 0}, kCanvasSize);
  out.canvas = &canvas;
  picture(canvas, "menu_background");
  screen.matchPlayersCanvas = &canvas;
  label(canvas, "Title", "Finding players", {0, 520}, 46).bold = true;

  data.avatar = &picture(child(canvas, "MyAvatar", {0, -300}, {170, 170}), "avatar_0");
  data.playerName = &label(canvas, "MyName", "", {0, -405}, 32);

  for (int i = 0; i < ControlAvatars::kSlots; ++i) {
    SceneObject& place_ = child(canvas, fmt::format("Opponent{}", i), kOpponentPlaces[i], {180, 220});
    SceneObject& progress = child(place_, "ProgressBar", {0, 20}, {160, 160});
    // A turning mark: the screen is alive while it waits.
    picture(progress, "spinner");
    progress.AddComponent<Spinner>();
    screen.OppoProgressBar[i] = &progress;
    // The avatar shares the spot of the waiting mark, {0, 20}. A slot starts with the mark on and
    // the avatar off; code that shows one has to hide the other, or they overlap.
    SceneObject& avatar = child(place_, "Avatar", {0, 20}, {170, 170});
    picture(avatar, "avatar_frame");
    screen.OppoAvatarImage[i] = &picture(child(avatar, "AvatarImage", {0, 0}, {150, 150}), "avatar_0");
    avatar.SetActive(false);
    screen.OppoAvatar[i] = &avatar;
    // Opens the friends list, whose rows invite into this room.
    SceneObject& invite =
        button(place_, "InviteButton", "Invite", {0, -95}, [s = &screen] { s->InvitePressed(); }, {160, 56}, "button_yellow")
            .gameObject();
    invite.SetActive(false);
    screen.InviteToJoinButtons[i] = &invite;
  }

  SceneObject& roomId = child(canvas, "RoomID", {0, -130}, {600, 120});
  picture(roomId, "panel", kPanelColor).cornerRadius = 20;
  label(roomId, "RoomIDLabel", "Room code", {-150, 20}, 26, {260, 40});
  screen.RoomIDText = &label(roomId, "RoomIDText", ControlAvatars::kFetchingText, {-150, -25}, 40, {280, 60});
  button(roomId, "ShareButton", "Share", {190, 0}, [s = &screen] { s->ShareCode(); }, {180, 84}, "button_blue");
  roomId.SetActive(false);
  screen.RoomIDObject = &roomId;

  screen.startButtonPrivate = &button(canvas, "StartButtonPrivate", "Start", {0, -490}, [s = &screen] { s->StartGamePrivate(); },
                                     kMenuButton, "button_green");
  screen.startButtonPrivate->interactable = false;
  // Relies on button() putting its caption in a child named "Text" that has a Text component.
  // Neither lookup is checked, so this name must stay in step with the builder.
  screen.startCaption = screen.startButtonPrivate->gameObject().Find("Text")->GetComponent<Text>();
  screen.notice = &label(canvas, "Notice", "", {0, 445}, 28, {620, 70});
  screen.notice->color = kHintColor;
  screen.notice->gameObject().SetActive(false);
  SceneObject& cancel =
      button(canvas, "CancelButton", "Cancel", {0, -590}, [s = &screen] { s->CancelWaitingForPlayer(); }, {300, 90}, "button_red").gameObject();
  cancel.SetActive(false);
  screen.CancelButton = &cancel;
  // One button with three holders: ControlAvatars, SetMyData and, through the returned struct,
  // InitMenuScript. A state seen by one may have been set by another.
  SceneObject& back = button(canvas, "BackButton", "<", {-290, 560}, [s = &screen] { s->cancelMatching(); }, {90, 90}, "button_grey").gameObject();
  screen.cancelGameButton = &back;
  // Overlaps the back button: this label spans x from -340 to -120, the button from -335 to -245.
  // It starts hidden so that only the button shows.
  SceneObject& leaving = label(canvas, "LeavingText", "Leaving...", {-230, 560}, 28, {220, 60}).gameObject();
  leaving.SetActive(false);
  screen.cancellingNotice = &leaving;
  data.backButton = &back;
  out.backButton = &back;

  auto hidden = [&](const char* name, const std::string& text, Vec2 pos) {
    SceneObject& o = child(canvas, name, pos, {600, 80});
    o.AddComponent<Text>(text, 30);
    o.SetActive(false);
    return &o;
  };
  screen.longTimeMessage = hidden("LongTimeMessage", "It takes longer than usual...", {0, 420});
  screen.messageBubble = hidden("MessageBubble", "Waiting for your opponent", {0, 400});
  screen.messageBubble->AddComponent<Animator>().addState("HideBubble", 0.3f);
  screen.cantPlayNowOppo = hidden("CantPlayNowOppo", "Your opponent can't play now", {0, 0});
  screen.leftcoins = hidden("LeftCoins", "", {-250, -150});
  screen.rightCoins = hidden("RightCoins", "", {250, -150});
  // The helper makes labels 600 wide, which around x = -250 would reach from -550 to 50. At 200
  // wide they span -350 to -150 and 150 to 350, within the canvas's half width of 360.
  screen.leftcoins->rect().size = screen.rightCoins->rect().size = {200, 80};  // on the canvas

  SceneObject& failed = child(canvas, "FailedToJoinRoomWindow", {0, 0}, {600, 360});
  picture(failed, "panel", kPanelColor).cornerRadius = 32;
  label(failed, "Message", "Could not join the room", {0, 70}, 36);
  button(failed, "OkButton", "OK", {0, -90}, [s = &screen] { s->closeJoinFailed(); }, {260, 90}, "button_green");
  failed.SetActive(false);
  screen.FailedToJoinRoomWindow = &failed;

  // The sounds hang on the root rather than the canvas, so they stay outside the part that is
  // switched off.
  screen.playerJoin = &child(root, "PlayerJoinSound", {0, 0}, {0, 0}).AddComponent<AudioSource>("player_join");
  screen.playerLeft = &child(root, "PlayerLeftSound", {0, 0}, {0, 0}).AddComponent<AudioSource>("player_left");
  canvas.SetActive(false);
  return out;
}

}  // namespace

// Later builders use what earlier ones made: the menu windows, for example, look up children of
// the main canvas by name, so renaming one there also means changing the lookups.
void buildMenuScene(App& app) {
  // The controller first (it draws nothing), so that every button below can be wired to it; its Start runs
  // in the next frame, when every field is set.
  InitMenuScript& script = app.scenes().CreateRoot("InitMenu").AddComponent<InitMenuScript>();

  MainMenu main = buildMainMenu(app, script);
  SceneObject& tables = buildTableList(app, script);
  SceneObject& configuration = buildConfiguration(app);
  SceneObject& codeDialog = buildCodeDialog(app, configuration);
  // The configuration screen's join button opens the code dialog.
  if (auto* config = configuration.GetComponent<GameConfigurationController>())
    if (config->privateRoomJoin)
      if (auto* b = config->privateRoomJoin->GetComponent<Button>())
        b->onClick.AddListener([s = &script] { s->showEnterCodeDialog(); });
  MatchScreen match = buildMatchScreen(app);
  // Settings, fortune wheel, shop, rename, rate prompt and the menu's other buttons; the dialogs below are
  // made after them, so that they show on top of those windows.
  buildMenuWindows(app, script, *main.canvas);
  buildSocialWindows(app);
  SceneObject& notEnough = messageDialog(app, "NotEnoughCoinsDialog", "You don't have enough coins");
  SceneObject& notAvailable = messageDialog(app, "NotAvailableDialog", "Not available yet");
  // The consent controller goes on the InitMenu object because the dialog itself starts hidden,
  // and its controller needs an active host.
  SceneObject& cookies = buildConsentDialog(app, script.gameObject());

  // These fields add to those that buildMenuWindows has already set, such as rateWindow and
  // changeDialog. A pointer for a new window has to be stored in one of the two places before this
  // function returns.
  script.menuCanvas = main.canvas;
  script.gameTitle = main.title;
  script.playerName = main.playerName;
  script.coinsText = main.coins;
  script.playerAvatar = main.avatar;
  script.FourPlayerMenuButton = main.fourPlayerButton;
  script.tablesCanvas = &tables;
  script.GameConfigurationScreen = &configuration;
  script.enterCodeDialog = &codeDialog;
  script.matchPlayer = match.root;
  script.MatchPlayersCanvas = match.canvas;
  script.backButtonMatchPlayers = match.backButton;
  script.dialog = &notEnough;
  script.CookiesDialog = &cookies;
  script.notAvailableDialog = &notAvailable;
}

void registerMenuScene() { SceneManager::registerBuilder(kMenuSceneName, buildMenuScene); }

}  // namespace td
