/*
 * Builds the start screen and connects it to the objects that outlive it. The screen's own
 * canvases, dialogs and buttons are new on each build, while the picture tables, connection
 * dialogs, session manager and sign-in front are looked up by name and made only if absent. The
 * two managers are therefore pointed at the new widgets every time, and the new buttons get
 * listeners that call them. The start script comes last, when everything it can show or hide
 * exists.
 */
#include "scenes/login_splash.h"

#include "menu/sign_in_front.h"
#include "menu/quit_on_escape_or_back.h"
#include "menu/start_script_controller.h"

#include <string>

#include "core/static_game_variables_controller.h"
#include "online/connection_lost_controller.h"
#include "online/session_manager.h"
#include "online/reconnect_window_controller.h"
#include "platform/engine/app.h"
#include "platform/engine/picture.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/spinner.h"
#include "platform/engine/widgets.h"
#include "platform/render/art_names.h"
#include "scenes/ads_host.h"
#include "scenes/ui_builders.h"

namespace td {

namespace {

const Color kSplashPanelColor = Color::rgb(0x1d2a4a, 0.96f);
const Color kErrorColor = Color::rgb(0xff5a5a);

using ui::label;
using ui::place;

// A sign-in form's button: the menu's button (art, caption, click sound) in the form's default size.
Button& formButton(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 position,
                   const std::string& art = "button", Vec2 size = {520, 96}) {
  // The empty braces stand for the click handler. Listeners are added later with onClick, because
  // the session manager and the sign-in front are only looked up after the forms are built.
  return ui::button(parent, name, caption, position, {}, size, art);
}

InputField& field(SceneObject& parent, const std::string& name, const std::string& placeholder, Vec2 position,
                  ContentType type) {
  SceneObject& object = place(parent.AddChild(name), position, {560, 84});
  object.AddComponent<Image>(namedPicture("input_field")).cornerRadius = 12;
  InputField& f = object.AddComponent<InputField>();
  f.placeholder = placeholder;
  f.contentType = type;
  return f;
}

// A hidden error or information line under a form.
Text& notice(SceneObject& parent, const std::string& name, const std::string& text, Vec2 position) {
  // The caller gets the Text and not its object, so the same reference serves to change the words,
  // the colour and, through gameObject(), the visibility.
  Text& t = label(parent, name, text, position, 28);
  t.color = kErrorColor;
  t.gameObject().SetActive(false);
  return t;
}

// A modal dialog: the whole screen dimmed behind it (which also keeps taps from what lies below), its panel
// first, then its title; the caller adds the fields and buttons.
SceneObject& dialog(SceneManager& scenes, const std::string& name, const std::string& title, float height) {
  SceneObject& root = place(scenes.CreateRoot(name), {0, 0}, kCanvasSize);
  root.AddComponent<Image>(Picture{}, Color{0, 0, 0, 0.6f});
  Image& panel =
      place(root.AddChild("Panel"), {0, 0}, {640, height}).AddComponent<Image>(namedPicture("panel"), kSplashPanelColor);
  panel.cornerRadius = 32;
  // The title sits 70 below the panel's top edge: a height of 760 puts the edge at 380 and the
  // title at 310. The callers place their close buttons by the same edge, 50 in from the top and
  // the right, so a changed height needs a new close button position too (760 gives 330, 820 gives
  // 360, 560 gives 230).
  label(root, "Title", title, {0, height / 2 - 70}, 44).bold = true;
  return root;
}

// The starting coins of a sign-in way, at the right end of its button (the text is the start script's).
Text& startingCoins(SceneObject& button) {
  // Positions are relative to the button's centre. A button of the default width 520 ends at x
  // 260, and this group, 110 wide around 200, spans 145 to 255. A narrower button would leave the
  // coins hanging over its edge.
  SceneObject& coins = place(button.AddChild("Coins"), {200, 0}, {110, 60});
  place(coins.AddChild("CoinIcon"), {-40, 0}, {36, 36}).AddComponent<Image>(namedPicture("coin"));
  Text& text = label(coins, "CoinsText", "", {16, 0}, 24, {80, 40});
  text.color = Color::rgb(0xffe08a);
  text.bold = true;
  return text;
}

// The surviving object `name`, if it exists and is not on its way out.
SceneObject* surviving(App& app, const char* name) { return app.scenes().FindIncludingInactive(name); }

// The early return matters beyond saving work: the loops append, so running them on a surviving
// container would double each table and shift nothing into place for the second half.
void buildPictureTables(App& app) {
  if (surviving(app, StaticGameVariablesController::kObjectName)) return;
  auto& statics = app.scenes().CreateRoot(StaticGameVariablesController::kObjectName)
                      .AddComponent<StaticGameVariablesController>();
  // Every avatar the art draws, and no more: a name without its picture would show nothing.
  for (int i = 0; i < art::kAvatarCount; ++i) statics.avatars.push_back(namedPicture(art::avatarName(i)));
  // Emoji are numbered straight through all packs, so pack p starts at p * emojiPerPack. With 10
  // per pack, for example, the third pack (p = 2) would start at emoji_20.
  for (int i = 0; i < statics.emojiPerPack * statics.packsCount; ++i)
    statics.emoji.push_back(namedPicture("emoji_" + std::to_string(i)));
}

// The controller sits on the root, and only the Canvas child is switched off. The root stays
// active, so the controller's object is not disabled along with the picture it shows.
void buildConnectionLostDialog(App& app) {
  if (surviving(app, ConnectionLostController::kObjectName)) return;
  SceneObject& root = place(app.scenes().CreateRoot(ConnectionLostController::kObjectName), {0, 0},
                            kCanvasSize);
  auto& controller = root.AddComponent<ConnectionLostController>();
  SceneObject& canvas = place(root.AddChild("Canvas"), {0, 0}, kCanvasSize);
  canvas.AddComponent<Image>(namedPicture("panel"), Color::rgb(0x000000, 0.7f));
  SceneObject& box = place(canvas.AddChild("Box"), {0, 0}, {620, 460});
  box.AddComponent<Image>(namedPicture("panel"), kSplashPanelColor).cornerRadius = 32;
  label(box, "Title", "Connection lost", {0, 160}, 44).bold = true;
  label(box, "Message", "Check your internet connection and start the game again.", {0, 40}, 30, {560, 140});
  // The button keeps a Ref and tests it at the click, so a press after the controller is gone does
  // nothing.
  Ref<ConnectionLostController> self(&controller);
  formButton(box, "CloseAppButton", "Close", {0, -150}).onClick.AddListener([self] {
    if (self) self->closeApp();
  });
  canvas.SetActive(false);
  controller.canvas = &canvas;
}

// Same split as the connection dialog: the controller on the active root, the visible part in a
// child that starts hidden and is handed over as window.
void buildReconnectingWindow(App& app) {
  if (surviving(app, ReconnectWindowController::kObjectName)) return;
  SceneObject& root = place(app.scenes().CreateRoot(ReconnectWindowController::kObjectName), {0, 0},
                            kCanvasSize);
  auto& controller = root.AddComponent<ReconnectWindowController>();
  SceneObject& window = place(root.AddChild("Window"), {0, 0}, {560, 220});
  window.AddComponent<Image>(namedPicture("panel"), kSplashPanelColor).cornerRadius = 32;
  label(window, "Message", "Reconnecting...", {0, 0}, 36);
  window.SetActive(false);
  controller.window = &window;
}

}  // namespace

// May run again in the same App after a session ends. Anything added here must be either part of
// the screen, and so made anew, or looked up by name first as the lasting objects are.
void buildLoginSplash(App& app) {
  SceneManager& scenes = app.scenes();
  buildPictureTables(app);

  place(scenes.CreateRoot("Background"), {0, 0}, kCanvasSize)
      .AddComponent<Image>(namedPicture("login_background"));
  SceneObject& title = place(scenes.CreateRoot("GameTitle"), {0, 380}, {620, 200});
  title.AddComponent<Image>(namedPicture("logo"));
  label(title, "Text", "Tumbledash", {0, 0}, 72).bold = true;

  // --- the choice of sign-in ways
  SceneObject& signIn = place(scenes.CreateRoot("LoginCanvas"), {0, -220}, {640, 480});
  Button& fbButton = formButton(signIn, "FbLoginButton", "Social sign-in", {0, 140}, "button_social");
  Button& guestButton = formButton(signIn, "GuestLoginButton", "Play as guest", {0, 0}, "button_guest");
  Button& emailButton = formButton(signIn, "EmailLoginButton", "Sign in with e-mail", {0, -140}, "button");
  Text& socialUnavailable = notice(signIn, "SocialUnavailableText", "", {0, -250});
  socialUnavailable.gameObject().rect().size = {600, 80};

  // --- e-mail login
  SceneObject& login = dialog(scenes, "IdLoginDialog", "Sign in", 760);
  InputField& loginEmail = field(login, "EmailField", "E-mail", {0, 200}, ContentType::Email);
  InputField& loginPassword = field(login, "PasswordField", "Password", {0, 90}, ContentType::Password);
  // The line fits the gap between the password field, whose lower edge is at 90 - 42 = 48, and the
  // sign-in button, whose upper edge is at -80 + 48 = -32. Moving either one means moving the
  // notice as well.
  Text& loginInvalid = notice(login, "InvalidEmailOrPassword", "Invalid e-mail or password", {0, 10});
  Button& loginButton = formButton(login, "LoginButton", "Sign in", {0, -80});
  Button& toRegister = formButton(login, "RegisterButton", "Create account", {0, -190}, "button_secondary");
  Button& toReset = formButton(login, "ForgotPasswordButton", "Forgot password?", {0, -290}, "button_link", {420, 64});
  Button& closeLogin = formButton(login, "CloseButton", "X", {270, 330}, "button_close", {72, 72});
  login.SetActive(false);

  // --- registration
  SceneObject& reg = dialog(scenes, "IdRegisterDialog", "Create account", 820);
  InputField& regEmail = field(reg, "EmailField", "E-mail", {0, 230}, ContentType::Email);
  InputField& regPassword =
      field(reg, "PasswordField", "Password (6+ characters)", {0, 120}, ContentType::Password);
  InputField& regNickname = field(reg, "NicknameField", "Nick name", {0, 10}, ContentType::Standard);
  Text& regInvalid = notice(reg, "InvalidInput", "Invalid input specified", {0, -74});
  // Kept to 40 high to leave room for the second line. This one ends at -74 - 20 = -94; the field
  // text is centred at -74 - 36 = -110 and ends at -127, still above the register button's upper
  // edge at -142.
  regInvalid.gameObject().rect().size = {600, 40};
  // The field in error, under the refusal (shown and hidden with it).
  Text& regInvalidField = label(regInvalid.gameObject(), "FieldText", "", {0, -36}, 26, {600, 34});
  // A label does not take its parent's colour here, so the error colour set by notice() is copied.
  regInvalidField.color = regInvalid.color;
  Button& registerButton = formButton(reg, "RegisterButton", "Create account", {0, -190});
  Button& closeRegister = formButton(reg, "CloseButton", "X", {270, 360}, "button_close", {72, 72});
  reg.SetActive(false);

  // --- password reset
  SceneObject& reset = dialog(scenes, "ForgetPasswordDialog", "Reset password", 560);
  InputField& resetEmail = field(reset, "EmailField", "E-mail", {0, 80}, ContentType::Email);
  Text& resetInfo = notice(reset, "InformationText", "", {0, -10});
  // Overrides the error red from notice(), since this line carries information and not only
  // refusals.
  resetInfo.color = Color{1, 1, 1, 1};
  Button& sendButton = formButton(reset, "SendButton", "Send", {0, -120});
  Button& closeReset = formButton(reset, "CloseButton", "X", {270, 230}, "button_close", {72, 72});
  reset.SetActive(false);

  // --- loading screen and the small menu panel
  SceneObject& splash = place(scenes.CreateRoot("SplashCanvas"), {0, -260}, {kCanvasWidth, 400});
  label(splash, "LoadingText", "Loading...", {0, 0}, 40);
  SceneObject& spinner = place(splash.AddChild("Spinner"), {0, -120}, {96, 96});
  spinner.AddComponent<Image>(namedPicture("spinner"));
  spinner.AddComponent<Spinner>();
  // Hidden like the dialogs; the session manager, the sign-in front and the start script all
  // receive this same canvas.
  splash.SetActive(false);
  SceneObject& menu = place(scenes.CreateRoot("MenuCanvas"), {0, 0}, kCanvasSize);
  Text& playerName = label(menu, "PlayerName", "", {0, 420}, 40);
  Image& playerAvatar = place(menu.AddChild("PlayerAvatar"), {0, 560}, {160, 160}).AddComponent<Image>();
  menu.SetActive(false);

  buildConnectionLostDialog(app);
  buildReconnectingWindow(app);
  buildAdsHost(app);

  // --- the session manager, bound to this screen's objects
  SceneObject* managerObject = surviving(app, SessionManager::kObjectName);
  // Object and component are checked separately, so an existing object that lacks the component
  // gets one instead of a second object of the same name being made.
  if (!managerObject) managerObject = &scenes.CreateRoot(SessionManager::kObjectName);
  SessionManager* manager = managerObject->GetComponent<SessionManager>();
  if (!manager) manager = &managerObject->AddComponent<SessionManager>();
  // These assignments run on each build, also for a surviving manager, whose pointers would
  // otherwise still name the widgets of an earlier start screen. A widget added to a form must be
  // bound here to be seen by the manager.
  manager->loginEmail = &loginEmail;
  manager->loginPassword = &loginPassword;
  manager->loginInvalidEmailorPassword = &loginInvalid;
  // Here loginCanvas means the e-mail login dialog, and the sign-in choices go to signInCanvas.
  // The sign-in front uses the name loginCanvas for the choices, so the two blocks of assignments
  // must not be copied from one another.
  manager->loginCanvas = &login;
  manager->registerEmail = &regEmail;
  manager->registerPassword = &regPassword;
  manager->registerNickname = &regNickname;
  manager->registerInvalidInput = &regInvalid;
  manager->registerInvalidFieldText = &regInvalidField;
  manager->registerCanvas = &reg;
  manager->resetPasswordEmail = &resetEmail;
  manager->resetPasswordInformationText = &resetInfo;
  manager->signInCanvas = &signIn;
  manager->splashCanvas = &splash;
  manager->menuCanvas = &menu;
  manager->playerName = &playerName;
  manager->playerAvatar = &playerAvatar;

  Ref<SessionManager> session(manager);
  // The listeners go on buttons made in this build, so a rebuild does not stack a second listener
  // on an old button even though the manager is the same.
  loginButton.onClick.AddListener([session] {
    if (session) session->LoginWithEmailAccount();
  });
  registerButton.onClick.AddListener([session] {
    if (session) session->RegisterNewAccountWithID();
  });
  sendButton.onClick.AddListener([session] {
    if (session) session->resetPassword();
  });
  // A refusal under a form goes once its text is put right.
  for (InputField* f : {&loginEmail, &loginPassword, &regEmail, &regPassword, &regNickname, &resetEmail})
    f->onValueChanged.AddListener([session](const std::string&) {
      // The new text is ignored: any edit in any of the six fields reports the change, whichever
      // form it belongs to.
      if (session) session->formTextChanged();
    });

  // --- the sign-in front, made once and kept; a later start screen binds it to its own objects
  SceneObject* frontObject = surviving(app, SignInFront::kObjectName);
  if (!frontObject) frontObject = &scenes.CreateRoot(SignInFront::kObjectName);
  // Follows the same find-or-add steps as the session manager, so the front also survives with its
  // state and only its pointers change.
  SignInFront* front = frontObject->GetComponent<SignInFront>();
  if (!front) front = &frontObject->AddComponent<SignInFront>();
  front->socialLoginButton = &fbButton.gameObject();
  front->guestLoginButton = &guestButton.gameObject();
  front->socialUnavailableNotice = &socialUnavailable;
  front->splashCanvas = &splash;
  // The choices canvas, not the e-mail dialog; the dialog is idLoginDialog in this class.
  front->loginCanvas = &signIn;
  front->idLoginDialog = &login;
  front->idRegisterDialog = &reg;
  front->forgetPasswordDialog = &reset;
  front->loginEmail = &loginEmail;
  front->loginPassword = &loginPassword;
  front->loginInvalidEmailorPassword = &loginInvalid;
  front->registerEmail = &regEmail;
  front->registerPassword = &regPassword;
  front->registerNickname = &regNickname;
  front->registerInvalidInput = &regInvalid;
  front->resetPasswordEmail = &resetEmail;
  front->resetPasswordInformationText = &resetInfo;
  Ref<SignInFront> f(front);
  // Takes a member function pointer so that the eight buttons share one guarded listener. The Ref
  // is tested at each click and then turned into a raw pointer, which the ->* call needs.
  auto bind = [f](Button& b, void (SignInFront::*action)()) {
    b.onClick.AddListener([f, action] {
      if (f) (f.get()->*action)();
    });
  };
  bind(fbButton, &SignInFront::FBLoginWithoutLink);
  bind(guestButton, &SignInFront::GuestLogin);
  bind(emailButton, &SignInFront::IDLoginButtonPressed);
  // The buttons that open and close dialogs go to the front, while those that submit a form were
  // wired to the session manager above. A button bound in both places would run both actions on
  // one click.
  bind(toRegister, &SignInFront::showRegisterDialog);
  bind(toReset, &SignInFront::showForgetPasswordDialog);
  bind(closeLogin, &SignInFront::CloseLoginDialog);
  bind(closeRegister, &SignInFront::CloseRegisterDialog);
  bind(closeReset, &SignInFront::CloseForgetPasswordDialog);

  // --- the first decision: sign in again, or show the choices
  SceneObject& startObject = scenes.CreateRoot("StartScript");
  auto& start = startObject.AddComponent<StartScriptController>();
  start.splashCanvas = &splash;
  start.LoginCanvas = &signIn;
  start.menuCanvas = &menu;
  // Only the social and guest buttons get a coin display. The call creates it on the button and
  // hands the still empty text to the script, which fills in the amount.
  start.fbLoginCoinText = &startingCoins(fbButton.gameObject());
  start.guestLoginCoinText = &startingCoins(guestButton.gameObject());
  // The back key ends the app on the start screen.
  startObject.AddComponent<QuitOnEscapeOrBack>();
}

void registerLoginSplashScene() { SceneManager::registerBuilder(kLoginSplashScene, &buildLoginSplash); }

}  // namespace td
