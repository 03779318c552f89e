/*
 * Signs a player in with an OpenID Connect provider, using the authorization code flow with PKCE.
 * init() fetches the discovery document on a worker thread; a sign-in then starts a loopback
 * listener, opens the browser and waits for the redirect. The listener's thread exchanges the code
 * for an ID token and posts the outcome to the App's thread, where the token is stored and the
 * callback runs. A generation number ties outcomes and timeouts to their attempt. Profile queries
 * are answered from the claims kept at sign-in, and invitations go out as private chat messages.
 */
#include "platform/services/oidc_social_sdk.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "contract/id_token.h"
#include "platform/engine/app.h"
#include "platform/net/http_client.h"
#include "platform/net/loopback_http_server.h"
#include "platform/services/chat_service.h"

namespace td {

namespace {

// Returns the random bytes as base64url text, which can stand in a URL. Throws when OpenSSL
// delivers no random bytes, so a sign-in never goes on with the zero-filled buffer.
std::string randomToken(size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no random source for the sign-in");
  return base64UrlEncode(raw);
}

// Returns the 32 raw digest bytes, not hex text, because the PKCE challenge is the base64url form
// of the bytes themselves.
std::string sha256(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// Removes every slash at the end, so "a//" becomes "a" and a path can be appended without doubling
// the slash.
std::string withoutTrailingSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// rfind with position 0 looks only at the start of the string, which makes this a prefix test; it
// is case-sensitive.
bool isHttp(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Both texts go into the HTML unescaped, so they must be fixed strings, as they are at each call
// here.
std::string page(const std::string& title, const std::string& line) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title +
         "</h1><p>" + line + "</p></body></html>\n";
}

// The first field of that name wins. A missing field and an empty one both give an empty string.
std::string fieldOf(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name) {
  for (const auto& [k, v] : fields)
    if (k == name) return v;
  return "";
}

// Uses the system clock because the result is compared with the token's exp claim, which counts
// seconds since the Unix epoch.
int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// What one sign-in needs on the listener's thread; fixed once the browser is opened.
struct OidcSocialSdk::Attempt {
  // Compared with State::generation on the App's thread; a difference means that a newer sign-in
  // has begun.
  uint64_t generation = 0;
  // redirectUri is filled in last, as it contains the port the listener was given.
  std::string state, nonce, verifier, redirectUri, tokenEndpoint, clientId, issuer, scope;
  // Set by the first redirect with the right state, so a page loaded again in the browser does not
  // redeem the code twice.
  std::atomic<bool> answered{false};
};

// Held by a shared pointer so that posted work can keep a weak one and find out, when it runs,
// whether the SDK still exists.
struct OidcSocialSdk::State : std::enable_shared_from_this<OidcSocialSdk::State> {
  State(App& a, OidcSettings s, OpenBrowser b) : app(a), settings(std::move(s)), openBrowser(std::move(b)) {}

  App& app;
  const OidcSettings settings;
  const OpenBrowser openBrowser;

  // --- the App's thread only
  bool initialised = false;
  // Together with initialised this gives three phases: both false is idle, only this one true is
  // running, both true is ready. A failed set-up returns to idle.
  bool initStarted = false;
  std::vector<std::function<void()>> initWaiters;  // inits called while the set-up runs
  std::string authorizationEndpoint, tokenEndpoint;
  std::optional<SocialAccessToken> token;
  nlohmann::json claims;
  // Seconds since the Unix epoch; 0 means the token named no expiry and is treated as not expired.
  int64_t expiresAt = 0;
  uint64_t generation = 0;
  std::unique_ptr<LoopbackHttpServer> listener;
  // Being set also marks a sign-in as waiting. The result, the timeout and a newer sign-in each
  // take it out when they end the attempt, so whichever comes later finds it empty.
  std::function<void()> pendingCallback;

  // --- the worker: network calls off the App's thread, in order
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  std::thread worker;

  void enqueue(std::function<void()> job) {
    {
      std::lock_guard lock(mutex);
      // The thread starts with the first job. It then waits for the mutex held here, so it cannot
      // look at the queue before the job is in it.
      if (!worker.joinable()) worker = std::thread([this] { run(); });
      jobs.push_back(std::move(job));
    }
    wake.notify_one();
  }
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || !jobs.empty(); });
        // Stopping comes before queued work: jobs that have not begun are dropped.
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs outside the lock, so enqueue() on the App's thread does not wait for a network call.
      job();
    }
  }
  // Runs `fn` on the App's thread, unless this SDK has gone by then.
  void onAppThread(std::function<void(State&)> fn) {
    std::weak_ptr<State> weak = weak_from_this();
    app.post([weak, fn = std::move(fn)] {
      if (auto s = weak.lock()) fn(*s);
    });
  }
  void stop() {
    if (listener) listener->stop();
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    // Waits for a job that is already running, which may be a fetch. The set-up job uses State
    // through a plain reference, so State must not go before it ends.
    if (worker.joinable()) worker.join();
  }
};

