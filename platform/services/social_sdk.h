// SocialSdk: the social network as the game calls it — set-up, login with read permissions, the current
// access token, graph queries, app requests (invitations) and link sharing. Every call is asynchronous and
// answers on the App thread between frames. The access token string is a secret: it goes to the backend
// (loginWithSocialToken, linkSocialAccount) and never into a log.
//
// Only the interface lives here; the binding comes with the social sign-in work. Methods are virtual with
// inert defaults (not initialised, not logged in, errors "not available") so a test double overrides only
// what it needs.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/picture.h"

namespace td {

struct SocialAccessToken {
  std::string userId;                    // the social network's user id
  std::string tokenString;               // secret
  std::vector<std::string> permissions;  // granted permissions (may be logged)
};

enum class GraphMethod { Get, Post, Delete };

struct GraphResult {
  std::string error;                // empty when none
  std::string rawResult;            // the answer as JSON text
  nlohmann::json resultDictionary;  // the answer parsed (an object, or null)
  Picture picture;                  // for picture queries; null otherwise
};

struct AppRequestResult {
  bool cancelled = false;
  std::string error;  // empty when none
  std::string rawResult;
};

struct ShareResult {
  bool cancelled = false;
  std::string error;   // empty when none
  std::string postId;  // empty when the network gave none
  std::string rawResult;
};

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;

  // onInitialised runs once set-up has finished, successfully or not; onHideGame(gameShown) runs when the
  // network's own screens cover (false) or uncover (true) the game.
  virtual void init(std::function<void()> onInitialised, std::function<void(bool gameShown)> onHideGame);
  virtual bool isInitialized() const { return false; }
  // Set-up has started and not finished yet (an init called now calls back when it has).
  virtual bool isInitializing() const { return false; }
  virtual void activateApp() {}
  // The callback runs after the network's login screen closes; then isLoggedIn() tells the outcome.
  virtual void logInWithReadPermissions(const std::vector<std::string>& permissions, std::function<void()> callback);
  virtual bool isLoggedIn() const { return false; }
  virtual std::optional<SocialAccessToken> currentAccessToken() const { return std::nullopt; }
  virtual void graphQuery(const std::string& query, GraphMethod method,
                          std::function<void(const GraphResult&)> callback);
  // recipients: none lets the player pick.
  virtual void appRequest(const std::string& message, const std::optional<std::vector<std::string>>& recipients,
                          std::function<void(const AppRequestResult&)> callback);
  virtual void shareLink(const std::string& contentUrl, const std::string& contentTitle,
                         const std::string& contentDescription, std::function<void(const ShareResult&)> callback);
};

}  // namespace td
