/*
 * Carries out the App's device requests through SDL's clipboard, a sound bank, a link program and
 * a picture downloader, and logs what it cannot do. Sharing leaves a timed note behind, which the
 * window polls with currentNote. Capture and sound come from the window and may be null; the calls
 * that use them check first, so they still work after detachOutputs.
 */
#include "platform/render/sdl_platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>

#include "platform/render/link_opener.h"

namespace td {

namespace {
// Lives in the App's registry, which the App empties before its scheduler is destroyed.
struct DownloaderGuard {
  std::shared_ptr<PictureDownloader> downloader;
  ~DownloaderGuard() {
    if (downloader) downloader->stop();
  }
};
}  // namespace

// The downloader is shared between this object and a guard in the App's registry, so whichever
// goes first stops it. stop() can therefore run twice on the same downloader.
SdlPlatform::SdlPlatform(App& app, Outputs outputs)
    : app_(app), out_(std::move(outputs)), downloads_(std::make_shared<PictureDownloader>(app)) {
  auto guard = std::make_shared<DownloaderGuard>();
  guard->downloader = downloads_;
  app_.provide(std::move(guard));
}

SdlPlatform::~SdlPlatform() { downloads_->stop(); }

void SdlPlatform::detachOutputs() {
  out_.capture = nullptr;
  out_.sounds = nullptr;
}

void SdlPlatform::openUrl(const std::string& url) {
  const std::string refusal = linkRefusal(url);
  // An empty refusal means the link may be opened; otherwise its text is the reason that gets
  // logged.
  if (!refusal.empty()) {
    app_.log().error("Link not opened (" + refusal + "): " + PictureDownloader::redacted(url));
    return;
  }
  app_.log().info("Opening link: " + PictureDownloader::redacted(url));
  if (!launchDetached(out_.browser, url)) app_.log().error("Link handler '" + out_.browser + "' could not be started");
}

void SdlPlatform::shareText(const std::string& text) {
  // The clipboard belongs to SDL's video subsystem, so that is checked first; SDL_SetClipboardText
  // returns 0 on success.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) == 0) {
    app_.log().info("Share: text copied to the clipboard");
    showNote("Copied to the clipboard");
  } else {
    app_.log().error(std::string("Share: no clipboard (") + SDL_GetError() + ")");
    showNote("Sharing is not available here");
  }
}

void SdlPlatform::shareFile(const std::string& path, const std::string& text) {
  // The path goes on its own line below the text, or stands alone when the text is empty.
  const std::string both = text.empty() ? path : text + "\n" + path;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(both.c_str()) == 0) {
    app_.log().info("Share: text and picture path copied to the clipboard");
    showNote("Copied to the clipboard: " + std::filesystem::path(path).filename().string());
  } else {
    app_.log().error(std::string("Share: no clipboard (") + SDL_GetError() + ")");
    showNote("Picture saved: " + std::filesystem::path(path).filename().string());
  }
}

void SdlPlatform::vibrate() { app_.log().info("Platform: vibrate"); }

bool SdlPlatform::captureScreenshot(const std::string& path) {
  if (!out_.capture) {
    app_.log().error("Screenshot failed: no window");
    return false;
  }
  return out_.capture(path);
}

void SdlPlatform::downloadPicture(const std::string& url, std::function<void(Picture)> done) {
  downloads_->fetch(url, std::move(done));
}

void SdlPlatform::downloadText(const std::string& url, size_t maxBytes,
                               std::function<void(std::optional<std::string>)> done) {
  downloads_->fetchText(url, maxBytes, std::move(done));
}

// Takes effect on sounds started afterwards, because playSound multiplies it in at the start: a
// clip at 0.5 under a master of 0.4 plays at 0.2.
void SdlPlatform::setMasterVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

void SdlPlatform::playSound(const std::string& clip, float volume) {
  if (out_.sounds) out_.sounds->play(clip, std::clamp(volume, 0.0f, 1.0f) * volume_, app_.log());
}

void SdlPlatform::stopSound(const std::string& clip) {
  if (out_.sounds) out_.sounds->stop(clip);
}

void SdlPlatform::cancelLocalNotification(int id) {
  app_.log().info("Platform: no local notification " + std::to_string(id) + " to cancel");
}

// A new note replaces the old one and restarts the time: with 2.5 seconds, one set at 10.0 shows
// until just before 12.5.
void SdlPlatform::showNote(std::string text) {
  note_ = std::move(text);
  noteUntil_ = app_.unscaledTime() + out_.noteSeconds;
}

std::string SdlPlatform::currentNote() const { return app_.unscaledTime() < noteUntil_ ? note_ : std::string(); }

}  // namespace td
