// Platform: the device services the game calls beyond the scene graph — links, the share sheet, vibration,
// screenshots, picture downloads, network reachability, sound output and local notifications. The App starts
// with HeadlessPlatform, which records every call (tests read the records) and plays nothing; the window
// installs its own implementation.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/picture.h"

namespace td {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual void openUrl(const std::string& url) = 0;
  virtual void shareText(const std::string& text) = 0;
  virtual void shareFile(const std::string& path, const std::string& text) = 0;
  virtual void vibrate() = 0;
  // Writes a PNG of the current frame; false when it cannot.
  virtual bool captureScreenshot(const std::string& path) = 0;
  // Calls `done` on the App's thread with the picture, or with null when the download failed.
  virtual void downloadPicture(const std::string& url, std::function<void(Picture)> done) = 0;
  // Calls `done` on the App's thread with the body of `url` (at most `maxBytes`), or nullopt on failure.
  virtual void downloadText(const std::string& url, size_t maxBytes,
                            std::function<void(std::optional<std::string>)> done) = 0;
  virtual bool networkReachable() const = 0;
  virtual void setMasterVolume(float volume) = 0;
  virtual float masterVolume() const = 0;
  virtual void playSound(const std::string& clip, float volume) = 0;
  // Silences every playing instance of `clip` (a warning that must end with its cause).
  virtual void stopSound(const std::string& clip) = 0;
  virtual void cancelLocalNotification(int id) = 0;
};

class HeadlessPlatform : public Platform {
 public:
  void openUrl(const std::string& url) override { openedUrls.push_back(url); }
  void shareText(const std::string& text) override { shared.push_back(text); }
  void shareFile(const std::string& path, const std::string& text) override { shared.push_back(path + "\n" + text); }
  void vibrate() override { ++vibrations; }
  bool captureScreenshot(const std::string& path) override {
    screenshots.push_back(path);
    return false;
  }
  void downloadPicture(const std::string& url, std::function<void(Picture)> done) override {
    downloads.push_back(url);
    if (done) done(nullptr);
  }
  void downloadText(const std::string& url, size_t, std::function<void(std::optional<std::string>)> done) override {
    downloads.push_back(url);
    if (done) done(std::nullopt);
  }
  bool networkReachable() const override { return reachable; }
  void setMasterVolume(float v) override { volume = v; }
  float masterVolume() const override { return volume; }
  // Every clip played is in `sounds`; those a listener would hear (clip volume times master volume above
  // zero) are in `heard` too.
  void playSound(const std::string& clip, float v) override {
    sounds.push_back(clip);
    if (v * volume > 0) heard.push_back(clip);
  }
  void stopSound(const std::string& clip) override { stoppedSounds.push_back(clip); }
  void cancelLocalNotification(int id) override { cancelledNotifications.push_back(id); }

  std::vector<std::string> openedUrls, shared, screenshots, downloads, sounds, heard, stoppedSounds;
  std::vector<int> cancelledNotifications;
  int vibrations = 0;
  bool reachable = true;
  float volume = 1.0f;
};

}  // namespace td