OidcSocialSdk::OidcSocialSdk(App& app, OidcSettings settings, OpenBrowser openBrowser)
    : state_(std::make_shared<State>(app, std::move(settings), std::move(openBrowser))) {}

// The worker has to be joined before State is destroyed, because destroying a joinable std::thread
// terminates the program.
OidcSocialSdk::~OidcSocialSdk() { state_->stop(); }

std::string OidcSocialSdk::scopesFor(const std::vector<std::string>& permissions) {
  // OpenID Connect requires the openid scope. Known permissions are added once and others are
  // ignored: public_profile, email, email and user_friends give "openid profile email".
  std::string scopes = "openid";
  for (const auto& p : permissions) {
    if (p == "public_profile" && scopes.find(" profile") == std::string::npos) scopes += " profile";
    else if (p == "email" && scopes.find(" email") == std::string::npos) scopes += " email";
  }
  return scopes;
}

// ------------------------------------------------------------------------------------------ set-up

void OidcSocialSdk::init(std::function<void()> onInitialised, std::function<void(bool)>) {
  State& s = *state_;
  if (s.initialised) {
    // Posted rather than called, so the callback does not run inside init() even when nothing is
    // left to do.
    if (onInitialised) s.app.post(std::move(onInitialised));
    return;
  }
  if (s.initStarted) {  // the set-up is on its way: this caller hears when it has ended, as the first does
    if (onInitialised) s.initWaiters.push_back(std::move(onInitialised));
    return;
  }
  s.initStarted = true;
  const std::string issuer = s.settings.issuer;
  s.enqueue([&s, issuer, onInitialised] {
    const std::string url = withoutTrailingSlash(issuer) + "/.well-known/openid-configuration";
    HttpReply reply = httpFetch(HttpRequest{.url = url});
    std::string why, authorization, tokenUrl;
    if (!reply.ok()) {
      why = reply.error.empty() ? "status " + std::to_string(reply.status) : reply.error;
    } else {
      // Parsing without exceptions turns a malformed body into a value that is not an object, so
      // the next check catches it instead of an exception ending the worker thread.
      const auto doc = nlohmann::json::parse(reply.body, nullptr, false);
      if (!doc.is_object()) why = "the discovery document is not a JSON object";
      else if (textClaim(doc, "issuer") != issuer) why = "the discovery document names another issuer";
      else {
        // The issuer matched exactly, trailing slash included, since only the URL was trimmed.
        // Both endpoints are needed: one for the browser, one for redeeming the code.
        authorization = textClaim(doc, "authorization_endpoint");
        tokenUrl = textClaim(doc, "token_endpoint");
        if (!isHttp(authorization) || !isHttp(tokenUrl)) why = "the discovery document has no http(s) endpoints";
      }
    }
    // The worker only gathers values; the fields of State are written on the App's thread, where
    // they are read.
    s.onAppThread([why, authorization, tokenUrl, onInitialised](State& st) {
      if (why.empty()) {
        st.authorizationEndpoint = authorization;
        st.tokenEndpoint = tokenUrl;
        st.initialised = true;
        st.app.log().info("Identity provider ready: " + st.settings.issuer);
      } else {
        st.app.log().error("Identity provider " + st.settings.issuer + " unusable: " + why);
        st.initStarted = false;  // a later init tries again
      }
      // Moved out first, so a callback that calls init() again adds to a fresh list and not to the
      // one being walked. The callbacks run after a failure too, so callers learn the outcome from
      // isInitialized().
      auto waiters = std::move(st.initWaiters);
      st.initWaiters.clear();
      if (onInitialised) onInitialised();
      for (auto& waiter : waiters) waiter();
    });
  });
}

bool OidcSocialSdk::isInitialized() const { return state_->initialised; }

bool OidcSocialSdk::isInitializing() const { return state_->initStarted && !state_->initialised; }

void OidcSocialSdk::activateApp() { state_->app.log().info("Identity provider: app activated"); }

