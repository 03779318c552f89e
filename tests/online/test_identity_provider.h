// A small OpenID Connect identity provider run by the tests on loopback: a real RSA signing key, its
// discovery document and published keys over HTTP, a login page whose form a browser stand-in submits,
// the authorization-code flow with PKCE (S256) and ID tokens signed RS256. It also signs tokens on demand
// (another key, another audience, expired) for the backend's refusals.
#pragma once

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "contract/id_token.h"
#include "platform/net/http_client.h"
#include "platform/net/loopback_http_server.h"

namespace td::testing {

// An RSA key pair of 2048 bits.
class SigningKey {
 public:
  // Generation is slow work done once per object, and a null result throws, so every constructed
  // key can sign and publish itself without checking again.
  explicit SigningKey(std::string kid) : kid_(std::move(kid)), key_(EVP_RSA_gen(2048)) {
    if (!key_) throw std::runtime_error("no RSA key");
  }
  ~SigningKey() { EVP_PKEY_free(key_); }
  // The object alone owns key_. A copy would hold the same pointer and the two destructors would
  // free it twice.
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  const std::string& kid() const { return kid_; }

  // Holds the public half only: modulus and exponent. Its kid is the one sign() puts in the header
  // by default, which is how a verifier picks this entry.
  nlohmann::json jwk() const {
    return {{"kty", "RSA"}, {"use", "sig"}, {"alg", "RS256"}, {"kid", kid_},
            {"n", base64UrlEncode(param(OSSL_PKEY_PARAM_RSA_N))}, {"e", base64UrlEncode(param(OSSL_PKEY_PARAM_RSA_E))}};
  }

  // A compact JWT of `claims`, signed RS256 under this key (header kid: `kidOverride` when given).
  std::string sign(const nlohmann::json& claims, const std::string& kidOverride = "") const {
    // An override changes only the name in the header. The signature still comes from key_, so a
    // token can claim another key's kid and fail verification under that key.
    const nlohmann::json header = {{"alg", "RS256"}, {"typ", "JWT"}, {"kid", kidOverride.empty() ? kid_ : kidOverride}};
    // The signature covers this encoded text, dot included, not the JSON itself. Both parts must
    // go into the token exactly as signed here.
    const std::string input = base64UrlEncode(header.dump()) + "." + base64UrlEncode(claims.dump());
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    size_t length = 0;
    std::string signature;
    // With a null output the call only reports the space needed, 256 bytes for a 2048-bit key. No
    // padding is set because RSA's default here, PKCS#1 v1.5, is the one RS256 requires.
    if (EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, key_) == 1 &&
        EVP_DigestSign(md, nullptr, &length, reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1) {
      signature.resize(length);
      EVP_DigestSign(md, reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(input.data()), input.size());
      // The second call writes the real length back, and the string is cut to it.
      signature.resize(length);
    }
    EVP_MD_CTX_free(md);
    return input + "." + base64UrlEncode(signature);
  }

 private:
  // Since bn starts null, OpenSSL allocates the number and it must be freed here. BN_num_bytes
  // counts no leading zero bytes, which is the form a JWK wants: an exponent of 65537 becomes the
  // three bytes 01 00 01.
  std::string param(const char* name) const {
    BIGNUM* bn = nullptr;
    EVP_PKEY_get_bn_param(key_, name, &bn);
    std::string out(BN_num_bytes(bn), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
    BN_free(bn);
    return out;
  }
  std::string kid_;
  EVP_PKEY* key_;
};

// The login name is the key in users_, not a field here, so what is typed on the page can differ
// from the sub a token carries.
struct ProviderUser {
  std::string sub, name, picture;
};

// A sign-in passes through three requests: /authorize checks the request and returns a form,
// /login turns the form into a Grant stored under a new code, and /token trades that code for a
// signed ID token. The provider keeps nothing between the first two, as the form itself carries
// the values.
class TestIdentityProvider {
 public:
  explicit TestIdentityProvider(std::string clientId)
      : clientId_(std::move(clientId)), server_([this](const HttpServerRequest& r) { return handle(r); }) {
    // The port is known only once the server runs, so issuer_ is filled in after start(). The
    // handler captures this, and by now all members it uses are constructed.
    const int port = server_.start();
    if (port == 0) throw std::runtime_error("the test provider has no port");
    issuer_ = "http://127.0.0.1:" + std::to_string(port);
  }

  const std::string& issuer() const { return issuer_; }
  const std::string& clientId() const { return clientId_; }
  const SigningKey& key() const { return key_; }
  // May be called while the server is answering, hence the lock. A second call with the same login
  // replaces the user.
  void addUser(const std::string& login, ProviderUser user) {
    std::lock_guard lock(mutex_);
    users_[login] = std::move(user);
  }
  int keyFetches() const { return keyFetches_; }
  int tokensIssued() const { return tokensIssued_; }

