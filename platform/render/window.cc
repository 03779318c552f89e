#include "platform/render/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/render/app_icon.h"
#include "platform/engine/ambient_motion.h"
#include "platform/render/frame_fingerprint.h"
#include "platform/script/script_driver.h"

namespace td {

// How a sleeping window loop wakes for posted work. On a video driver with an event source, SDL's own wait
// sleeps until an event and a posted callback pushes one. The offscreen and dummy drivers have no event
// source: SDL's wait then polls every millisecond, which costs an idle window more than its drawing, and
// nothing but posted work can arrive there, so the loop waits on a condition the callback signals.
class IdleWake {
 public:
  IdleWake() {
    const char* driver = SDL_GetCurrentVideoDriver();
    sdlEvents_ = !driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
  }
  void wake() {
    if (sdlEvents_) {
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      SDL_PushEvent(&wake);
      return;
    }
    std::lock_guard lock(mutex_);
    woken_ = true;
    signal_.notify_one();
  }
  void wait(int milliseconds) {
    if (sdlEvents_) {
      SDL_WaitEventTimeout(nullptr, milliseconds);
      return;
    }
    std::unique_lock lock(mutex_);
    signal_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return woken_; });
    woken_ = false;
  }

 private:
  bool sdlEvents_ = true;
  std::mutex mutex_;
  std::condition_variable signal_;
  bool woken_ = false;
};

namespace {
std::vector<DisplayArea> displayAreas() {
  std::vector<DisplayArea> areas;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0) areas.push_back({r.x, r.y, r.w, r.h});
  }
  return areas;
}
}  // namespace

std::unique_ptr<Window> Window::open(App& app, const WindowOptions& options, std::string* error) {
  if (options.headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The software renderer draws into the window's own surface; without this SDL would load OpenGL to
    // present that surface, which a headless run neither needs nor has.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  } else {
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  }
  std::unique_ptr<Window> w(new Window(app, options));
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL video");
  w->subsystems_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) w->subsystems_ |= SDL_INIT_AUDIO;
  else app.log().info(std::string("Audio: not started (") + SDL_GetError() + ")");
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  // A visible window opens where it was last closed, moved onto the displays there are now.
  WindowGeometry place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(kMinWindowSize, options.width),
                       std::max(kMinWindowSize, options.height), false};
  if (!options.headless && !options.geometryFile.empty()) {
    if (auto saved = loadWindowGeometry(options.geometryFile)) place = fitToDisplays(*saved, displayAreas());
  }
  w->window_ = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height, flags);
  if (!w->window_) return fail("window");
  if (!options.headless) {
    if (SDL_Surface* icon = appIconSurface(64)) {
      SDL_SetWindowIcon(w->window_, icon);
      SDL_FreeSurface(icon);
    }
    w->windowed_ = w->geometry();
    if (place.fullscreen) w->toggleFullscreen();
  }
  if (!options.headless) w->sdl_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // Headless runs use the software renderer: the same pixels on every machine.
  if (!w->sdl_) w->sdl_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->sdl_) return fail("renderer");
  SDL_SetRenderDrawBlendMode(w->sdl_, SDL_BLENDMODE_BLEND);

  w->fonts_ = std::make_unique<FontSet>();
  if (!w->fonts_->ok()) app.log().error("Fonts: " + w->fonts_->error() + " (texts are not drawn)");
  else if (!w->fonts_->hasEmoji()) app.log().error("Fonts: no colour emoji font (emoji are not drawn)");
  w->renderer_ = std::make_unique<Renderer>(w->sdl_, *w->fonts_);
  w->sounds_->open(app.log());

  SdlPlatform::Outputs outputs;
  Window* self = w.get();
  outputs.capture = [self](const std::string& path) { return self->captureScreenshot(path); };
  outputs.sounds = w->sounds_.get();
  if (!options.browser.empty()) outputs.browser = options.browser;
  auto platform = std::make_unique<SdlPlatform>(app, std::move(outputs));
  platform->setMasterVolume(app.platform().masterVolume());
  w->platform_ = platform.get();
  app.setPlatform(std::move(platform));
  // A callback posted from another thread (a service's answer, a room event) wakes a loop sleeping between
  // frames, so that it is run as soon as it would be in a loop that never sleeps.
  w->idleWake_ = std::make_shared<IdleWake>();
  app.scheduler().setPostWake([wake = w->idleWake_] { wake->wake(); });

  SDL_RendererInfo info{};
  SDL_GetRendererInfo(w->sdl_, &info);
  int pw = 0, ph = 0;
  SDL_GetRendererOutputSize(w->sdl_, &pw, &ph);
  app.log().info("Window: " + std::to_string(pw) + "x" + std::to_string(ph) + " pixels, renderer " +
                 (info.name ? info.name : "?") + (options.headless ? ", headless" : ""));
  SDL_StartTextInput();
  return w;
}

