/*
 * Runs one blocking libcurl transfer per call and codes form data. httpFetch gives each call its
 * own handle and collects the answer through a size-checked write callback, while httpGetBody
 * reduces the reply to a body or a reason. The form functions work on strings alone and share no
 * state with the transfers.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <mutex>

namespace td {

namespace {

struct Sink {
  std::string* body;
  size_t maxBytes;
  bool overflow = false;
};

// libcurl calls this for each piece of the body. With maxBytes 10 and 8 bytes held, 2 more are
// accepted but 3 are refused; the overflow flag later tells this abort from other write errors.
size_t write(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->body->size() + n > sink->maxBytes) {
    sink->overflow = true;
    return 0;  // aborts the transfer
  }
  sink->body->append(data, n);
  return n;
}

void initOnce() {
  // Concurrent first calls wait here until the global setup is complete.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns "a+b%21" into "a b!"; a "%" without two hex digits after it is copied unchanged.
std::string decodeComponent(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

HttpReply httpFetch(const HttpRequest& request) {
  HttpReply reply;
  if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
    reply.error = "only http and https addresses are fetched";
    return reply;
  }
  initOnce();
  CURL* curl = curl_easy_init();
  if (!curl) {
    reply.error = "no HTTP client";
    return reply;
  }
  // The sink writes straight into reply.body, so a failed transfer can leave part of an answer
  // there.
  Sink sink{&reply.body, request.maxBytes};
  curl_slist* headers = nullptr;
  for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  const std::string contentType = "Content-Type: " + request.contentType;
  if (request.method == "POST") headers = curl_slist_append(headers, contentType.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for timeouts, which would not suit a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Connecting gets at most 10 s of the total: 15 allows 10, while 5 allows 5.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(request.timeoutSeconds, 10L));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  if (request.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so request.body must stay unchanged until the
    // transfer ends. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  }
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  const CURLcode code = curl_easy_perform(curl);
  // An HTTP status such as 404 still counts as CURLE_OK here, so its status and body are kept.
  if (code != CURLE_OK) {
    reply.error = sink.overflow ? "the answer is longer than " + std::to_string(request.maxBytes) + " bytes"
                                : std::string(curl_easy_strerror(code));
    reply.body.clear();
  } else {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    char* location = nullptr;
    // The string belongs to the handle and must be copied before cleanup.
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) reply.location = location;
  }
  // The transfer reads this list, so it is freed only afterwards; a null list is accepted.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

std::string formEncode(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep c >> 4 within 0..15, so byte 0xE9 becomes "%E9".
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += formEncode(name) + '=' + formEncode(value);
  }
  return out;
}

// Splits before decoding, so an escaped "&" or "=" stays inside its value. "a=1&&b" gives (a, 1)
// and (b, empty); repeated names are kept in order.
std::vector<std::pair<std::string, std::string>> formDecode(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (!part.empty()) {
      const size_t eq = part.find('=');
      if (eq == std::string::npos) out.emplace_back(decodeComponent(part), "");
      else out.emplace_back(decodeComponent(part.substr(0, eq)), decodeComponent(part.substr(eq + 1)));
    }
    // After the last part this becomes size + 1, which ends the loop.
    start = end + 1;
  }
  return out;
}

std::optional<std::string> httpGetBody(const std::string& url, std::string* why) {
  HttpReply reply = httpFetch(HttpRequest{.url = url});
  if (reply.ok()) return std::move(reply.body);
  if (why) *why = reply.error.empty() ? "status " + std::to_string(reply.status) : reply.error;
  return std::nullopt;
}

}  // namespace td