  // The claims of an ID token for `sub` as this provider issues them.
  nlohmann::json claimsFor(const std::string& sub, int64_t lifetimeSeconds = 600) const {
    // One reading of the clock serves both times, so exp minus iat is exactly the lifetime. A
    // negative lifetime gives an expired token: -60 puts exp a minute before iat.
    const int64_t now = nowSeconds();
    return {{"iss", issuer_}, {"aud", clientId_}, {"sub", sub}, {"iat", now}, {"exp", now + lifetimeSeconds}};
  }

  static int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }

 private:
  // What /login remembers for /token: redirectUri and challenge are compared there, nonce and
  // scope are handed on, and used marks a code already redeemed.
  struct Grant {
    std::string login, redirectUri, nonce, challenge, scope;
    bool used = false;
  };

  static HttpServerResponse json(const nlohmann::json& doc, int status = 200) {
    return {status, "application/json", doc.dump(), ""};
  }
  // The first match wins. A missing field and an empty one both give "", so callers refuse them
  // alike.
  static std::string field(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name) {
    for (const auto& [k, v] : fields)
      if (k == name) return v;
    return "";
  }
  // Works one character at a time, so the & of an inserted entity is not escaped again: a"&b
  // becomes a&quot;&amp;b. BrowserStandIn::visit undoes these three, and the two must change
  // together.
  static std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '"') out += "&quot;";
      else if (c == '<') out += "&lt;";
      else if (c == '&') out += "&amp;";
      else out += c;
    }
    return out;
  }

  HttpServerResponse handle(const HttpServerRequest& r) {
    if (r.path == "/.well-known/openid-configuration")
      return json({{"issuer", issuer_},
                   {"authorization_endpoint", issuer_ + "/authorize"},
                   {"token_endpoint", issuer_ + "/token"},
                   {"jwks_uri", issuer_ + "/jwks"},
                   {"response_types_supported", {"code"}},
                   {"code_challenge_methods_supported", {"S256"}},
                   {"id_token_signing_alg_values_supported", {"RS256"}}});
    if (r.path == "/jwks") {
      ++keyFetches_;
      return json({{"keys", {key_.jwk()}}});
    }
    if (r.path == "/authorize" && r.method == "GET") return loginPage(formDecode(r.query));
    if (r.path == "/login" && r.method == "POST") return login(formDecode(r.body));
    if (r.path == "/token" && r.method == "POST") return token(formDecode(r.body));
    return {404, "text/plain", "not found\n", ""};
  }

  HttpServerResponse loginPage(const std::vector<std::pair<std::string, std::string>>& q) {
    const std::string redirect = field(q, "redirect_uri");
    // rfind from position 0 tests only the start of the text, so the loopback prefix appearing
    // later in an address does not count. PKCE is compulsory: no challenge, no form.
    if (field(q, "client_id") != clientId_ || field(q, "response_type") != "code" ||
        field(q, "code_challenge_method") != "S256" || field(q, "code_challenge").empty() ||
        redirect.rfind("http://127.0.0.1:", 0) != 0)
      return {400, "text/plain", "bad authorization request\n", ""};
    std::string form = "<html><body><form method=\"post\" action=\"/login\">";
    // These fields bring the request to login(). client_id is left out, being checked here and
    // again by token(). The attribute order and quoting are what the regex in visit() matches.
    for (const char* name : {"redirect_uri", "state", "nonce", "code_challenge", "scope"})
      form += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + escape(field(q, name)) + "\">";
    form += "<input type=\"text\" name=\"username\"><button type=\"submit\">Sign in</button></form></body></html>";
    return {200, "text/html", form, ""};
  }

  // There is no password: any username given to addUser signs in, and others get 401.
  HttpServerResponse login(const std::vector<std::pair<std::string, std::string>>& f) {
    std::lock_guard lock(mutex_);
    if (!users_.count(field(f, "username"))) return {401, "text/plain", "unknown user\n", ""};
    // Codes run code-1, code-2 and so on, counted under the lock, so none repeats within one
    // provider.
    const std::string code = "code-" + std::to_string(++codes_);
    grants_[code] = Grant{field(f, "username"), field(f, "redirect_uri"), field(f, "nonce"),
                          field(f, "code_challenge"), field(f, "scope")};
    // state goes back unchanged so the client can match this answer to its own request.
    const std::string location =
        field(f, "redirect_uri") + "?" + formEncode({{"code", code}, {"state", field(f, "state")}});
    return {302, "text/plain", "", location};
  }

  HttpServerResponse token(const std::vector<std::pair<std::string, std::string>>& f) {
    // Held for the whole exchange, so two requests with the same code cannot both find it unused.
    std::lock_guard lock(mutex_);
    auto it = grants_.find(field(f, "code"));
    // The end() test must stay ahead of the parts that read it->second.
    if (field(f, "grant_type") != "authorization_code" || it == grants_.end() || it->second.used ||
        field(f, "client_id") != clientId_ || field(f, "redirect_uri") != it->second.redirectUri)
      return json({{"error", "invalid_grant"}}, 400);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    const std::string verifier = field(f, "code_verifier");
    // S256 hashes the verifier's text, and the 32 raw digest bytes, base64url encoded, must equal
    // the challenge sent to /authorize.
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    if (base64UrlEncode(std::string(reinterpret_cast<char*>(digest), sizeof digest)) != it->second.challenge)
      return json({{"error", "invalid_grant"}, {"error_description", "PKCE verification failed"}}, 400);
    // Set only once all checks have passed, so a refused request does not spend the code.
    it->second.used = true;
    // at() finds the login because login() stores grants for known users only and users are not
    // removed.
    const ProviderUser& user = users_.at(it->second.login);
    nlohmann::json claims = claimsFor(user.sub);
    claims["nonce"] = it->second.nonce;
    claims["name"] = user.name;
    claims["picture"] = user.picture;
    ++tokensIssued_;
    // expires_in repeats the default lifetime of claimsFor(), so the two have to change together.
    return json({{"access_token", "at-" + it->first}, {"token_type", "Bearer"}, {"expires_in", 600},
                 {"scope", it->second.scope}, {"id_token", key_.sign(claims)}});
  }

  std::string clientId_;
  std::string issuer_;
  SigningKey key_{"provider-key-1"};
  // Guards users_, grants_ and codes_. The counters are atomic instead, so tests read them without
  // it.
  std::mutex mutex_;
  std::map<std::string, ProviderUser> users_;
  std::map<std::string, Grant> grants_;
  int codes_ = 0;
  std::atomic<int> keyFetches_{0}, tokensIssued_{0};
  LoopbackHttpServer server_;  // last: it stops before the rest goes
};