Window::Window(App& app, const WindowOptions& options) : app_(app), options_(options), input_(app) {}

Window::~Window() {
  app_.scheduler().setPostWake({});
  saveGeometry();
  // The platform stays in the App (downloads may still arrive) but no longer reaches this window.
  if (platform_) platform_->detachOutputs();
  renderer_.reset();
  fonts_.reset();
  sounds_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  if (subsystems_) SDL_QuitSubSystem(subsystems_);
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::toggleFullscreen() {
  mustDraw_ = true;  // the whole window is new
  const bool on = !fullscreen();
  if (on) windowed_ = geometry();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    app_.log().error(std::string("Window: full screen could not change: ") + SDL_GetError());
    return;
  }
  if (!on) {
    // Back to the place it came from: not every video driver restores it by itself.
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  app_.log().info(on ? "Window: full screen" : "Window: out of full screen");
}

WindowGeometry Window::geometry() const {
  if (fullscreen()) {
    WindowGeometry g = windowed_;
    g.fullscreen = true;
    return g;
  }
  WindowGeometry g;
  SDL_GetWindowPosition(window_, &g.x, &g.y);
  SDL_GetWindowSize(window_, &g.width, &g.height);
  return g;
}

void Window::saveGeometry() {
  if (!window_ || options_.headless || options_.geometryFile.empty()) return;
  std::string error;
  if (!saveWindowGeometry(options_.geometryFile, geometry(), &error))
    app_.log().error("Window: its place was not kept: " + error);
}

Vec2 Window::toCanvas(int x, int y) const {
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdl_, &pw, &ph);
  const Vec2 pixels{x * static_cast<float>(pw) / std::max(1, ww), y * static_cast<float>(ph) / std::max(1, wh)};
  return renderer_->viewport().pixelsToCanvas(pixels);
}

void Window::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: closed_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      // What was on screen may be gone or stretched: draw the next frame whatever it shows.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
        mustDraw_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) {
        pressed_ = hitTest(app_.scenes(), toCanvas(e.button.x, e.button.y));
        pointerDown_ = true;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && pointerDown_) {
        pointerDown_ = false;
        // A tap is a press and a release on the same widget; sliding off cancels it.
        const HitResult released = hitTest(app_.scenes(), toCanvas(e.button.x, e.button.y));
        if (released.object == pressed_.object) input_.activate(released);
      }
      break;
    case SDL_TEXTINPUT: input_.typeText(e.text.text); break;
    case SDL_KEYDOWN: {
      const SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) input_.pressKey(Key::Escape);
      else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) input_.pressKey(Key::Return);
      else if (k == SDLK_BACKSPACE) input_.pressKey(Key::Backspace);
      else if (k == SDLK_TAB) input_.pressKey(Key::Tab);
      else if (k == SDLK_F11 && !e.key.repeat) toggleFullscreen();
      else if (k == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
        char* text = SDL_GetClipboardText();
        if (text) input_.typeText(text);
        SDL_free(text);
      }
      break;
    }
    default: break;
  }
}

FrameOverlay Window::overlay() const {
  FrameOverlay overlay;
  overlay.focused = input_.focused();
  overlay.note = platform_ ? platform_->currentNote() : std::string();
  return overlay;
}

void Window::draw() { renderer_->draw(app_, overlay()); }

bool Window::frame(double dt) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  if (closed_) return false;
  if (script_) script_->step();
  app_.tick(dt);
  // Nobody sees an offscreen window: headless runs draw only for screenshots. An unpaced window (fixed steps
  // as fast as the machine goes) shows at most 30 frames per second of real time: more is not seen. A frame
  // that would show what is on screen already is not drawn.
  if (!options_.headless || options_.drawAsVisible) {
    const uint64_t now = SDL_GetTicks64();
    if (options_.fixedStep <= 0 || now - lastDrawMs_ >= 33) {
      const FrameOverlay shown = overlay();
      const FrameLook look = frameLook(app_, shown);
      lastAnimating_ = look.animating;
      lastAmbient_ = look.ambient;
      // Ambient motion is drawn by the game's own clock, so that a run on a virtual clock draws alike.
      const bool ambientDue =
          look.ambient && app_.unscaledTime() - lastDrawTime_ >= 1 / AmbientMotion::kFramesPerSecond - 1e-6;
      if (mustDraw_ || look.animating || look.fingerprint != lastLook_ || ambientDue) {
        lastDrawMs_ = now;
        lastDrawTime_ = app_.unscaledTime();
        lastLook_ = look.fingerprint;
        mustDraw_ = false;
        renderer_->draw(app_, shown);
        SDL_RenderPresent(sdl_);
        ++drawn_;
      }
    }
  }
  return !closed_;
}

