// PlayFabManager: creation, start, per-frame work, room-service progress and the end of the session.
#include "online/playfab_manager.h"

#include "core/game_manager.h"
#include "core/static_game_variables_controller.h"
#include "core/static_strings.h"
#include "online/connection_lost_controller.h"
#include "online/player_data_writer.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/services/backend_service.h"

namespace td {

BackendService* PlayFabManager::backend() const { return app().get<BackendService>(); }
RoomService* PlayFabManager::room() const { return app().get<RoomService>(); }

void PlayFabManager::Awake() {
  // A device without this service still gets through Awake: the error is logged and the remaining
  // steps run. Settings are applied before the listener is added, and OnDestroy takes the listener
  // out again.
  if (RoomService* rooms = room()) {
    RoomServiceSettings settings;
    settings.cloudHosting = true;
    settings.fixedRegion = "eu";
    settings.transport = "udp";
    settings.appId = StaticStrings::PhotonAppID();
    settings.chatAppId = StaticStrings::PhotonChatID();
    rooms->applySettings(settings);
    rooms->addListener(this);
  } else {
    app().log().error("PlayFabManager: no room service on this device");
  }
  if (BackendService* b = backend()) b->setTitleId(StaticStrings::PlayFabTitleID());
  else app().log().error("PlayFabManager: no backend service on this device");
  ensurePlayerDataWriter(app());
  // Routines and timers hosted by this component, the matchmaker's among them, must keep running
  // while scenes change.
  app().scenes().DontDestroyOnLoad(gameObject());
}

void PlayFabManager::Start() {
  if (RoomService* rooms = room()) rooms->setBackgroundTimeout(StaticStrings::photonDisconnectTimeoutLong);
  GameManager& gm = GameManager::Instance();
  gm.playfabManager = this;
  fbManager = app().scenes().FindIncludingInactive("FacebookManager");
  facebookFriendsMenu = gm.facebookFriendsMenu;
  // A missing controller leaves avatarSprites as it was. The matchmaker asks for this list through
  // a callback, so it sees the value current at that moment.
  if (auto* statics = StaticGameVariablesController::Find()) avatarSprites = statics->avatars;
}

void PlayFabManager::Update() {
  // The chat client is pumped from here once per frame.
  if (chatClient) chatClient->service();
}

void PlayFabManager::OnDestroy() {
  if (RoomService* rooms = room()) rooms->removeListener(this);
  // The chat client belongs to the App and outlives this manager: it must not call back into it, and the
  // player is no longer signed in, so the connection of this session ends here.
  if (chatClient && chatClient->listener() == this) {
    // The listener goes first, so that disconnect() has nobody here to report to while this object
    // is being destroyed.
    chatClient->setListener(nullptr);
    chatClient->disconnect();
  }
  GameManager& gm = GameManager::Instance();
  // Compared before the member is cleared below, so that a different client stored in the
  // GameManager is not dropped.
  if (gm.chatClient == chatClient) gm.chatClient = nullptr;
  chatClient = nullptr;
}

// ------------------------------------------------------------------------------------- room-service progress

void PlayFabManager::onConnectedToMaster() {
  isInMaster = true;
  app().log().info("Connected to master");
  // Reaching the master server is half of being ready: searches and the menu also wait for
  // onJoinedLobby, which this request leads to.
  if (RoomService* rooms = room()) rooms->joinLobby();
}

void PlayFabManager::onJoinedLobby() {
  app().log().info("Joined lobby");
  isInLobby = true;
}

void PlayFabManager::onLeftLobby() {
  // Both flags fall together, so lobby-dependent work waits until the connection and the lobby
  // have both been reported again.
  isInMaster = false;
  isInLobby = false;
}

// The cause is ignored: each reported disconnection ends the session and returns the player to the
// login scene.
void PlayFabManager::onDisconnected(DisconnectCause) { switchUser(); }

Routine PlayFabManager::loadSceneMenu() {
  for (;;) {
    // The wait comes before the first test, so the menu loads after one poll interval at the
    // earliest, even when the lobby is already joined.
    co_await WaitForSeconds{kMenuPollSeconds};
    if (isInMaster && isInLobby) {
      app().scenes().LoadScene("MenuScene");
      co_return;
    }
  }
}

// ------------------------------------------------------------------------------------- end of the session

void PlayFabManager::switchUser() {
  // The object lives on for a while after Destroy is requested, so a second call, such as a
  // disconnection reported during a user switch, would otherwise reset the data and load the login
  // scene again.
  if (gameObject().destroyRequested()) return;  // already ending
  GameManager& gm = GameManager::Instance();
  SceneObject::Destroy(&gameObject());
  if (SceneObject* social = app().scenes().FindIncludingInactive("FacebookManager")) SceneObject::Destroy(social);
  if (gm.connectionLost) gm.connectionLost->destroy();
  gm.avatarMy = nullptr;
  gm.logged = false;
  gm.resetAllData();
  app().scenes().LoadScene("LoginSplash");
}

void PlayFabManager::DisconnecteFromPhoton() {
  // Asks for the disconnection and does no cleanup itself; that follows in switchUser once the
  // service reports onDisconnected.
  if (RoomService* rooms = room()) rooms->disconnect();
}

void PlayFabManager::showMenu() {
  GameManager& gm = GameManager::Instance();
  if (menuCanvas) menuCanvas->SetActive(true);
  if (playerName) playerName->text = gm.nameMy;
  // Without an own picture the sprite already on the image stays.
  if (playerAvatar && gm.avatarMy) playerAvatar->sprite = gm.avatarMy;
  if (splashCanvas) splashCanvas->SetActive(false);
}

// ------------------------------------------------------------------------------------- small shared steps

void PlayFabManager::showLoadingCanvas() {
  if (signInCanvas) signInCanvas->SetActive(false);
  if (splashCanvas) splashCanvas->SetActive(true);
}

void PlayFabManager::showConnectionLostDialog() {
  GameManager& gm = GameManager::Instance();
  if (gm.connectionLost) gm.connectionLost->showDialog();
  else app().log().error("PlayFabManager: no connection-lost dialog to show");
}

void PlayFabManager::writeRecord(const std::map<std::string, std::string>& changes) {
  // The free UpdateUserData writes to App::current(), so this manager's App is made current for
  // the call.
  App::Scope scope(app());
  UpdateUserData(changes);
}

}  // namespace td
