// Forward declarations of the long-lived components that register themselves in GameManager when they start.
// Each is defined by the layer that owns it (online/, menu/, match/); GameManager only holds references.
#pragma once

namespace td {

class SessionManager;                   // session manager: login, rooms, records (online/)
class SignInFront;                  // social sign-in front (menu/)
class FriendsMenu;              // friends and leaderboard menu (menu/)
class InitMenuScript;                   // main menu (menu/)
class ControlAvatars;                   // matchmaking screen (online/)
class AdsController;                    // interstitial waterfall (menu/)
class InterstitialAdsControllerScript;  // house and network interstitials (menu/)
class AdController;            // the one entry for asking for an ad (menu/)
class ConnectionLostController;         // connection-lost dialog (online/)
class ChatService;                      // chat connection of the session (platform/services)

}  // namespace td