double Window::idleSeconds() const {
  // `animating` is left to the drawn look: motion for the eye alone (ambient) is drawn a few times a second.
  const App::FrameDemand d = app_.frameDemand();
  if (d.everyFrame) return 0;
  double due = d.nextDue;
  if (script_) due = std::min(due, script_->nextDue());
  // What only a drawn frame shows: a frame still owed, motion, the caret's blink, a share note's end.
  if (!options_.headless || options_.drawAsVisible) {
    if (mustDraw_ || lastAnimating_ || input_.focused()) return 0;
    if (platform_ && !platform_->currentNote().empty()) return 0;
    if (lastAmbient_) due = std::min(due, lastDrawTime_ + 1 / AmbientMotion::kFramesPerSecond);
  }
  return std::max(0.0, due - app_.unscaledTime());
}

bool Window::captureScreenshot(const std::string& path) {
  draw();
  const bool ok = renderer_->savePng(path, app_.log());
  if (ok) app_.log().info("Screenshot written: " + path);
  return ok;
}

void Window::waitForEvents(int milliseconds) { idleWake_->wait(milliseconds); }

int runWindow(App& app, const WindowOptions& options) {
  std::optional<Script> script;
  std::string error;
  if (!options.scriptPath.empty()) {
    script = loadScript(options.scriptPath, &error);
    if (!script) {
      app.log().error("Script not loaded: " + error);
      return 2;
    }
  }
  std::unique_ptr<Window> window = Window::open(app, options, &error);
  if (!window) {
    app.log().error("Window not opened: " + error);
    return 3;
  }
  std::unique_ptr<ScriptDriver> driver;
  if (script) {
    driver = std::make_unique<ScriptDriver>(app, window->input(), std::move(*script),
                                            ScriptDriver::Options{options.screenshotDir});
    window->setScript(driver.get());
  }

  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double paceStart = last / frequency - app.unscaledTime() / (options.speed > 0 ? options.speed : 1);
  constexpr double kFrame = 1.0 / 60;
  // The longest idle sleep: a bound on how late anything the loop does not know to wait for could be seen.
  constexpr double kMaxIdleSleep = 0.5;
  double slept = 0;  // the sleep planned after the last frame
  int status = 0;
  for (;;) {
    const Uint64 now = SDL_GetPerformanceCounter();
    // The real clock, but never a jump longer than a tenth of a second beyond the planned sleep (a stall, a
    // debugger).
    const double dt =
        options.fixedStep > 0 ? options.fixedStep : std::clamp((now - last) / frequency, 0.0, 0.1 + slept);
    last = now;
    if (!window->frame(dt)) break;
    if (app.quitRequested()) break;
    if (driver && driver->finished() && options.headless) break;
    if (options.maxSeconds > 0 && app.unscaledTime() >= options.maxSeconds) {
      if (driver && !driver->finished()) {
        app.log().error("Window: the script was still running after " + std::to_string(options.maxSeconds) + " s");
        status = 4;
      }
      break;
    }
    if (options.fixedStep <= 0) {
      // The rest of the frame is slept, or more when nothing is due until later (up to the next due moment),
      // woken early by input or posted work so that either is answered in the next frame.
      const double spent = (SDL_GetPerformanceCounter() - now) / frequency;
      const double idle = window->idleSeconds();
      slept = 0;
      if (idle > kFrame) {
        slept = std::min(idle, kMaxIdleSleep) - spent;
        if (slept > 0) window->waitForEvents(static_cast<int>(std::ceil(slept * 1000)));
      } else if (spent < kFrame) {
        slept = kFrame - spent;
        window->waitForEvents(static_cast<int>(slept * 1000));
      }
      slept = std::max(0.0, slept);
    } else if (options.speed > 0) {
      // Real seconds the App's clock is ahead of its pace; behind by more than a quarter second (a stall),
      // the pace starts again from here instead of running unpaced to catch up.
      const double ahead = app.unscaledTime() / options.speed - (SDL_GetPerformanceCounter() / frequency - paceStart);
      if (ahead > 0.001) SDL_Delay(static_cast<Uint32>(ahead * 1000));
      else if (ahead < -0.25) paceStart += -ahead - 0.25;
    }
  }
  if (driver && status == 0) status = driver->exitStatus();
  window->setScript(nullptr);
  driver.reset();
  window.reset();
  return status;
}

}  // namespace td
