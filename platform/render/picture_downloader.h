// PictureDownloader: fetches pictures by address on one worker thread with libcurl (http, https and file
// addresses; redirects only to http or https; no proxy, so loopback servers are reached directly), decodes
// them and hands the result to the App with App::post, so `done` always runs on the App's thread in a later
// frame: with the picture, or with null when the address is refused, the transfer fails, the body passes
// `maxBytes` or is no picture. Failures are logged with the address cut before its query (queries can carry
// tokens). stop() (also run by the destructor) abandons queued work without calling back and joins the thread.
// fetchText does the same for a small text (the house-ad list) with its own size bound, undecoded.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/engine/picture.h"

namespace td {

class App;

class PictureDownloader {
 public:
  struct Limits {
    size_t maxBytes = size_t(8) << 20;
    int maxSide = 4096;           // pixels
    long connectTimeoutSeconds = 10;
    long totalTimeoutSeconds = 30;
  };

  explicit PictureDownloader(App& app) : PictureDownloader(app, Limits{}) {}
  PictureDownloader(App& app, Limits limits);
  ~PictureDownloader();
  PictureDownloader(const PictureDownloader&) = delete;
  PictureDownloader& operator=(const PictureDownloader&) = delete;

  void fetch(const std::string& url, std::function<void(Picture)> done);
  // The body of `url` as it came, at most `maxBytes`; nullopt on any failure (logged like a picture's).
  void fetchText(const std::string& url, size_t maxBytes, std::function<void(std::optional<std::string>)> done);
  void stop();

  // "scheme://host/path" of an address, for log lines.
  static std::string redacted(const std::string& url);
  // Why an address is not fetched at all, or empty.
  static std::string refusal(const std::string& url);

 private:
  struct Job {
    std::string url;
    std::function<void(Picture)> done;                         // a picture, or
    std::function<void(std::optional<std::string>)> doneText;  // a text of at most textBytes
    size_t textBytes = 0;
  };
  void run();
  // Downloads `url` into `body`, at most `maxBytes`; false with `why` set on failure.
  bool transfer(const std::string& url, size_t maxBytes, std::string& body, std::string& why);
  void deliver(Job job, Picture picture, std::optional<std::string> text, const std::string& why);

  App& app_;
  Limits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace td