// ------------------------------------------------------------------------------------------ sign-in

void OidcSocialSdk::logInWithReadPermissions(const std::vector<std::string>& permissions,
                                             std::function<void()> callback) {
  State& s = *state_;
  if (s.pendingCallback) finishAttempt(s.generation);  // a newer sign-in replaces a waiting one
  if (!s.initialised) {
    s.app.log().error("Sign-in not started: the identity provider is not set up");
    // The callback carries no result; the caller has to look at the login state to see how it
    // ended.
    if (callback) s.app.post(std::move(callback));
    return;
  }
  auto attempt = std::make_shared<Attempt>();
  // Raising the number makes every outcome or timeout still queued from earlier attempts stale.
  attempt->generation = ++s.generation;
  attempt->state = randomToken(16);
  attempt->nonce = randomToken(16);
  // The browser only ever carries the hash of this value; the value itself goes out with the token
  // request, which shows that both come from the same client. 32 bytes make 43 base64url
  // characters without padding, the shortest verifier PKCE allows.
  attempt->verifier = randomToken(32);
  attempt->tokenEndpoint = s.tokenEndpoint;
  attempt->clientId = s.settings.clientId;
  attempt->issuer = s.settings.issuer;
  attempt->scope = scopesFor(permissions);
  App* app = &s.app;
  std::weak_ptr<State> weak = state_;

  // The redirect: checked on the listener's thread, where the code is redeemed at once (the browser's page
  // then says how the sign-in ended); the result goes to the App's thread.
  auto handler = [attempt, app, weak](const HttpServerRequest& request) -> HttpServerResponse {
    if (request.path != "/callback") return {404, "text/plain; charset=utf-8", "Not found\n", ""};
    const auto query = formDecode(request.query);
    // Checked before the attempt is marked as answered, so a request that does not belong to it
    // cannot use it up.
    if (fieldOf(query, "state") != attempt->state) {
      app->post([app] { app->log().error("Sign-in redirect dropped: it is not the one this game started"); });
      return {400, "text/html; charset=utf-8", page("Sign-in not recognised", "This sign-in was not started here."), ""};
    }
    // exchange() returns the old value: the first redirect gets false and goes on, later ones get
    // true and stop here.
    if (attempt->answered.exchange(true))
      return {400, "text/html; charset=utf-8", page("Already answered", "This sign-in has already ended."), ""};
    // Hands the outcome to the App's thread; an empty error means success. The values are copied
    // into the posted work because the handler may have returned by then.
    const auto post = [&](std::string error, std::string idToken, nlohmann::json claims, std::string scope) {
      const uint64_t generation = attempt->generation;
      app->post([weak, generation, error, idToken, claims, scope] {
        auto s = weak.lock();
        // Drops the outcome when the SDK has gone, a newer sign-in has started or the timeout has
        // already ended this one.
        if (!s || s->generation != generation || !s->pendingCallback) return;
        if (!error.empty()) s->app.log().error("Sign-in failed: " + error);
        if (error.empty()) {
          SocialAccessToken t;
          t.userId = textClaim(claims, "sub");
          t.tokenString = idToken;
          size_t at = 0;
          // Splits at spaces and skips empty parts. With "openid  email" (two spaces) the first
          // part is 0 to 6, the second is empty at 7, and the third is 8 to 13, which gives two
          // permissions.
          while (at < scope.size()) {
            size_t end = scope.find(' ', at);
            if (end == std::string::npos) end = scope.size();
            if (end > at) t.permissions.push_back(scope.substr(at, end - at));
            at = end + 1;
          }
          s->token = std::move(t);
          s->claims = claims;
          s->expiresAt = claims.contains("exp") && claims["exp"].is_number() ? claims["exp"].get<int64_t>() : 0;
        }
        if (s->listener) s->listener->stop();
        // Taken out and cleared before it runs, so a callback that starts another sign-in does not
        // find this one still waiting.
        auto callback = std::move(s->pendingCallback);
        s->pendingCallback = nullptr;
        if (callback) callback();
      });
    };
    if (const std::string error = fieldOf(query, "error"); !error.empty()) {
      // The provider's refusal brings no code to redeem, so the attempt ends here without a token
      // request.
      post("the provider answered " + error, "", nullptr, "");
      return {200, "text/html; charset=utf-8", page("Sign-in not completed", "You can return to the game."), ""};
    }
    const std::string code = fieldOf(query, "code");
    // Blocks the listener's thread, not the App's. redirect_uri must repeat the one from the
    // browser request, and the provider compares the hash of code_verifier with the challenge it
    // was given there.
    HttpReply reply = httpFetch(HttpRequest{.method = "POST",
                                            .url = attempt->tokenEndpoint,
                                            .body = formEncode({{"grant_type", "authorization_code"},
                                                                {"code", code},
                                                                {"redirect_uri", attempt->redirectUri},
                                                                {"client_id", attempt->clientId},
                                                                {"code_verifier", attempt->verifier}}),
                                            .headers = {"Accept: application/json"}});
    // The requested scopes count as granted unless the token answer names its own.
    std::string why, idToken, scope = attempt->scope;
    nlohmann::json claims;
    if (!reply.ok()) {
      why = "the token request failed (" + (reply.error.empty() ? "status " + std::to_string(reply.status) : reply.error) + ")";
    } else {
      const auto doc = nlohmann::json::parse(reply.body, nullptr, false);
      idToken = doc.is_object() ? textClaim(doc, "id_token") : "";
      if (doc.is_object() && !textClaim(doc, "scope").empty()) scope = textClaim(doc, "scope");
      std::string form;
      auto decoded = decodeCompactToken(idToken, &form);
      // The checks stop at the first failure, and claims is filled only when all have passed. The
      // nonce ties the token to this attempt, the audience ties it to this client.
      if (!decoded) why = "the token answer holds no readable ID token (" + form + ")";
      else if (textClaim(decoded->claims, "nonce") != attempt->nonce) why = "the ID token belongs to another sign-in";
      else if (textClaim(decoded->claims, "iss") != attempt->issuer) why = "the ID token names another issuer";
      else if (!audienceNames(decoded->claims, attempt->clientId)) why = "the ID token is for another client";
      else if (textClaim(decoded->claims, "sub").empty()) why = "the ID token names nobody";
      else claims = decoded->claims;
    }
    // A token that failed a check is not passed on with the error.
    if (!why.empty()) idToken.clear();
    post(why, idToken, claims, scope);
    return why.empty()
               ? HttpServerResponse{200, "text/html; charset=utf-8",
                                    page("Signed in to Tumbledash", "You can close this window and return to the game."), ""}
               : HttpServerResponse{200, "text/html; charset=utf-8",
                                    page("Sign-in failed", "Return to the game and try again."), ""};
  };
  auto listener = std::make_unique<LoopbackHttpServer>(handler, [app](const std::string& line) {
    app->post([app, line] { app->log().error(line); });
  });
  std::string why;
  const int port = listener->start(&why);
  // Port 0 means the listener did not start. Nothing has been stored in State for this attempt yet
  // except the raised generation.
  if (port == 0) {
    s.app.log().error("Sign-in not started: no loopback port for the redirect (" + why + ")");
    if (callback) s.app.post(std::move(callback));
    return;
  }
  attempt->redirectUri = "http://127.0.0.1:" + std::to_string(port) + "/callback";
  s.listener = std::move(listener);
  s.pendingCallback = std::move(callback);
  // An endpoint that already has a query is continued with "&": one ending in "?a=b" goes on as
  // "?a=b&response_type=code".
  const std::string url = s.authorizationEndpoint + (s.authorizationEndpoint.find('?') == std::string::npos ? "?" : "&") +
                          formEncode({{"response_type", "code"},
                                      {"client_id", attempt->clientId},
                                      {"redirect_uri", attempt->redirectUri},
                                      {"scope", attempt->scope},
                                      {"state", attempt->state},
                                      {"nonce", attempt->nonce},
                                      {"code_challenge", base64UrlEncode(sha256(attempt->verifier))},
                                      {"code_challenge_method", "S256"}});
  // Only the endpoint is logged, because the full URL carries the state and nonce of the attempt.
  s.app.log().info("Sign-in opened in the browser: " + s.authorizationEndpoint);
  const uint64_t generation = attempt->generation;
  // The timeout is not cancelled when the sign-in ends sooner; it still runs, and the generation
  // and pendingCallback tests make it do nothing.
  s.app.post(
      [weak, generation] {
        auto st = weak.lock();
        if (!st || st->generation != generation || !st->pendingCallback) return;
        st->app.log().error("Sign-in not finished in the browser in time");
        if (st->listener) st->listener->stop();
        auto cb = std::move(st->pendingCallback);
        st->pendingCallback = nullptr;
        if (cb) cb();
      },
      s.settings.signInTimeoutSeconds);
  // Comes last, so the listener, the callback and the timeout are in place however quickly the
  // redirect arrives.
  if (s.openBrowser) s.openBrowser(url);
}

