// The playable window: SDL2 video (a real window, or the offscreen driver when headless), audio when it
// opens (the game goes on silently otherwise), and the game loop that ticks one App, draws it and presents.
//
//   td::WindowOptions options;       // headless, size, script, screenshot folder, fixed step, time limit
//   int status = td::runWindow(app, options);
//
// runWindow returns the program's exit status: 0 when the window was closed or the App quit; the script's
// quit status; 1 after a failed script command; 2 when the script cannot be read or parsed; 3 when SDL or the
// window cannot start; 4 when maxSeconds ran out while a script was still running. A headless run ends when
// its script has finished (nothing else could end it); a visible window stays open for the person.
//
// A visible window shows the game's icon, toggles full screen on F11 and, given a geometryFile, opens where
// and as it was last closed (window_geometry.h) and writes that file when it closes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/app.h"
#include "platform/render/font_set.h"
#include "platform/render/input_router.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_platform.h"
#include "platform/render/sound_bank.h"
#include "platform/render/window_geometry.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace td {

class ScriptDriver;

struct WindowOptions {
  bool headless = false;                 // SDL_VIDEODRIVER=offscreen, SDL_AUDIODRIVER=dummy, software renderer
  int width = 540, height = 960;         // window pixels (the canvas is letterboxed into them)
  std::string title = "Tumbledash";
  std::filesystem::path scriptPath;      // --script FILE; empty: none
  std::filesystem::path screenshotDir;   // where the script's relative screenshot names go
  double fixedStep = 0;                  // > 0: every frame advances the App this many seconds, unpaced
  // With fixedStep: > 0 keeps the App's clock at most this many times real time (0: as fast as frames go).
  // Two games playing each other over a network need a pace both keep, so that a turn timer never runs out
  // while the other device's move is still on its way. After a stall the clock does not rush to catch up.
  double speed = 0;
  double maxSeconds = 0;                 // > 0: the loop ends after this much App time
  std::filesystem::path geometryFile;    // visible windows only: where the window's place is kept; empty: none
  // Headless, but drawn and presented as a visible window is (the idle benchmark measures that loop offscreen).
  bool drawAsVisible = false;
  std::string browser = "xdg-open";      // the program links (and the sign-in page) are handed to
};

class IdleWake;  // window.cc

class Window {
 public:
  // Starts SDL, opens the window and installs an SdlPlatform into `app`; null with `error` when it cannot.
  static std::unique_ptr<Window> open(App& app, const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // One frame: window events, the script's step, app.tick(dt), drawing and presenting. A visible window draws
  // only when what it shows has changed (frame_fingerprint.h), was uncovered or resized, or animates, and
  // ambient motion (a turning mark) AmbientMotion::kFramesPerSecond times a second; an idle frame draws
  // nothing. False once the window has been closed.
  bool frame(double dt);
  // Seconds from now (App unscaled time) until the next frame is needed: 0 while something is followed frame
  // by frame (work, input, a look drawn every frame, a focused text field's caret, a share note, a frame
  // still to draw); else until the App's next due moment, the script's, or the next frame of ambient motion;
  // infinity when nothing is due. Input and posted work (Scheduler::setPostWake) wake a sleeping loop early.
  double idleSeconds() const;
  // Frames drawn and presented so far.
  int drawnFrames() const { return drawn_; }
  void setScript(ScriptDriver* driver) { script_ = driver; }

  // Draws the App's current state and writes it as a PNG.
  bool captureScreenshot(const std::string& path);

  // Full screen (on the desktop's resolution) on or off; F11 calls it.
  void toggleFullscreen();
  bool fullscreen() const;
  // The window's place now: out of full screen its current one, in full screen the one it came from.
  WindowGeometry geometry() const;

  InputRouter& input() { return input_; }
  Renderer& renderer() { return *renderer_; }
  SdlPlatform& platform() { return *platform_; }
  SoundBank& sounds() { return *sounds_; }
  // Waits up to `milliseconds` for input or posted work (runWindow's sleep between frames).
  void waitForEvents(int milliseconds);

 private:
  Window(App& app, const WindowOptions& options);
  void handle(const SDL_Event& e);
  Vec2 toCanvas(int windowX, int windowY) const;
  FrameOverlay overlay() const;
  void draw();
  void saveGeometry();

  App& app_;
  WindowOptions options_;
  uint32_t subsystems_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<FontSet> fonts_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<SoundBank> sounds_ = std::make_unique<SoundBank>();
  InputRouter input_;
  SdlPlatform* platform_ = nullptr;  // owned by the App
  std::shared_ptr<IdleWake> idleWake_;  // shared with the scheduler's post-wake callback
  ScriptDriver* script_ = nullptr;
  HitResult pressed_;
  bool pointerDown_ = false;
  bool closed_ = false;
  uint64_t lastDrawMs_ = 0;  // SDL ticks of the last drawn frame
  WindowGeometry windowed_;  // the place before full screen, restored when it ends
  uint64_t lastLook_ = 0;    // fingerprint of the last drawn frame
  double lastDrawTime_ = -1; // App unscaled time of the last drawn frame
  bool mustDraw_ = true;     // the window was opened, uncovered or resized since
  bool lastAnimating_ = false, lastAmbient_ = false;  // what the last looked-at frame showed
  int drawn_ = 0;
};

int runWindow(App& app, const WindowOptions& options);

}  // namespace td
