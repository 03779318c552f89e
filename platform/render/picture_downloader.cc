/*
 * Runs downloads one at a time on a worker thread. fetch() and fetchText() queue jobs; run() takes
 * each, checks its address, transfers it, decodes it if it is a picture, and deliver() posts the
 * outcome to the App. One mutex guards the queue and the stop flag, and it is released during
 * transfers so that callers can queue and stop() can interrupt. Stopping drops results instead of
 * reporting them.
 */
#include "platform/render/picture_downloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "platform/engine/app.h"
#include "platform/render/picture_decode.h"

namespace td {

namespace {
// What the libcurl callbacks share for one transfer; the pointers are borrowed from transfer() and
// the downloader, which outlive it.
struct Sink {
  std::string* body;
  size_t limit;
  bool tooLarge = false;
  const bool* stopping;
  std::mutex* mutex;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // Tested before appending, so the body never passes the limit: with 90 bytes held and a limit of
  // 100, a chunk of 20 is refused whole.
  if (sink->body->size() + n > sink->limit) {
    sink->tooLarge = true;
    return 0;  // aborts the transfer
  }
  sink->body->append(data, n);
  return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<Sink*>(user);
  // The flag is written by stop() on another thread, so it is read under the same mutex; the
  // worker does not hold it during a transfer.
  std::lock_guard lock(*sink->mutex);
  return *sink->stopping ? 1 : 0;  // non-zero aborts
}

std::string lowerScheme(const std::string& url) {
  const size_t colon = url.find(':');
  std::string s = colon == std::string::npos ? std::string() : url.substr(0, colon);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
}  // namespace

PictureDownloader::PictureDownloader(App& app, Limits limits) : app_(app), limits_(limits) {
  // Global setup comes before the thread starts, as the worker uses libcurl as soon as a job
  // arrives.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  worker_ = std::thread([this] { run(); });
}

PictureDownloader::~PictureDownloader() {
  // The worker must be joined before libcurl is torn down.
  stop();
  curl_global_cleanup();
}

void PictureDownloader::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  // The lock is already released here, since the worker needs it to see the flag and leave. The
  // joinable test lets stop() run twice, as when the destructor follows an explicit call.
  if (worker_.joinable()) worker_.join();
}

std::string PictureDownloader::redacted(const std::string& url) {
  const size_t cut = url.find_first_of("?#");
  std::string out = url.substr(0, cut);
  // Credentials in the authority ("user:secret@host") are cut too.
  const size_t scheme = out.find("://");
  if (scheme != std::string::npos) {
    const size_t hostStart = scheme + 3;
    const size_t pathStart = out.find('/', hostStart);
    // The search stays before the path, so an @ in the path is left alone; taking the last one
    // removes the whole user part: "u:p@host/a?k=1" after the scheme becomes "host/a".
    const size_t at = out.rfind('@', pathStart == std::string::npos ? out.size() : pathStart);
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
  }
  return out;
}

std::string PictureDownloader::refusal(const std::string& url) {
  if (url.empty()) return "empty address";
  for (unsigned char ch : url)
    if (ch < 0x20 || ch == 0x7F) return "address contains control characters";
  const std::string scheme = lowerScheme(url);
  if (scheme != "http" && scheme != "https" && scheme != "file") return "scheme '" + scheme + "' is not fetched";
  return {};
}

void PictureDownloader::fetch(const std::string& url, std::function<void(Picture)> done) {
  std::lock_guard lock(mutex_);
  // After stop() a request is dropped and its callback never runs.
  if (stopping_) return;
  queue_.push_back({url, std::move(done), nullptr, 0});
  wake_.notify_one();
}

void PictureDownloader::fetchText(const std::string& url, size_t maxBytes,
                                  std::function<void(std::optional<std::string>)> done) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  queue_.push_back({url, nullptr, std::move(done), maxBytes});
  wake_.notify_one();
}

void PictureDownloader::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      // The condition is checked before sleeping too, so a job queued before the worker got here
      // is not missed.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    std::string why = refusal(job.url);
    Picture picture;
    std::optional<std::string> text;
    if (why.empty()) {
      std::string body;
      // The filled callback tells the job's kind, and with it the size bound and whether the body
      // is decoded.
      const bool isText = job.doneText != nullptr;
      if (transfer(job.url, isText ? job.textBytes : limits_.maxBytes, body, why)) {
        if (isText) text = std::move(body);
        else picture = decodePicture(body, limits_.maxSide, &why);
      }
    }
    // Refused and failed jobs come through here too, with an empty result and the reason in why.
    deliver(std::move(job), std::move(picture), std::move(text), why);
  }
}

bool PictureDownloader::transfer(const std::string& url, size_t maxBytes, std::string& body, std::string& why) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    why = "cannot start a transfer";
    return false;
  }
  Sink sink{&body, maxBytes, false, &stopping_, &mutex_};
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // Narrower than the list above, so a web server cannot redirect the transfer to a local file.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  // Keeps libcurl from using signals for timeouts, which is needed off the main thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Turns HTTP statuses of 400 and above into failures, so an error page is not taken for the
  // content.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits_.connectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits_.totalTimeoutSeconds);
  // Stops early when the size is announced; writeBody() enforces the same bound when it is not.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
  // Progress calls are off by default; without this line stop() could not interrupt a running
  // transfer.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (rc == CURLE_OK) return true;
  // An abort by writeBody() reaches libcurl as a plain write error, so the flag supplies the real
  // reason.
  if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) why = "larger than " + std::to_string(maxBytes) + " bytes";
  else why = error[0] ? error : curl_easy_strerror(rc);
  return false;
}

void PictureDownloader::deliver(Job job, Picture picture, std::optional<std::string> text, const std::string& why) {
  // Held across the post, so stop() cannot slip in between the test and the post.
  std::lock_guard lock(mutex_);
  // The App is told nothing once stop() began: it may be going away.
  if (stopping_) return;
  const std::string where = redacted(job.url);
  if (job.doneText) {
    // The log line is written inside the posted function, so it comes from the App's side and not
    // from the worker.
    app_.post([done = std::move(job.doneText), text = std::move(text), why, where, &app = app_]() mutable {
      if (!text) app.log().error("Text download failed: " + where + ": " + why);
      done(std::move(text));
    });
    return;
  }
  app_.post([done = std::move(job.done), picture = std::move(picture), why, where, &app = app_]() mutable {
    if (!picture) app.log().error("Picture download failed: " + where + ": " + why);
    if (done) done(std::move(picture));
  });
}

}  // namespace td