// Ends a waiting attempt without a result. The callback is posted, so the replaced caller does not
// run in the middle of the new sign-in.
void OidcSocialSdk::finishAttempt(uint64_t generation) {
  State& s = *state_;
  if (s.generation != generation) return;
  if (s.listener) s.listener->stop();
  auto cb = std::move(s.pendingCallback);
  s.pendingCallback = nullptr;
  if (cb) s.app.post(std::move(cb));
}

bool OidcSocialSdk::isLoggedIn() const {
  const State& s = *state_;
  // With expiresAt at 1000 the player counts as signed in at 999 and no longer at 1000.
  return s.token && (s.expiresAt == 0 || s.expiresAt > nowSeconds());
}

std::optional<SocialAccessToken> OidcSocialSdk::currentAccessToken() const {
  // An expired token stays in State but is not handed out.
  return isLoggedIn() ? state_->token : std::nullopt;
}

// ------------------------------------------------------------------------------------------ profile

void OidcSocialSdk::graphQuery(const std::string& query, GraphMethod method,
                               std::function<void(const GraphResult&)> callback) {
  State& s = *state_;
  GraphResult result;
  std::string path = query;
  // Makes "/me?fields=name" and "me?fields=name" the same query.
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  if (method != GraphMethod::Get) {
    result.error = "only reading queries are answered";
  } else if (!isLoggedIn()) {
    result.error = "nobody is signed in with the identity provider";
  } else if (path == "me?fields=name") {
    std::string name = textClaim(s.claims, "name");
    // The name claim is optional, so the user name stands in for it; if both are missing, the
    // answer is an empty name and not an error.
    if (name.empty()) name = textClaim(s.claims, "preferred_username");
    result.resultDictionary = {{"name", name}};
  } else if (path.rfind("me?fields=picture", 0) == 0) {
    // Matched by prefix, so a query that also asks for a picture size is accepted, but the size
    // has no effect. The URL is returned nested as picture, data, url.
    const std::string picture = textClaim(s.claims, "picture");
    if (picture.empty()) result.error = "the identity provider gave no picture";
    else result.resultDictionary = {{"picture", {{"data", {{"url", picture}}}}}};
  } else {
    result.error = "query not supported: " + query;
  }
  // rawResult is filled only for an answered query; the callback gets errors in the same result
  // object.
  if (result.error.empty()) result.rawResult = result.resultDictionary.dump();
  if (callback) s.app.post([callback, result] { callback(result); });
}

