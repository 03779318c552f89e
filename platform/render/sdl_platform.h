// SdlPlatform: the device services of the desktop window, installed into the App by the window.
//   - sound: generated clips through the SoundBank, at clip volume x master volume (silent without audio);
//   - vibration: a log line;
//   - screenshots: the window draws the current frame and writes it as a PNG;
//   - links: http, https and market links go to xdg-open (see link_opener.h), others are refused and logged;
//   - share sheet: the text is put on the clipboard and a short note is shown on screen;
//   - pictures and small texts: downloaded by a PictureDownloader, delivered with App::post;
//   - network reachability: always true; local notifications: none exist, cancelling is logged.
// The downloader is stopped before the App's scheduler goes (a guard in the App's registry), so no worker
// thread ever posts into an App that is being destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/app.h"
#include "platform/engine/platform_services.h"
#include "platform/render/picture_downloader.h"
#include "platform/render/sound_bank.h"

namespace td {

class SdlPlatform : public Platform {
 public:
  struct Outputs {
    std::function<bool(const std::string& path)> capture;  // writes the current frame; null: no screenshots
    SoundBank* sounds = nullptr;                           // null: silent
    std::string browser = "xdg-open";                      // the program links are handed to
    double noteSeconds = 2.5;                              // how long a share note stays
  };

  SdlPlatform(App& app, Outputs outputs);
  ~SdlPlatform() override;

  void openUrl(const std::string& url) override;
  void shareText(const std::string& text) override;
  void shareFile(const std::string& path, const std::string& text) override;
  void vibrate() override;
  bool captureScreenshot(const std::string& path) override;
  void downloadPicture(const std::string& url, std::function<void(Picture)> done) override;
  void downloadText(const std::string& url, size_t maxBytes,
                    std::function<void(std::optional<std::string>)> done) override;
  bool networkReachable() const override { return true; }
  void setMasterVolume(float volume) override;
  float masterVolume() const override { return volume_; }
  void playSound(const std::string& clip, float volume) override;
  void stopSound(const std::string& clip) override;
  void cancelLocalNotification(int id) override;

  // The note to show now, empty when none.
  std::string currentNote() const;
  // Drops the window's outputs (the window is closing; the platform may outlive it inside the App).
  void detachOutputs();

 private:
  void showNote(std::string text);
  App& app_;
  Outputs out_;
  float volume_ = 1;
  std::shared_ptr<PictureDownloader> downloads_;
  std::string note_;
  double noteUntil_ = 0;
};

}  // namespace td
