// A small blocking HTTP(S) client over libcurl for the few plain requests the game and the services make
// themselves: an identity provider's discovery document, its published keys and its token endpoint. Only
// http and https addresses are fetched; no proxy is used (loopback servers are reached directly); redirects
// are not followed (a token endpoint that redirects is an error, not a hop); the answer's body is bounded.
// Thread-safe: each call uses its own handle. Never call it on the App's thread — it blocks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace td {

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::string body;                                     // POST only
  std::string contentType = "application/x-www-form-urlencoded";
  std::vector<std::string> headers;                     // "Name: value"
  size_t maxBytes = size_t(1) << 20;                    // a longer answer is an error
  long timeoutSeconds = 15;
};

struct HttpReply {
  long status = 0;          // 0 when no answer arrived
  std::string body;
  std::string location;     // the Location header of a redirect, if any
  std::string error;        // empty when an answer arrived (whatever its status)
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

HttpReply httpFetch(const HttpRequest& request);
// The body of a successful GET of `url`; else nothing, with the reason (the error, or the status) in `why`.
std::optional<std::string> httpGetBody(const std::string& url, std::string* why);

// application/x-www-form-urlencoded coding of one value, and of a list of name/value pairs.
std::string formEncode(const std::string& value);
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);
// The decoded name/value pairs of a query string or form body ("a=1&b=x%20y"); a malformed escape is kept
// as written.
std::vector<std::pair<std::string, std::string>> formDecode(const std::string& text);

}  // namespace td
