// The start screen "LoginSplash": the choice of sign-in ways, the e-mail login, registration and password
// reset dialogs, the loading screen, and the objects that live for the whole run and are made here the first
// time — the session manager "PlayFabManager", the "ConnectionLostDialog", the "ReconnectingWindow" and the
// picture tables on "StaticGameVariablesContainer". A surviving object that already exists is reused, so
// loading the start screen again (after the session ended) never makes a second one.
//
// Layout: a 720 x 1280 portrait canvas in reference units, origin at its centre, y up. Objects, by name:
//   Background, GameTitle
//   LoginCanvas            sign-in choices: FbLoginButton, GuestLoginButton, EmailLoginButton
//   IdLoginDialog          EmailField, PasswordField, InvalidEmailOrPassword, LoginButton, RegisterButton,
//                          ForgotPasswordButton, CloseButton                         (hidden)
//   IdRegisterDialog       EmailField, PasswordField, NicknameField, InvalidInput, RegisterButton, CloseButton
//                                                                                    (hidden)
//   ForgetPasswordDialog   EmailField, InformationText, SendButton, CloseButton      (hidden)
//   SplashCanvas           LoadingText, Spinner                                     (hidden)
//   MenuCanvas             PlayerName, PlayerAvatar                                 (hidden)
//   ConnectionLostDialog/Canvas   Message, CloseAppButton                           (hidden)
//   ReconnectingWindow/Window     Message                                           (hidden)
// Wired here: the dialogs' LoginButton, RegisterButton (registration) and SendButton call the session
// manager; CloseAppButton quits. The buttons that open and close the dialogs and the sign-in choices belong
// to the social sign-in front, which wires them when it is added to this scene.
#pragma once

namespace td {

class App;

inline constexpr const char* kLoginSplashScene = "LoginSplash";

// Makes the start screen's objects in `app` (the scene builder).
void buildLoginSplash(App& app);
// Registers buildLoginSplash as the builder of "LoginSplash" for every App.
void registerLoginSplashScene();

}  // namespace td