// The system browser as the tests see it: opens an address, signs in on the provider's login page as
// `login`, and follows the provider's redirect to the game's loopback address. Each opening runs on a
// thread of its own (a browser does not block the game); `pages` keeps the last page each one saw.
class BrowserStandIn {
 public:
  // Copied when open() is called, so set it first; a later change does not touch visits already
  // running.
  std::string login;
  ~BrowserStandIn() { join(); }
  void open(const std::string& url) {
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
    threads_.emplace_back([this, url, user = login] { visit(url, user); });
  }
  // The threads are moved out under the lock but joined without it, because visit() takes mutex_
  // to store its page and would otherwise wait forever. Afterwards pages() holds the result of
  // each earlier open().
  void join() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
  }
  std::vector<std::string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  // Pages are in the order visits finished, which need not be the order of opened().
  std::vector<std::string> pages() {
    std::lock_guard lock(mutex_);
    return pages_;
  }

 private:
  void visit(const std::string& url, const std::string& user) {
    HttpReply page = httpFetch(HttpRequest{.url = url});
    std::vector<std::pair<std::string, std::string>> fields;
    const std::regex hidden(R"rx(<input type="hidden" name="([^"]*)" value="([^"]*)">)rx");
    for (std::sregex_iterator it(page.body.begin(), page.body.end(), hidden), end; it != end; ++it) {
      std::string value = (*it)[2];
      // &amp; comes last so that &amp;quot; turns into the text &quot; and not into a quote mark.
      for (auto [from, to] : {std::pair{"&quot;", "\""}, {"&lt;", "<"}, {"&amp;", "&"}})
        for (size_t at; (at = value.find(from)) != std::string::npos;) value.replace(at, std::string(from).size(), to);
      fields.emplace_back((*it)[1], value);
    }
    fields.emplace_back("username", user);
    const std::string base = url.substr(0, url.find('/', url.find("//") + 2));
    HttpReply posted = httpFetch(HttpRequest{.method = "POST", .url = base + "/login", .body = formEncode(fields)});
    std::string last = posted.body;
    // The redirect is followed by hand to reach the game's listener. Without one, the page kept is
    // the provider's own reply, such as "unknown user".
    if (posted.status == 302 && !posted.location.empty()) last = httpFetch(HttpRequest{.url = posted.location}).body;
    std::lock_guard lock(mutex_);
    pages_.push_back(last);
  }
  std::mutex mutex_;
  std::vector<std::string> opened_, pages_;
  std::vector<std::thread> threads_;
};

}  // namespace td::testing
