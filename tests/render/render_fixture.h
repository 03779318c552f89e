// Helpers of the render tests: a software SDL renderer drawing into a surface (no display needed), pixel
// reads in canvas units, and a small scene builder.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/engine/engine.h"
#include "platform/render/font_set.h"
#include "platform/render/renderer.h"
#include "platform/render/board_layout.h"

namespace td::testing {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Draws an App into a w x h surface with the software renderer.
class SurfaceRenderer {
 public:
  SurfaceRenderer(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    fonts_ = std::make_unique<FontSet>();
    renderer_ = std::make_unique<Renderer>(sdl_, *fonts_);
  }
  ~SurfaceRenderer() {
    renderer_.reset();
    fonts_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
  }
  void draw(App& app) { renderer_->draw(app); }
  // The pixel under a canvas point (reference units, origin at the centre, y up).
  Rgb at(Vec2 canvas) const {
    const Vec2 px = renderer_->viewport().canvasToPixels().apply(canvas);
    return atPixel(static_cast<int>(px.x), static_cast<int>(px.y));
  }
  Rgb atPixel(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    uint32_t word;
    std::memcpy(&word, row + x * 4, 4);
    return {static_cast<int>(word >> 24), static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff)};
  }
  bool save(const std::filesystem::path& path) { return IMG_SavePNG(surface_, path.string().c_str()) == 0; }
  Renderer& renderer() { return *renderer_; }
  FontSet& fonts() { return *fonts_; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<FontSet> fonts_;
  std::unique_ptr<Renderer> renderer_;
};

inline SceneObject& addImage(SceneObject& parent, const std::string& name, Vec2 pos, Vec2 size, Color color,
                             Picture picture = nullptr) {
  SceneObject& o = parent.AddChild(name);
  o.rect().anchoredPosition = pos;
  o.rect().size = size;
  o.AddComponent<Image>(std::move(picture), color);
  return o;
}

// Whether two colours agree in red, green and blue within `tol`.
inline bool closeTo(Color c, Color want, float tol = 0.12f) {
  return std::fabs(c.r - want.r) < tol && std::fabs(c.g - want.g) < tol && std::fabs(c.b - want.b) < tol;
}

// Where tests leave pictures for people to look at.
inline std::filesystem::path artifactDir() {
  const char* dir = std::getenv("TD_TEST_ARTIFACTS");
  std::filesystem::path p = dir ? dir : std::filesystem::temp_directory_path() / "tumbledash-render-tests";
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace td::testing
