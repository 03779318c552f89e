// Renderer: draws one App's scene graph with SDL2 onto the reference canvas, letterboxed into the output.
// Every active object is drawn in scene_layout.h's order:
//   - Image: its picture (named art painted at the drawn size, or the sprite's own pixels) tinted by
//     `color`; without a picture a rectangle of `color` (rounded by cornerRadius). `filled` draws only
//     `fillAmount` of it: Horizontal from the left, Vertical from the bottom, Radial360 clockwise from
//     twelve o'clock (turn timers). "dice_rolling" tumbles while an Animator on the object plays.
//   - Text: wrapped to the rectangle's width, aligned, centred vertically, shrunk (down to half size) when it
//     would not fit the rectangle's height; emoji in colour.
//   - InputField: its text (bullets for passwords) or its placeholder in grey, on one line from the left, with
//     a caret while it has the focus; a Text on the same object gives the size and colour (its own string is
//     not drawn).
// Rotation and scale apply down the tree; objects outside the canvas are clipped. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/engine/app.h"
#include "platform/engine/widgets.h"
#include "platform/render/art_library.h"
#include "platform/render/font_set.h"
#include "platform/render/scene_layout.h"
#include "platform/render/texture_cache.h"
#include "platform/render/viewport.h"

struct SDL_Renderer;

namespace td {

// What the window adds on top of the scene.
struct FrameOverlay {
  const InputField* focused = nullptr;  // gets the caret
  std::string note;                     // a short message near the bottom (share sheet), empty for none
};

class Renderer {
 public:
  Renderer(SDL_Renderer* sdl, FontSet& fonts);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears and draws one frame; the caller presents it.
  void draw(App& app, const FrameOverlay& overlay = {});
  Viewport viewport() const;
  // Writes what was drawn last as a PNG (RGB); false with a log line on the App when it cannot.
  bool savePng(const std::filesystem::path& path, Log& log);

  TextureCache& textures() { return textures_; }

 private:
  struct Quad {
    float x0, y0, x1, y1;  // local rectangle, y up
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // texture rectangle, v down
  };
  void drawItem(App& app, const DrawItem& item, const Affine2& toPixels, const FrameOverlay& overlay);
  void drawImage(App& app, const Image& image, const Affine2& p);
  void drawText(const std::string& text, float fontSize, Color color, TextAlign align, bool bold, Vec2 size,
                const Affine2& p);
  void drawInputField(App& app, const InputField& field, const Text* style, Vec2 size, const Affine2& p, bool focused);
  void drawNote(const std::string& note, const Affine2& canvasToPixels);
  void drawTexture(const TextureCache::Entry& tex, const Affine2& p, const Quad& q, Color tint);
  // `tex` turned by a quarter turns clockwise on screen, made once on the GPU side (a render target) and
  // cached: the software renderer would otherwise rotate the picture into scratch surfaces every frame.
  const TextureCache::Entry* quarterTurned(const TextureCache::Entry& tex, int quarters);
  void drawRadial(const TextureCache::Entry& tex, const Affine2& p, Vec2 size, float fill, Color tint);
  const TextureCache::Entry* artTexture(const std::string& name, int w, int h, float radiusPx);
  const TextureCache::Entry* spriteTexture(const Picture& sprite, float wpx, float hpx);
  const TextureCache::Entry* textTexture(const std::string& text, int px, bool bold, Color color, TextAlign align,
                                         int wrap, int* outWidth);

  SDL_Renderer* sdl_;
  FontSet& fonts_;
  ArtLibrary art_;
  TextureCache textures_;
  std::unordered_map<std::string, int> fitted_;  // text and box -> the font size that fits, so layout runs once
  std::set<std::string> warned_;  // unknown picture names, logged once each
  std::unordered_map<const Sprite*, std::pair<std::weak_ptr<const Sprite>, uint64_t>> spriteIds_;
  uint64_t nextSpriteId_ = 1;
  App* app_ = nullptr;  // the App being drawn, for log lines
};

// Whether a focused input field's caret is drawn at `unscaledTime`: on for 0.6 s of every second.
bool caretVisible(double unscaledTime);

// Size step of generated pictures: the smallest of 8, 12, 16, 24, ... 2048 at or above `pixels`.
int artSizeBucket(float pixels);

}  // namespace td
