/*
 * Supplies the fallback answers of SocialSdk: init and login just call back, while the query,
 * request and share calls carry an error text. They all go through later(), and an empty callback
 * posts nothing.
 */
#include "platform/services/social_sdk.h"

#include "platform/engine/app.h"

namespace td {

namespace {
// Answers on the current App between frames, like a real network would.
void later(std::function<void()> fn) {
  // Without a current App there is no queue to post to, so fn runs before the request returns.
  if (App* app = App::currentOrNull())
    app->post(std::move(fn));
  else
    fn();
}
constexpr const char* kNotAvailable = "the social network is not available";
}  // namespace

void SocialSdk::init(std::function<void()> onInitialised, std::function<void(bool)>) {
  if (onInitialised) later(std::move(onInitialised));
}

// The callback carries no outcome; isLoggedIn() stays false unless overridden.
void SocialSdk::logInWithReadPermissions(const std::vector<std::string>&, std::function<void()> callback) {
  if (callback) later(std::move(callback));
}

void SocialSdk::graphQuery(const std::string&, GraphMethod, std::function<void(const GraphResult&)> callback) {
  if (callback) later([callback] { callback(GraphResult{kNotAvailable, "", nullptr, nullptr}); });
}

void SocialSdk::appRequest(const std::string&, const std::optional<std::vector<std::string>>&,
                           std::function<void(const AppRequestResult&)> callback) {
  // cancelled stays false, so the caller sees a failure and not a player who backed out.
  if (callback) later([callback] { callback(AppRequestResult{false, kNotAvailable, ""}); });
}

void SocialSdk::shareLink(const std::string&, const std::string&, const std::string&,
                          std::function<void(const ShareResult&)> callback) {
  if (callback) later([callback] { callback(ShareResult{false, kNotAvailable, "", ""}); });
}

}  // namespace td
