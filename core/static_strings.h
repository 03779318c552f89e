// StaticStrings: the game's fixed settings, read by name from everywhere — the coin economy (starting coins,
// rewards, stakes, shop prices), the chat phrase lists, the texts the game shares or shows in fixed places,
// the local settings keys and a few timings and switches. None of them changes while the game runs.
//
// The operator's account identifiers and the hidden coins text are settings (GameSettings, read from the
// device's configuration); they are functions here because their value comes from the current App's settings.
//
// The text constants are std::string so they pass straight to Prefs and the widgets; do not read them from
// another translation unit's static initialiser.
#pragma once

#include <array>
#include <string>

namespace td {

struct StaticStrings {
  // --- operator's accounts with the hosted services (GameSettings)
  static const std::string& BackendTitleId();  // backend title, passed to every login
  static const std::string& RoomServiceAppId();     // room service application
  static const std::string& ChatServiceAppId();    // chat service application (normally RoomServiceAppId)
  static const std::string& adUnitId();  // interstitial ad unit
  // Typed as a new player name in the main menu, it grants coins instead of renaming.
  static const std::string& addCoinsHackString();

  // --- coins and rewards
  static constexpr int initCoinsCountGuest = 5000;        // new guest or e-mail account
  static constexpr int initCoinsCountSocial = 20000;    // new account made through the social network
  static constexpr int CoinsForLinkToSocial = 15000;    // linking the account to the social network
  static constexpr int rewardForVideoAd = 250;            // rewarded video watched to its end
  static constexpr int rewardCoinsForFriendInvite = 250;  // social invitation sent and not cancelled
  static constexpr int rewardCoinsForShareViaSocial = 50;
  static constexpr int showLeaderboardsPlayersCount = 100;  // rows asked for in the coins leaderboard

  // --- stakes of the tables: bidValues[i] is shown as bidValuesStrings[i], index 0 the smallest.
  static constexpr int kBidCount = 8;
  static constexpr std::array<int, kBidCount> bidValues = {500, 2000, 10000, 50000, 250000, 1000000, 2000000, 5000000};
  static inline const std::array<std::string, kBidCount> bidValuesStrings = {"500",  "2000", "10k", "50k",
                                                                             "250k", "1M",   "2M",  "5M"};

  // --- shop prices, indexed by pack number (chat packs and emoji packs are counted separately)
  static constexpr std::array<int, 6> chatPrices = {1000, 5000, 10000, 50000, 100000, 250000};
  static constexpr std::array<int, 5> emojisPrices = {1000, 5000, 10000, 50000, 100000};

  // --- chat: the packs sold in the shop (name and its six phrases, same index) and the free phrases
  static constexpr int kChatPackCount = 6;
  static constexpr int kPhrasesPerChatPack = 6;
  static inline const std::array<std::string, kChatPackCount> chatNames = {"Motivate", "Emoticons", "Cheers",
                                                                           "Gags",     "Laughing",  "Talking"};
  static inline const std::array<std::array<std::string, kPhrasesPerChatPack>, kChatPackCount> chatMessagesExtended = {{
      {"Never give up", "You can do it", "I know you have it in you!", "You play like a pro!", "You can win now!",
       "You're great!"},
      {":)", ":(", ":o", ";D", ":P", ":|"},
      {"Keep it going", "Go opponents!", "Fabulastic", "You're awesome", "Best shot ever", "That was amazing"},
      {"OMG", "LOL", "ROFL", "O'RLY?!", "CYA", "YOLO"},
      {"Hahaha!!!", "Ho ho ho!!!", "Mwhahahaa", "Jejeje", "Booooo!", "Muuuuuuuhhh!"},
      {"Yes", "No", "I don't know", "Maybe", "Definitely", "Of course"},
  }};
  static inline const std::array<std::string, 18> chatMessages = {"Please don't kill",
                                                                  "Play Fast",
                                                                  "I will eat you",
                                                                  "You are good",
                                                                  "Well played",
                                                                  "Today is your day",
                                                                  "Hehehe",
                                                                  "Unlucky",
                                                                  "Thanks",
                                                                  "Yeah",
                                                                  "Remove Blockade",
                                                                  "Good Game",
                                                                  "Oops",
                                                                  "Today is my day",
                                                                  "All the best",
                                                                  "Hi",
                                                                  "Hello",
                                                                  "Nice move"};

  // --- texts sent or shown
  static inline const std::string socialShareLinkTitle = "I'm playing Tumbledash!. Available on Android and iOS.";
  static inline const std::string SharePrivateLinkMessage = "Join me in Tumbledash. My PRIVATE ROOM CODE is:";
  static inline const std::string SharePrivateLinkMessage2 = "Download Tumbledash from:";
  // The second half of a private room's share text on the desktop: how to join with the code (a store page
  // means nothing here).
  static inline const std::string SharePrivateLinkHowToJoin =
      "To join: open Tumbledash, tap Join by Code in the main menu and enter the code.";
  // The game's page in the app store; it ends with the application identifier.
  static inline const std::string StorePageAddress = "market://details?id=com.tumbledash.mobile";
  static inline const std::string ShareScreenShotText =
      "I finished game in Tumbledash. It's my score :-) Join me and download Tumbledash:";
  static inline const std::string socialInviteMessage = "Come play this great game!";
  static inline const std::string waitingForOpponent = "Waiting for your opponent";
  // Backend statistic holding each player's coins, and the leaderboard read from it.
  static inline const std::string leaderboardName = "coinsLeaderboard";

  // --- local settings keys (integer switches: 0 = enabled, the default of every read)
  static inline const std::string SoundsKey = "EnableSounds";
  static inline const std::string VibrationsKey = "EnableVibrations";
  static inline const std::string NotificationsKey = "EnableNotifications";
  static inline const std::string FriendsRequestesKey = "EnableFriendsRequestes";
  static inline const std::string PrivateRoomKey = "EnablePrivateRoomRequestes";

  // --- timing (seconds) and switches
  // The room's master fills empty seats with bots after waiting this long for further players.
  static constexpr float WaitTimeUntilStartWithBots = 5.0f;
  // Room-service background timeout during public matchmaking: leaving the app drops the connection at once.
  static constexpr float roomDisconnectTimeout = 0.2f;
  // Room-service background timeout everywhere else (session start, private rooms, after a match).
  static constexpr float roomDisconnectTimeoutLong = 300.0f;
  static constexpr bool isFourPlayerModeEnabled = true;  // false: four-seat tables are asked for as two
  static constexpr bool hideCoinsTabInShop = false;
};

}  // namespace td