// ------------------------------------------------------------------------------------------ invitations

void OidcSocialSdk::appRequest(const std::string& message, const std::optional<std::vector<std::string>>& recipients,
                               std::function<void(const AppRequestResult&)> callback) {
  State& s = *state_;
  AppRequestResult result;
  if (!recipients || recipients->empty()) {
    // There is no player picker here, so a request without recipients is reported as cancelled,
    // with a hint for the player.
    result.cancelled = true;
    result.error = "choose the players to invite in the friends list";
  } else if (ChatService* chat = s.app.get<ChatService>(); !chat || chat->state() != ChatState::Connected) {
    result.error = "the chat service is not connected";
  } else {
    nlohmann::json sent = nlohmann::json::array();
    for (const auto& id : *recipients) {
      // Each recipient is tried even if an earlier one failed. With three recipients and one
      // refusal, "to" lists two ids and error stays empty; only a request with no message accepted
      // is an error.
      if (chat->sendPrivateMessage(id, message)) sent.push_back(id);
      else s.app.log().error("Invitation not sent to " + id);
    }
    if (sent.empty()) result.error = "no invitation could be sent";
    result.rawResult = nlohmann::json{{"to", sent}}.dump();
  }
  if (callback) s.app.post([callback, result] { callback(result); });
}

void OidcSocialSdk::shareLink(const std::string& contentUrl, const std::string&, const std::string&,
                              std::function<void(const ShareResult&)> callback) {
  State& s = *state_;
  s.app.platform().shareText(contentUrl);
  s.app.platform().openUrl(contentUrl);
  // The result is the same whatever the platform did with the link, as neither call above reports
  // back here. The two unnamed parameters are not used.
  ShareResult result{false, "", "", nlohmann::json{{"link", contentUrl}}.dump()};
  if (callback) s.app.post([callback, result] { callback(result); });
}

}  // namespace td
