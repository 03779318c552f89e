// GameSettings: the operator's values that are not fixed in code — the account identifiers with the hosted
// services and the hidden coins text. StaticStrings hands them out by name; nothing else reads this directly.
//
// Sources, later ones winning:
//   1. defaults: placeholder identifiers of the right form and the built-in coins text;
//   2. "tumbledash.json" in the device's data folder, an object of text values named like the fields:
//        {"PlayFabTitleID": "A1B2C", "PhotonAppID": "…", "PhotonChatID": "…", "adMobAndroidID": "…",
//         "addCoinsHackString": "…", "server": "wss://host:7350", "serverCaFile": "…", "serverInsecure": "false",
//         "privacyPolicyUrl": "https://…",
//         "houseAdsServer": "http://host:7350/ServerVelmora/", "houseAdsFolder": "…",
//         "socialIssuer": "https://id.example", "socialClientId": "…", "browser": "xdg-open"}
//      A file that cannot be parsed (or is not an object) is logged and ignored as a whole; a field that is
//      not a text is logged and keeps its value; unknown fields are logged and ignored;
//   3. environment variables (a deployment can set identifiers without a file), non-empty values only:
//        TUMBLEDASH_BACKEND_TITLE_ID, TUMBLEDASH_ROOM_APP_ID, TUMBLEDASH_CHAT_APP_ID, TUMBLEDASH_AD_UNIT_ID,
//        TUMBLEDASH_ADD_COINS_TEXT, TUMBLEDASH_SERVER, TUMBLEDASH_SERVER_CA_FILE, TUMBLEDASH_SERVER_INSECURE,
//        TUMBLEDASH_PRIVACY_POLICY_URL, TUMBLEDASH_HOUSE_ADS_SERVER, TUMBLEDASH_HOUSE_ADS_FOLDER,
//        TUMBLEDASH_SOCIAL_ISSUER, TUMBLEDASH_SOCIAL_CLIENT_ID, TUMBLEDASH_BROWSER.
// ChatServiceAppId that no source sets takes the final RoomServiceAppId: the chat service runs under the same
// application as the room service unless the operator says otherwise.
//
// One GameSettings per App, read on first use from that App's data folder (or provided beforehand with
// App::provide<GameSettings>); with no App current the defaults and the environment apply.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace td {

class Log;

struct GameSettings {
  static constexpr const char* kFileName = "tumbledash.json";
  // Placeholders: they have the form of the real values so that every consumer accepts them.
  static constexpr const char* kPlaceholderTitleId = "0000A";
  static constexpr const char* kPlaceholderAppId = "00000000-0000-0000-0000-000000000000";
  static constexpr const char* kPlaceholderAdUnitId = "ca-app-pub-0000000000000000/0000000000";

  std::string BackendTitleId = kPlaceholderTitleId;   // backend title: 5 upper-case hexadecimal characters
  std::string RoomServiceAppId = kPlaceholderAppId;        // room service application, 8-4-4-4-12 lower-case hex
  std::string ChatServiceAppId = kPlaceholderAppId;       // chat service application, same form
  std::string adUnitId = kPlaceholderAdUnitId;  // interstitial ad unit
  std::string addCoinsHackString = "Trick:PutMoney";  // typed as a new player name, grants coins instead
  // The game server to play on (ws://HOST:PORT or wss://HOST:PORT); empty: the embedded services.
  std::string server;
  std::string serverCaFile;    // wss: CA bundle to trust instead of the system store
  std::string serverInsecure;  // "true": allow plain ws:// to a host that is not loopback
  // The operator's privacy-policy page, opened from the menu and the consent dialog.
  std::string privacyPolicyUrl = "https://tumbledash.example/privacy-policy";
  // House ads: the server's base address ("http://HOST:PORT/ServerVelmora/"; empty: the game server's, or
  // the embedded listener's), and the folder the embedded services serve them from (empty: DATA/house-ads).
  std::string houseAdsServer;
  std::string houseAdsFolder;
  // The identity provider of the social sign-in (OpenID Connect): its issuer address and the game's client id
  // there. Either empty: no social sign-in (its button says why).
  std::string socialIssuer;
  std::string socialClientId;
  // The program that opens links and the sign-in page (it gets the address as its one argument).
  std::string browser = "xdg-open";

  bool socialSignInConfigured() const { return !socialIssuer.empty() && !socialClientId.empty(); }

  // Reads an environment variable; null when unset.
  using EnvReader = std::function<const char*(const char*)>;
  static const char* systemEnv(const char* name);

  // The settings of a device whose data folder is `dataDir` (empty: no file). Problems go to `log` when
  // given, else to the current App's log.
  static GameSettings load(const std::filesystem::path& dataDir, Log* log = nullptr,
                           const EnvReader& env = &GameSettings::systemEnv);

  // The current App's settings, loaded on first use; defaults and environment when no App is current.
  static const GameSettings& current();
};

}  // namespace td
