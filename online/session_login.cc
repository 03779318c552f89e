// SessionManager: the sign-in paths (guest, e-mail, registration, password reset, social login and
// linking), the first login to this title, the display name and the realtime token.
#include <uuid/uuid.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/my_player_data.h"
#include "core/static_strings.h"
#include "online/initial_user_data.h"
#include "online/session_manager.h"
#include "online/registration_check.h"
#include "platform/engine/app.h"
#include "platform/engine/credential_store.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"
#include "platform/services/social_sdk.h"

namespace td {

namespace {

// A new random 128-bit identifier, 8-4-4-4-12 lower-case hexadecimal digits. From the system's random
// source, not the App's seeded Random: two installations must never share a guest account.
std::string newInstallationIdentifier() {
  // The buffer holds 36 characters, 32 digits and 4 dashes, plus the closing zero that
  // uuid_unparse_lower writes. A shorter one would be overrun.
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

// The guest identifier is the guest account's only credential: the log shows its first group alone, enough
// to tell installations apart.
std::string maskedIdentifier(const std::string& id) {
  // Length and dashes survive, so the masked form still reads as an identifier:
  // "3f2a9c10-77de-..." becomes "3f2a9c10-****-...". Without a dash, up to the first eight
  // characters are kept.
  const size_t dash = id.find('-');
  const size_t keep = dash == std::string::npos ? std::min<size_t>(id.size(), 8) : dash;
  std::string out = id.substr(0, keep);
  for (size_t i = keep; i < id.size(); ++i) out += id[i] == '-' ? '-' : '*';
  return out;
}

// Cuts white space at both ends and keeps it inside. For "  ab " begin stops at index 2 and end at
// index 4, giving "ab". In a text of spaces alone the two searches cross, begin at the end and end
// at the start, so the comparison returns an empty string instead of building a reversed range.
std::string trimmed(const std::string& text) {
  // The parameter is unsigned char because std::isspace is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  auto begin = std::find_if(text.begin(), text.end(), notSpace);
  auto end = std::find_if(text.rbegin(), text.rend(), notSpace).base();
  return begin < end ? std::string(begin, end) : std::string();
}

std::string withDetails(const ServiceError& error) { return error.message + "\n" + error.details; }

// Labels are set by the screen's builder and may be absent, so a missing one is skipped and
// callers need no check of their own.
void setShown(const Ref<Text>& label, bool shown) {
  if (label) label->gameObject().SetActive(shown);
}

void showText(const Ref<Text>& label, const std::string& text) {
  if (!label) return;
  label->text = text;
  label->gameObject().SetActive(true);
}

// A missing field reads as empty text, the same as a field the player left blank.
std::string fieldText(const Ref<InputField>& field) { return field ? field->text() : std::string(); }

}  // namespace

// ------------------------------------------------------------------------------------- guest

void SessionManager::Login() {
  Prefs& prefs = app().prefs();
  std::string identifier = prefs.GetString(kUniqueIdentifierKey, "");
  // The identifier is stored before the request goes out, so a login that fails or is interrupted
  // is repeated with the same one and reaches the same guest account.
  if (identifier.empty()) {
    identifier = newInstallationIdentifier();
    prefs.SetString(kUniqueIdentifierKey, identifier);
  }
  app().log().info("UNIQUE IDENTIFIER: " + maskedIdentifier(identifier));
  BackendService* b = backend();
  if (!b) return showConnectionLostDialog();
  b->loginWithCustomId(
      StaticStrings::BackendTitleId(), identifier, true, guarded([this](const LoginResult& result) {
        // Set before anything else in this answer: the first-login check, the display name and
        // later the room and chat authentication all read myPlayerId.
        myPlayerId = result.playerId;
        app().log().info("PlayFabId: " + myPlayerId);
        signedInWith(SignInWay::Guest);
        std::map<std::string, std::string> changes;
        if (result.newlyCreated) {
          app().log().info("(new account)");
          setInitNewAccountData(false);
          std::string name = "Guest";
          // Each draw is added to '0' to make one digit, so six draws give a name such as
          // "Guest204718". The name goes into the record for new accounts alone; an existing
          // account keeps the one it has.
          for (int i = 0; i < 6; ++i) name += static_cast<char>('0' + app().random().Range(0, 9));
          changes[MyPlayerData::PlayerName] = name;
        } else {
          CheckIfFirstTitleLogin(myPlayerId, false);
          app().log().info("(existing account)");
        }
        // Collected in the same map as the name, so a new account's name and login type go out in
        // one write.
        changes[kLoggedTypeKey] = "Guest";
        updateDisplayName();
        writeRecord(changes);
        app().prefs().SetString(kLoggedTypeKey, "Guest");
        showLoadingCanvas();
        // Comes last because its answer carries the session on: the token handler connects the
        // room service, requests the player's record and connects the chat.
        GetRoomServiceToken();
      }),
      guarded([this](const ServiceError& error) {
        app().log().error("Error logging in player with custom ID:");
        app().log().error(error.message);
        showConnectionLostDialog();
      }));
}

// ------------------------------------------------------------------------------------- e-mail account

void SessionManager::rememberEmailAccount(const std::string& email, const std::string& password) {
  app().prefs().SetString(kEmailAccountKey, email);
  CredentialStore::of(app()).set(kPasswordKey, password);
  app().prefs().SetString(kLoggedTypeKey, "EmailAccount");
}

// Leaves the login type in Prefs as it is. With the address gone, the next LoginWithEmailAccount
// reads the form.
void SessionManager::forgetEmailAccount() {
  app().prefs().DeleteKey(kEmailAccountKey);
  CredentialStore::of(app()).remove(kPasswordKey);
}

void SessionManager::LoginWithEmailAccount() {
  setShown(loginInvalidEmailorPassword, false);
  // Both places are asked, since either can hold its half without the other. Stored credentials
  // are used when both are there, and then the form's text is ignored.
  bool stored = app().prefs().HasKey(kEmailAccountKey);
  std::optional<std::string> storedPassword = CredentialStore::of(app()).get(kPasswordKey);
  if (stored && !storedPassword) {
    // The protected store lost the password (damaged or from another installation): the stored address alone
    // cannot sign in, so the form is used from now on.
    app().log().error("Stored e-mail account has no stored password; the typed credentials are used");
    forgetEmailAccount();
    stored = false;
  }
  std::string email, password;
  if (stored) {
    email = app().prefs().GetString(kEmailAccountKey, "");
    password = *storedPassword;
  } else {
    email = fieldText(loginEmail);
    password = fieldText(loginPassword);
  }
  BackendService* b = backend();
  if (!b) return setShown(loginInvalidEmailorPassword, true);
  b->loginWithEmail(
      StaticStrings::BackendTitleId(), email, password,
      guarded([this, email, password](const LoginResult& result) {
        myPlayerId = result.playerId;
        app().log().info("PlayFabId: " + myPlayerId);
        if (loginCanvas) loginCanvas->SetActive(false);
        // Runs on success alone, so typed credentials that were refused are not stored.
        rememberEmailAccount(email, password);
        signedInWith(SignInWay::Email);
        if (result.newlyCreated) {
          app().log().info("(new account)");
          setInitNewAccountData(false);
        } else {
          CheckIfFirstTitleLogin(myPlayerId, false);
          app().log().info("(existing account)");
        }
        // The record decides the name: a stored one replaces nameMy, and if there is none the
        // current nameMy is written to the record. This answer arrives on its own, and the token
        // request below does not wait for it.
        backend()->getUserData(
            myPlayerId,
            guarded([this](const UserData& data) {
              GameManager& gm = GameManager::Instance();
              auto name = data.find(MyPlayerData::PlayerName);
              if (name != data.end()) gm.nameMy = name->second.value;
              else writeRecord({{MyPlayerData::PlayerName, gm.nameMy}});
            }),
            guarded([this](const ServiceError& error) { app().log().error("Data updated error " + error.message); }));
        showLoadingCanvas();
        GetRoomServiceToken();
      }),
      guarded([this, stored](const ServiceError& error) {
        setShown(loginInvalidEmailorPassword, true);
        app().log().error("Error logging in player with custom ID: " + error.message);
        // Stored credentials the backend refuses (the password was changed elsewhere) would otherwise be
        // sent again on every attempt, whatever the player types: forget them so the form is used next time.
        if (stored && error.code == ServiceErrorCode::InvalidCredentials) forgetEmailAccount();
      }));
}

void SessionManager::RegisterNewAccountWithID() {
  const std::string email = fieldText(registerEmail);
  const std::string password = fieldText(registerPassword);
  const std::string nickname = fieldText(registerNickname);
  setShown(registerInvalidInput, false);
  // Checks the input before any request is sent. The field found is kept in registerInvalidField,
  // where formTextChanged later reads which field has to become valid before the message goes.
  registerInvalidField = firstInvalidField(email, password, nickname);
  // Set on every attempt, also when no field is at fault, so the reason from an earlier attempt
  // does not stay under a message from the backend.
  if (registerInvalidFieldText) registerInvalidFieldText->text = fieldProblemText(registerInvalidField);
  if (registerInvalidField != RegistrationField::None) return showText(registerInvalidInput, "Invalid input specified");
  BackendService* b = backend();
  if (!b) return showText(registerInvalidInput, "Invalid input specified");
  b->registerUser(
      StaticStrings::BackendTitleId(), email, password,
      guarded([this, email, password, nickname](const LoginResult& result) {
        myPlayerId = result.playerId;
        app().log().info("PlayFabId: " + myPlayerId);
        if (registerCanvas) registerCanvas->SetActive(false);
        rememberEmailAccount(email, password);
        signedInWith(SignInWay::Email);
        // The nickname is taken straight from the form, so no record has to be read back here as
        // the e-mail login does.
        GameManager::Instance().nameMy = nickname;
        setInitNewAccountData(false);
        updateDisplayName();
        writeRecord({{kLoggedTypeKey, "EmailAccount"}, {MyPlayerData::PlayerName, nickname}});
        showLoadingCanvas();
        GetRoomServiceToken();
      }),
      guarded([this](const ServiceError& error) {
        // registerInvalidField is None at this point, because the request was sent only after the
        // checks passed. The next edit of any field therefore hides this message.
        showText(registerInvalidInput, error.message);
        app().log().error("Error registering new account with email: " + withDetails(error));
      }));
}

void SessionManager::formTextChanged() {
  auto shown = [](const Ref<Text>& t) { return t && t->gameObject().activeSelf(); };
  // The login and recovery messages name no field, so any edit hides them.
  if (shown(loginInvalidEmailorPassword)) setShown(loginInvalidEmailorPassword, false);
  if (shown(resetPasswordInformationText)) setShown(resetPasswordInformationText, false);
  if (!shown(registerInvalidInput)) return;
  // Picks the field the refusal was about. With Password at fault, an edit of the e-mail field
  // leaves the message up until the password itself is valid; with None the pointer is null and
  // the validity test below is skipped.
  const Ref<InputField>* field = registerInvalidField == RegistrationField::Email      ? &registerEmail
                                 : registerInvalidField == RegistrationField::Password ? &registerPassword
                                 : registerInvalidField == RegistrationField::Nickname ? &registerNickname
                                                                                       : nullptr;
  if (field && !isValidField(registerInvalidField, fieldText(*field))) return;
  setShown(registerInvalidInput, false);
  registerInvalidField = RegistrationField::None;
}

void SessionManager::resetPassword() {
  // The answer to an earlier request is hidden first, so it is not taken for the answer to this
  // one.
  setShown(resetPasswordInformationText, false);
  BackendService* b = backend();
  if (!b) return showText(resetPasswordInformationText, "Account with specified email doesn't exist");
  b->sendRecoveryEmail(
      StaticStrings::BackendTitleId(), fieldText(resetPasswordEmail),
      guarded([this] { showText(resetPasswordInformationText, "Email sent to your address. Check your inbox"); }),
      guarded([this](const ServiceError&) {
        showText(resetPasswordInformationText, "Account with specified email doesn't exist");
      }));
}

// ------------------------------------------------------------------------------------- social network

void SessionManager::LoginWithSocialNetwork() {
  SocialSdk* social = app().get<SocialSdk>();
  // A missing SDK and a player without a token both end as an empty optional, so one test below
  // covers the two.
  const std::optional<SocialAccessToken> token = social ? social->currentAccessToken() : std::nullopt;
  BackendService* b = backend();
  // Nothing is sent without both token and backend. The error is built locally to be logged in the
  // same form as one the backend returns.
  if (!token || !b) {
    app().log().error("Error logging in player with custom ID: " +
                      withDetails(ServiceError{ServiceErrorCode::NotAuthenticated,
                                               !token ? "no social network access token" : "no backend service", ""}));
    return showConnectionLostDialog();
  }
  // Copied out because the token is a local variable and is gone when the answer arrives.
  const std::string socialUserId = token->userId;
  b->loginWithSocialToken(
      StaticStrings::BackendTitleId(), token->tokenString, true,
      guarded([this, socialUserId](const LoginResult& result) {
        myPlayerId = result.playerId;
        app().log().info("PlayFabId: " + myPlayerId);
        signedInWith(SignInWay::Social);
        GameManager& gm = GameManager::Instance();
        if (result.newlyCreated) {
          app().log().info("(new account)");
          setInitNewAccountData(true);
          // The avatar index is written at once for a new account. For an existing one it is
          // written below, and only if the record turns out to have no name.
          writeRecord({{MyPlayerData::AvatarIndexKey, "fb"}});
        } else {
          CheckIfFirstTitleLogin(myPlayerId, true);
          app().log().info("(existing account)");
        }
        updateDisplayName();
        std::map<std::string, std::string> changes{{kLoggedTypeKey, "Facebook"}, {"FacebookID", socialUserId}};
        if (result.newlyCreated) {
          // A new account takes its name from nameMy. An existing one may have a stored name that
          // differs, so its record is read first and the name is left out of this write.
          changes[MyPlayerData::PlayerName] = gm.nameMy;
        } else {
          backend()->getUserData(
              myPlayerId,
              guarded([this](const UserData& data) {
                GameManager& g = GameManager::Instance();
                auto name = data.find(MyPlayerData::PlayerName);
                // A record without a name gets name and avatar index in a second write, sent when
                // this answer arrives and apart from the changes written below.
                if (name == data.end()) {
                  writeRecord({{MyPlayerData::PlayerName, g.nameMy}, {MyPlayerData::AvatarIndexKey, "fb"}});
                } else {
                  g.nameMy = name->second.value;
                }
              }),
              guarded([this](const ServiceError& error) { app().log().error("Data updated error " + error.message); }));
        }
        changes["PlayerAvatarUrl"] = gm.avatarMyUrl;
        writeRecord(changes);
        GetRoomServiceToken();
      }),
      guarded([this](const ServiceError& error) {
        app().log().error("Error logging in player with custom ID: " + withDetails(error));
        showConnectionLostDialog();
      }));
}

void SessionManager::LinkSocialAccount() {
  SocialSdk* social = app().get<SocialSdk>();
  const std::optional<SocialAccessToken> token = social ? social->currentAccessToken() : std::nullopt;
  BackendService* b = backend();
  if (!token || !b) {
    app().log().error("Error linking facebook account: " +
                      withDetails(ServiceError{ServiceErrorCode::NotAuthenticated,
                                               !token ? "no social network access token" : "no backend service", ""}));
    return showConnectionLostDialog();
  }
  const std::string socialUserId = token->userId;
  // The session keeps the way it signed in: signedInWith is not called here, so signInAgain goes
  // on using the credentials of the original login.
  b->linkSocialAccount(
      token->tokenString, true, guarded([this, socialUserId] {
        GameManager& gm = GameManager::Instance();
        // Shows the social picture and the name on the objects already on screen, where these
        // exist, so the change appears without a reload.
        if (gm.myAvatarGameObject)
          if (auto* image = gm.myAvatarGameObject->GetComponent<Image>()) image->sprite = gm.socialAvatar;
        if (gm.myNameGameObject)
          if (auto* text = gm.myNameGameObject->GetComponent<Text>()) text->text = gm.nameMy;
        std::map<std::string, std::string> changes{{kLoggedTypeKey, "Facebook"},
                                                   {"FacebookID", socialUserId},
                                                   {"PlayerAvatarUrl", gm.avatarMyUrl},
                                                   {MyPlayerData::PlayerName, gm.nameMy},
                                                   {MyPlayerData::AvatarIndexKey, "fb"}};
        // The bonus is added to the loaded balance; without one the sum is unknown and writing it would
        // replace the stored balance. It is paid once per account: a record that already names a social
        // account was linked before (a second link, or the social account moved here again).
        const auto linkedBefore = gm.myPlayerData.value("FacebookID");
        if (linkedBefore && !linkedBefore->empty()) {
          app().log().info("Account linked again: no second link bonus");
        } else if (gm.myPlayerData.loaded()) {
          // Summed in 64 bits and then capped, since the 32-bit sum could overflow. With a balance
          // of 2147483600 and a bonus of, say, 100, the sum 2147483700 is stored as 2147483647.
          const int64_t coins = int64_t{gm.myPlayerData.GetCoins()} + StaticStrings::CoinsForLinkToSocial;
          changes[MyPlayerData::CoinsKey] = std::to_string(std::min<int64_t>(coins, INT32_MAX));
        } else {
          app().log().error("Link bonus not paid: the player's record is not loaded");
        }
        // Bonus and FacebookID go out in the same write, so a record that received the bonus also
        // carries the mark that stops a second one.
        writeRecord(changes);
        if (gm.SocialLinkButton) gm.SocialLinkButton->SetActive(false);
        if (gm.SocialInviteFriendsButton) gm.SocialInviteFriendsButton->SetActive(true);
      }),
      guarded([this](const ServiceError& error) {
        app().log().error("Error linking facebook account: " + withDetails(error));
        showConnectionLostDialog();
      }));
}

// ------------------------------------------------------------------------------------- after any login

void SessionManager::signedInWith(SignInWay way) {
  signedInWith_ = way;
  // The backend keeps this function beyond the call, so it holds a Ref instead of a bare this.
  // Once the manager is gone the function answers false.
  Ref<SessionManager> self(this);
  if (BackendService* b = backend()) b->setSignInAgain([self] { return self && self->signInAgain(); });
}

// True means a request was sent, not that it was accepted: the outcome arrives later and is only
// logged. The steps that follow a first login, such as token, record and chat, are not repeated
// here.
bool SessionManager::signInAgain() {
  BackendService* b = backend();
  // An empty myPlayerId means no login has succeeded yet, so there is no account to return to.
  if (!b || myPlayerId.empty()) return false;
  auto signedIn = guarded([this](const LoginResult& result) {
    if (result.playerId == myPlayerId) return app().log().info("Signed in again as " + myPlayerId);
    // The stored credentials now name another account: the room refuses this session's seat to it.
    app().log().error("Signed in again as " + result.playerId + ", not " + myPlayerId);
  });
  auto refused = guarded([this](const ServiceError& error) {
    app().log().error("Error signing in again: " + withDetails(error));
  });
  switch (signedInWith_) {
    case SignInWay::Guest: {
      const std::string identifier = app().prefs().GetString(kUniqueIdentifierKey, "");
      // No new identifier is made here as Login would do: it would stand for a different guest
      // account than the one this session is using.
      if (identifier.empty()) return false;
      b->loginWithCustomId(StaticStrings::BackendTitleId(), identifier, false, signedIn, refused);
      return true;
    }
    case SignInWay::Email: {
      const std::string email = app().prefs().GetString(kEmailAccountKey, "");
      const std::optional<std::string> password = CredentialStore::of(app()).get(kPasswordKey);
      // Both halves are needed, and the form is not consulted: its text may be gone or belong to
      // another attempt.
      if (email.empty() || !password) return false;
      b->loginWithEmail(StaticStrings::BackendTitleId(), email, *password, signedIn, refused);
      return true;
    }
    case SignInWay::Social: {
      SocialSdk* social = app().get<SocialSdk>();
      // The token is asked for again instead of being kept from the login, so a renewed one is
      // used.
      const std::optional<SocialAccessToken> token = social ? social->currentAccessToken() : std::nullopt;
      if (!token) return false;
      b->loginWithSocialToken(StaticStrings::BackendTitleId(), token->tokenString, false, signedIn, refused);
      return true;
    }
    case SignInWay::None:
      break;
  }
  return false;
}

// Needs a backend and an answered login; the login handlers call it for accounts that already
// existed. The flag is passed on to setInitNewAccountData unchanged.
void SessionManager::CheckIfFirstTitleLogin(const std::string& playerId, bool social) {
  backend()->getUserData(
      playerId,
      guarded([this, social](const UserData& data) {
        // The key's presence alone counts, whatever its value, so a record that has it is left
        // untouched.
        if (data.count(MyPlayerData::TitleFirstLoginKey)) return;
        app().log().info("First login for this title. Set initial data");
        setInitNewAccountData(social);
      }),
      guarded([this](const ServiceError& error) { app().log().error("Data updated error " + error.message); }));
}

void SessionManager::updateDisplayName() {
  // A new request replaces a retry that is still waiting.
  CancelInvoke("updateDisplayName");
  // Starts the delays from the first step again. Retries call sendDisplayName directly, because
  // coming through here would reset the count and keep the delay at one second.
  displayNameFailures_ = 0;
  sendDisplayName();
}

void SessionManager::sendDisplayName() {
  backend()->updateDisplayName(
      myPlayerId,
      guarded([this](const std::string& stored) {
        displayNameFailures_ = 0;
        app().log().info("Title Display name updated successfully " + stored);
      }),
      guarded([this](const ServiceError& error) {
        // Every account's display name must be its player id (friends lists and leaderboards read records
        // through it), so the request is repeated until it succeeds — spaced out, so that a backend that keeps
        // refusing is not hammered.
        float delay = kDisplayNameFirstRetry;
        // Doubles once per earlier failure: 1, 2, 4, 8, 16 and 32 seconds, then 64 cut to 60. The
        // loop stops once the limit is reached, so a long row of failures cannot make the delay
        // overflow.
        for (int i = 0; i < displayNameFailures_ && delay < kDisplayNameMaxRetry; ++i) delay *= 2;
        delay = std::min(delay, kDisplayNameMaxRetry);
        ++displayNameFailures_;
        app().log().error(fmt::format("Title Display name update failed: {}; retry in {:g} s", error.message, delay));
        // The timer carries the name that updateDisplayName cancels. With a different name an old
        // retry would run beside a new request.
        Invoke("updateDisplayName", delay, [this] { sendDisplayName(); });
      }));
}

void SessionManager::GetRoomServiceToken() {
  backend()->getRoomServiceToken(
      trimmed(StaticStrings::RoomServiceAppId()),
      guarded([this](const std::string& token) { OnRoomServiceAuthenticationSuccess(token); }),
      guarded([this](const ServiceError& error) { app().log().error("Room service token error: " + error.message); }));
}

void SessionManager::OnRoomServiceAuthenticationSuccess(const std::string& token) {
  app().log().info("Room service token received");
  if (RoomService* rooms = room()) {
    AuthValues auth;
    auth.userId = myPlayerId;
    auth.parameters = {{"username", myPlayerId}, {"Token", token}};
    // The authentication values are set before connect, so the connection is made with this
    // player's id and token.
    rooms->setAuthValues(auth);
    rooms->connect(kGameVersion);
    rooms->setPlayerName(myPlayerId);
  }
  // Must come before connectToChat, which reads authToken for its own authentication. Without a
  // room service the record and the chat are still requested.
  authToken = token;
  getPlayerDataRequest();
  connectToChat();
}

}  // namespace td
