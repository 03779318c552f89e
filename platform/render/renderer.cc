/*
 * Draws images, texts and input fields through SDL, using textures cached under string keys.
 * draw() clears the output, fits the canvas into it and passes the collected items in order to
 * drawItem(), which chooses the routine for each component. Those obtain a texture, painting or
 * resizing it on the CPU when the cache has none, and end in drawTexture() or the radial fan.
 * Blend mode and tint are stored in the SDL texture and shared by its users, so they are set again
 * before drawing. Local y points up while pixel and texture y point down.
 */
#include "platform/render/renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/animator.h"
#include "platform/engine/scene_object.h"
#include "platform/render/art_names.h"
#include "platform/render/text_layout.h"
#include "platform/render/utf8.h"

namespace td {

namespace {
const Color kBars = Color::rgb(0x0B0F1A);
const Color kCanvasBackground = Color::rgb(0x1B2238);

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Fixed pictures drawn at least this many pixels wide are painted at their drawn size.
constexpr int kExactArtPixels = 32;
// A texture within this many pixels of the rectangle it is drawn in is copied at its own size (centred)
// instead of being scaled by a pixel or two.
constexpr float kSnapPixels = 4;

struct Extents {
  float sx, sy;  // pixels per local unit along the object's x and y
};
// The columns (a, c) and (b, d) are where one unit along x and y lands on the screen, so their
// lengths give the scale whatever the rotation. With a = 0 and c = 2, a quarter turn at double
// size, sx is still 2.
Extents extents(const Affine2& p) { return {length(p.a, p.c), length(p.b, p.d)}; }
}  // namespace

// Shown for the first 0.6 of each second: visible at 3.5, hidden at 3.7.
bool caretVisible(double unscaledTime) { return std::fmod(unscaledTime, 1.0) < 0.6; }

// Rounds up to the next step, so 33 gives 48 and nearby sizes share one cached picture. Above 2048
// the answer stays 2048, and the caller has to cope with a smaller picture than it asked for.
int artSizeBucket(float pixels) {
  static constexpr int steps[] = {8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048};
  for (int s : steps)
    if (pixels <= s) return s;
  return 2048;
}

Renderer::Renderer(SDL_Renderer* sdl, FontSet& fonts) : sdl_(sdl), fonts_(fonts), art_(&fonts), textures_(sdl) {}

Renderer::~Renderer() = default;

Viewport Renderer::viewport() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  return Viewport::fit(w, h);
}

void Renderer::draw(App& app, const FrameOverlay& overlay) {
  app_ = &app;
  const Viewport vp = viewport();
  SDL_RenderSetClipRect(sdl_, nullptr);
  // Opaque fills need no blending (a blended full-screen fill costs the software renderer milliseconds).
  SDL_BlendMode drawBlend = SDL_BLENDMODE_BLEND;
  // SDL keeps the draw blend mode on the renderer, so the old one is read here and put back after
  // the two opaque fills.
  SDL_GetRenderDrawBlendMode(sdl_, &drawBlend);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl_, byte(kBars.r), byte(kBars.g), byte(kBars.b), 255);
  // The clear paints the whole output in the bar colour; the canvas rectangle then goes over it,
  // leaving the bars wherever the window's shape differs from the canvas.
  SDL_RenderClear(sdl_);
  const SDL_Rect canvas{static_cast<int>(std::lround(vp.left)), static_cast<int>(std::lround(vp.top)),
                        static_cast<int>(std::lround(kCanvasWidth * vp.scale)),
                        static_cast<int>(std::lround(kCanvasHeight * vp.scale))};
  SDL_SetRenderDrawColor(sdl_, byte(kCanvasBackground.r), byte(kCanvasBackground.g), byte(kCanvasBackground.b), 255);
  SDL_RenderFillRect(sdl_, &canvas);
  SDL_SetRenderDrawBlendMode(sdl_, drawBlend);
  // Items may stick out of the canvas; the clip keeps them off the bars.
  SDL_RenderSetClipRect(sdl_, &canvas);
  const Affine2 toPixels = vp.canvasToPixels();
  // List order is drawing order, so later items cover earlier ones. The product applies the item's
  // world transform first and the canvas-to-pixel step second.
  for (const DrawItem& item : collectDrawList(app.scenes())) drawItem(app, item, toPixels * item.world, overlay);
  if (!overlay.note.empty()) drawNote(overlay.note, toPixels);
  SDL_RenderSetClipRect(sdl_, nullptr);
}

void Renderer::drawItem(App& app, const DrawItem& item, const Affine2& p, const FrameOverlay& overlay) {
  SceneObject& o = *item.object;
  // Also catches an object flattened along one axis. The routines below divide by the axis scales,
  // so they rely on this check.
  if (std::fabs(p.determinant()) < 1e-6f) return;  // scaled to nothing
  const Image* image = o.GetComponent<Image>();
  // The image goes first, so that text or a field on the same object appears on top of it.
  if (image && image->enabled()) drawImage(app, *image, p);
  const Text* text = o.GetComponent<Text>();
  const InputField* field = o.GetComponent<InputField>();
  // An enabled field takes over the object's Text, which then serves as its style and is not drawn
  // for itself.
  if (field && field->enabled()) {
    drawInputField(app, *field, text && text->enabled() ? text : nullptr, o.rect().size, p, overlay.focused == field);
  } else if (text && text->enabled() && !text->text.empty()) {
    drawText(text->text, text->fontSize, text->color, text->alignment, text->bold, o.rect().size, p);
  }
}

// ------------------------------------------------------------------ pictures

const TextureCache::Entry* Renderer::artTexture(const std::string& name, int w, int h, float radiusPx) {
  // The key decides which requests share a texture: stretchable pictures are told apart by name,
  // both sides and rounded radius, the others by name and a single side.
  std::string key;
  if (ArtLibrary::isStretchable(name)) {
    // Painted for the rectangle, rounded up to 4 pixels so that small size changes reuse a texture.
    w = std::clamp((w + 3) / 4 * 4, 4, 4096);
    h = std::clamp((h + 3) / 4 * 4, 4, 4096);
    // A request for 101 by 50 ends up as 104x52. Radii that round to the same whole pixel share
    // the texture that was painted first.
    key = fmt::format("art:{}:{}x{}:{}", name, w, h, static_cast<int>(std::lround(radiusPx)));
  } else {
    // Small pictures come in size steps; larger ones are painted at the size they are drawn, so that the
    // copy is a plain blit (scaling a blended picture is the software renderer's slowest path).
    const int side = std::max(w, h);
    // A side of 20 is painted at step 24, a side of 40 at exactly 40. These pictures are square,
    // so the longer side sets both.
    w = h = side >= kExactArtPixels ? std::min(side, 4096) : artSizeBucket(static_cast<float>(side));
    key = fmt::format("art:{}:{}", name, w);
  }
  if (const auto* hit = textures_.find(key)) return hit;
  Raster pixels = art_.paint(name, w, h, radiusPx);
  // Null tells the caller that there is no such picture; drawImage then logs it and falls back to
  // a rectangle.
  if (pixels.empty()) return nullptr;
  return textures_.put(key, pixels);
}

const TextureCache::Entry* Renderer::spriteTexture(const Picture& sprite, float wpx, float hpx) {
  // The map is keyed by address, and a freed picture's address can be given to a new one. The weak
  // pointer exposes that case, and the new picture gets a fresh id, so it cannot pick up the old
  // one's texture.
  auto& id = spriteIds_[sprite.get()];
  if (id.first.expired() || id.first.lock() != sprite) id = {sprite, nextSpriteId_++};
  // Large pictures drawn small are reduced once with a proper filter; never enlarged here.
  const float need = static_cast<float>(artSizeBucket(std::max(wpx, hpx)));
  // The longer side is brought down to the step. A 1000 by 500 picture drawn 100 pixels wide has
  // need 128 and f 0.128, and is stored as 128 by 64.
  const float f = std::min(1.0f, need / std::max(sprite->width, sprite->height));
  const int w = std::max(1, static_cast<int>(std::lround(sprite->width * f)));
  const int h = std::max(1, static_cast<int>(std::lround(sprite->height * f)));
  const std::string key = fmt::format("px:{}:{}x{}", id.second, w, h);
  if (const auto* hit = textures_.find(key)) return hit;
  // Reads width * height words, so the pixel array must have that length; drawImage checks it
  // before calling.
  Raster pixels = Raster::fromRgba8(sprite->width, sprite->height, sprite->rgba.data());
  if (w != sprite->width || h != sprite->height) pixels = pixels.resized(w, h);
  // Drops only entries whose picture is gone. The current one is still held by the caller, and its
  // id is already part of the key.
  if (spriteIds_.size() > 512) std::erase_if(spriteIds_, [](auto& e) { return e.second.first.expired(); });
  return textures_.put(key, pixels);
}

void Renderer::drawImage(App& app, const Image& image, const Affine2& p) {
  const Vec2 size = image.gameObject().rect().size;
  const Extents e = extents(p);
  const float wpx = std::fabs(size.x) * e.sx, hpx = std::fabs(size.y) * e.sy;
  if (wpx < 0.5f || hpx < 0.5f || image.color.a <= 0) return;
  // The square root of the area factor is one mean scale for both axes, needed because a corner
  // has a single radius. Scales of 2 and 0.5 give 1.
  const float k = std::sqrt(std::fabs(p.determinant()));
  const TextureCache::Entry* tex = nullptr;
  const Sprite* sprite = image.sprite.get();
  // Pixel data is used only if its length matches the stated size; otherwise the sprite is looked
  // up by name.
  if (sprite && !sprite->rgba.empty() && sprite->width > 0 && sprite->height > 0 &&
      sprite->rgba.size() == static_cast<size_t>(sprite->width) * sprite->height) {
    tex = spriteTexture(image.sprite, wpx, hpx);
  } else if (sprite && !sprite->name.empty()) {
    std::string name(art::canonicalName(sprite->name));
    if (name == art::kToggle) {
      // The sprite's name does not tell the state, so the Toggle on the same object decides;
      // without one the picture is the off version.
      const Toggle* toggle = image.gameObject().GetComponent<Toggle>();
      name = toggle && toggle->isOn() ? art::kToggleOn : art::kToggleOff;
    }
    if (name == art::kDiceRolling) {
      const Animator* anim = image.gameObject().GetComponent<Animator>();
      // Fifteen frames a second from the app's unscaled clock: with 8 frames, 2.1 seconds gives 31
      // and so frame 7. A die whose animator is absent or not playing rests on frame 0.
      const int frame = anim && anim->playing() ? static_cast<int>(app.unscaledTime() * 15) % art::kDiceRollingFrames : 0;
      name = fmt::format("dice_rolling_{}", frame);
    }
    // cornerRadius 0 keeps the picture's own rounding.
    tex = artTexture(name, static_cast<int>(std::ceil(wpx)), static_cast<int>(std::ceil(hpx)),
                     image.cornerRadius > 0 ? image.cornerRadius * k : -1);
    // insert() reports true just the first time, which keeps a bad name from filling the log on
    // each frame.
    if (!tex && warned_.insert(sprite->name).second)
      app.log().error("Renderer: no picture named '" + sprite->name + "'");
  }
  // Reached without a sprite and also after a failed lookup, so an image with an unknown name
  // still shows up. A small white texture is enough for sharp corners, because stretching a single
  // colour loses nothing.
  if (!tex) {
    // A plain rectangle of the tint.
    tex = image.cornerRadius > 0
              ? artTexture(art::kRounded, static_cast<int>(std::ceil(wpx)), static_cast<int>(std::ceil(hpx)), image.cornerRadius * k)
              : artTexture(art::kWhite, 4, 4, 0);
    if (!tex) return;
  }
  const float w = size.x, h = size.y;
  const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
  if (!image.filled || fill >= 1) {
    drawTexture(*tex, p, {-w / 2, -h / 2, w / 2, h / 2}, image.color);
    return;
  }
  if (fill <= 0) return;
  switch (image.fillMethod) {
    case FillMethod::Horizontal:
      // Rectangle and texture are cut by the same fraction, so the picture is revealed rather than
      // squeezed. With w = 200 and fill 0.25, x runs from -100 to -50 and u from 0 to 0.25.
      drawTexture(*tex, p, {-w / 2, -h / 2, -w / 2 + w * fill, h / 2, 0, 0, fill, 1}, image.color);
      break;
    case FillMethod::Vertical:
      // Fills from the bottom. Texture v runs downwards, so a fill of 0.25 takes v from 0.75 to 1.
      drawTexture(*tex, p, {-w / 2, -h / 2, w / 2, -h / 2 + h * fill, 0, 1 - fill, 1, 1}, image.color);
      break;
    case FillMethod::Radial360:
      drawRadial(*tex, p, size, fill, image.color);
      break;
  }
}

void Renderer::drawTexture(const TextureCache::Entry& tex, const Affine2& p, const Quad& q, Color tint) {
  if (tex.invisible) return;
  const Vec2 c1{p.a, p.c}, c2{p.b, p.d};
  const float l1 = c1.length(), l2 = c2.length();
  // The dot product is compared with the product of the lengths, so the limit is a cosine of 0.001
  // at any scale. Below it the axes count as perpendicular and a plain or rotated copy can show
  // the result.
  const bool orthogonal = std::fabs(c1.x * c2.x + c1.y * c2.y) <= 1e-3f * l1 * l2;
  // Blending costs the software renderer most of a frame: opaque pictures under an opaque tint are copied.
  SDL_SetTextureBlendMode(tex.texture, tex.opaque && byte(tint.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (orthogonal) {
    SDL_SetTextureColorMod(tex.texture, byte(tint.r), byte(tint.g), byte(tint.b));
    SDL_SetTextureAlphaMod(tex.texture, byte(tint.a));
    // SDL wants the rectangle before rotation and turns it about its centre. So only the centre
    // goes through the transform, while the sides come from the axis lengths.
    const Vec2 centre = p.apply({(q.x0 + q.x1) / 2, (q.y0 + q.y1) / 2});
    const float w = (q.x1 - q.x0) * l1, h = (q.y1 - q.y0) * l2;
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    const bool wholeTexture = q.u0 <= 0 && q.v0 <= 0 && q.u1 >= 1 && q.v1 >= 1;
    // The tolerance is 4 pixels or a tenth of the side, whichever is smaller, so little pictures
    // are not visibly resized. A 100 by 40 texture asked for at 98.5 by 41 is copied at 100 by 40.
    // Partial quads are left out, because snapping to the full texture size would undo their cut.
    if (wholeTexture && std::fabs(w - tex.width) < std::min(kSnapPixels, w * 0.1f) &&
        std::fabs(h - tex.height) < std::min(kSnapPixels, h * 0.1f)) {
      dst = {std::round(centre.x - tex.width / 2.0f), std::round(centre.y - tex.height / 2.0f),
             static_cast<float>(tex.width), static_cast<float>(tex.height)};
    }
    // A frame that keeps its handedness maps local up onto the screen direction 90 degrees
    // counter-clockwise of local right; otherwise it is mirrored.
    const bool mirrored = c2.x * c1.y + c2.y * -c1.x < 0;
    // Screen y points down, so this angle grows clockwise, as SDL expects: a local right pointing
    // down the screen, c1 = (0, 1), gives 90.
    const double angle = std::atan2(c1.y, c1.x) * 180.0 / 3.14159265358979;
    const bool whole = q.u0 <= 0 && q.v0 <= 0 && q.u1 >= 1 && q.v1 >= 1;
    // The source rectangle is in whole texture pixels and at least one wide and high, so a very
    // small fill does not round to nothing.
    const SDL_Rect src{static_cast<int>(std::lround(q.u0 * tex.width)), static_cast<int>(std::lround(q.v0 * tex.height)),
                       std::max(1, static_cast<int>(std::lround((q.u1 - q.u0) * tex.width))),
                       std::max(1, static_cast<int>(std::lround((q.v1 - q.v0) * tex.height)))};
    // The software renderer turns every rotated or flipped copy into scratch surfaces; a plain copy is a blit,
    // and a whole picture turned by quarter turns (the board) is turned once and then copied.
    const double quarter = angle / 90.0;
    const long quarters = std::lround(quarter);
    // Only whole, unmirrored pictures qualify, since the stored copy holds the complete turned
    // texture and its key has no room for a cut or a flip. The modulo maps -1, a turn of -90
    // degrees, to 3.
    if (!mirrored && whole && quarters != 0 && std::fabs(quarter - quarters) < 1e-4) {
      // Null means that the picture is small or could not be turned; the general copy below then
      // does the work.
      if (const TextureCache::Entry* turned = quarterTurned(tex, static_cast<int>(((quarters % 4) + 4) % 4))) {
        const bool swap = quarters % 2 != 0;
        // An odd number of quarter turns swaps the sides about the same centre, so a 300 by 200
        // box becomes 200 by 300.
        const float sw = swap ? h : w, sh = swap ? w : h;
        SDL_FRect box{centre.x - sw / 2, centre.y - sh / 2, sw, sh};
        if (std::fabs(sw - turned->width) < std::min(kSnapPixels, sw * 0.1f) &&
            std::fabs(sh - turned->height) < std::min(kSnapPixels, sh * 0.1f))
          box = {std::round(centre.x - turned->width / 2.0f), std::round(centre.y - turned->height / 2.0f),
                 static_cast<float>(turned->width), static_cast<float>(turned->height)};
        // The turned copy is a texture of its own, so the tint and blend mode set on the source
        // above do not reach it.
        SDL_SetTextureBlendMode(turned->texture, tex.opaque && byte(tint.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(turned->texture, byte(tint.r), byte(tint.g), byte(tint.b));
        SDL_SetTextureAlphaMod(turned->texture, byte(tint.a));
        SDL_RenderCopyF(sdl_, turned->texture, nullptr, &box);
        return;
      }
    }
    // The angle follows the local x axis, so a mirrored frame differs from a plain rotation by a
    // reversed y axis. A vertical flip in front of the rotation accounts for that.
    if (!mirrored && std::fabs(angle) < 1e-3) SDL_RenderCopyF(sdl_, tex.texture, whole ? nullptr : &src, &dst);
    else SDL_RenderCopyExF(sdl_, tex.texture, whole ? nullptr : &src, &dst, angle, nullptr,
                           mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    return;
  }
  // Skewed (non-uniform scale under a rotated parent): two textured triangles.
  SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex.texture, 255);
  const SDL_Color col{byte(tint.r), byte(tint.g), byte(tint.b), byte(tint.a)};
  auto vertex = [&](float x, float y, float u, float v) {
    const Vec2 s = p.apply({x, y});
    return SDL_Vertex{{s.x, s.y}, col, {u, v}};
  };
  // Corners run top left, top right, bottom right, bottom left. Local y1 is the upper edge and
  // takes v0, as texture rows count downwards. Both triangles share the diagonal from 0 to 2.
  const SDL_Vertex v[4] = {vertex(q.x0, q.y1, q.u0, q.v0), vertex(q.x1, q.y1, q.u1, q.v0), vertex(q.x1, q.y0, q.u1, q.v1),
                           vertex(q.x0, q.y0, q.u0, q.v1)};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(sdl_, tex.texture, v, 4, idx, 6);
}

const TextureCache::Entry* Renderer::quarterTurned(const TextureCache::Entry& tex, int quarters) {
  // Keyed by the source's id and the turn, without a tint, so one turned copy serves all colours.
  const std::string key = fmt::format("turn:{}:{}", tex.id, quarters);
  if (const auto* hit = textures_.find(key)) return hit;
  if (tex.width * tex.height < 64 * 64) return nullptr;  // small pictures turn cheaply enough each frame
  const bool swap = quarters % 2 != 0;
  const int tw = swap ? tex.height : tex.width, th = swap ? tex.width : tex.height;
  SDL_Texture* target = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
  if (!target) return nullptr;
  // This can run in the middle of draw(), with the canvas clip active. Target and clip are
  // remembered here and restored at the end, or later items would go to the wrong place or lose
  // their clip.
  SDL_Texture* previous = SDL_GetRenderTarget(sdl_);
  SDL_Rect clip{};
  const bool clipped = SDL_RenderIsClipEnabled(sdl_);
  if (clipped) SDL_RenderGetClipRect(sdl_, &clip);
  if (SDL_SetRenderTarget(sdl_, target) != 0) {
    // Nothing else holds the new texture yet, so it has to be destroyed here.
    SDL_DestroyTexture(target);
    return nullptr;
  }
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
  // A new target's contents are undefined, so it is cleared to full transparency first.
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
  SDL_RenderClear(sdl_);
  // Copied, not blended: the turned picture keeps its own transparency.
  SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_NONE);
  // The caller has just set its tint on this texture. Left in place, it would be baked into the
  // cached copy and then applied a second time.
  SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex.texture, 255);
  // The unturned picture is centred on the target and may overhang it: 300 by 200 on a 200 by 300
  // target starts at (-50, 50), and the quarter turn about the centre makes it fit exactly.
  const SDL_Rect dst{(tw - tex.width) / 2, (th - tex.height) / 2, tex.width, tex.height};
  SDL_RenderCopyEx(sdl_, tex.texture, nullptr, &dst, 90.0 * quarters, nullptr, SDL_FLIP_NONE);
  SDL_SetRenderTarget(sdl_, previous);
  if (clipped) SDL_RenderSetClipRect(sdl_, &clip);
  SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
  return textures_.adopt(key, target, tw, th, tex.opaque, tex.invisible);
}

void Renderer::drawRadial(const TextureCache::Entry& tex, const Affine2& p, Vec2 size, float fill, Color tint) {
  // A fan from the centre over the swept part of the rectangle's outline; corners are break points so that
  // every triangle's outer edge lies on one side of the rectangle.
  if (tex.invisible) return;
  SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex.texture, 255);
  const SDL_Color col{byte(tint.r), byte(tint.g), byte(tint.b), byte(tint.a)};
  // Angle 0 points to the top and the sweep goes clockwise as seen in an upright picture: 90
  // degrees is the middle of the right edge.
  const float sweep = fill * 360.0f;
  std::vector<float> angles{0};
  // Only corners already passed are added, which keeps the list ascending. A fill of 0.5 sweeps
  // 180 degrees and gives 0, 45, 135, 180, three triangles.
  for (float corner : {45.0f, 135.0f, 225.0f, 315.0f})
    if (corner < sweep) angles.push_back(corner);
  angles.push_back(sweep);
  std::vector<SDL_Vertex> verts;
  auto boundary = [&](float deg) {
    const float r = deg * 3.14159265f / 180;
    const float sx = std::sin(r), cy = std::cos(r);
    // Stretches the direction until its larger part is 0.5, which puts it on the border of a unit
    // square. At 45 degrees both parts reach 0.5, the exact corner; size then turns the square
    // into the rectangle, so the corner angles hold for any proportions.
    const float t = 0.5f / std::max(std::fabs(sx), std::fabs(cy));
    const Vec2 s = p.apply({sx * t * size.x, cy * t * size.y});
    return SDL_Vertex{{s.x, s.y}, col, {0.5f + sx * t, 0.5f - cy * t}};
  };
  const Vec2 c = p.apply({0, 0});
  const SDL_Vertex centre{{c.x, c.y}, col, {0.5f, 0.5f}};
  // Each neighbouring pair of angles forms a triangle with the centre. The vertices are written
  // out in full, so SDL needs no index list.
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    verts.push_back(centre);
    verts.push_back(boundary(angles[i]));
    verts.push_back(boundary(angles[i + 1]));
  }
  SDL_RenderGeometry(sdl_, tex.texture, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
}

// ------------------------------------------------------------------ text

const TextureCache::Entry* Renderer::textTexture(const std::string& text, int px, bool bold, Color color, TextAlign align,
                                                 int wrap, int* outWidth) {
  // Alpha is deliberately absent from the key: the block is painted with full alpha and callers
  // fade it through the tint, so fading text reuses one texture. The text stands last because it
  // may itself contain colons.
  const std::string key = fmt::format("txt:{}:{}:{}:{}:{:02x}{:02x}{:02x}:{}", px, bold ? 1 : 0, static_cast<int>(align),
                                      wrap, byte(color.r), byte(color.g), byte(color.b), text);
  if (const auto* hit = textures_.find(key)) {
    if (outWidth) *outWidth = hit->width;
    return hit;
  }
  TextStyle st{px, bold, {color.r, color.g, color.b, 1}, align, wrap};
  Raster block = paintText(fonts_, layoutText(fonts_, text, st), st);
  if (outWidth) *outWidth = block.width();
  return textures_.put(key, block);
}

void Renderer::drawText(const std::string& text, float fontSize, Color color, TextAlign align, bool bold, Vec2 size,
                        const Affine2& p) {
  if (!fonts_.ok() || color.a <= 0) return;
  const float k = std::sqrt(std::fabs(p.determinant()));
  const Extents e = extents(p);
  // Type size follows the mean scale: 26 units at scale 0.5 are 13 pixels. Sizes below 4 pixels
  // are not drawn.
  int px = static_cast<int>(std::lround(fontSize * k));
  if (px < 4) return;
  // Zero means no wrapping, so a box with some width, however narrow, must give at least 1.
  const int wrap = size.x > 0 ? std::max(1, static_cast<int>(std::lround(size.x * e.sx))) : 0;
  const float boxH = std::fabs(size.y) * e.sy;
  // Shrink to fit the rectangle's height, down to half the asked size.
  const std::string fitKey = fmt::format("{}:{}:{}:{}:{}", px, bold ? 1 : 0, wrap, static_cast<int>(boxH), text);
  // Fitting can lay the text out several times, so the result is remembered for the asked size,
  // weight, wrap width, box height and text.
  if (auto it = fitted_.find(fitKey); it != fitted_.end()) {
    px = it->second;
  } else {
    const int minPx = std::max(4, px / 2);
    // A start of 20 tries 20, 18, 16, 14 and 12, then settles on 10 without another test. So text
    // that still overflows at the lower limit is drawn at that size.
    while (px > minPx && boxH > 0) {
      TextStyle st{px, bold, color, align, wrap};
      const TextLines lines = layoutText(fonts_, text, st);
      // Height has 5 percent of slack, so a box of 40 pixels takes lines up to 42 high before the
      // text shrinks.
      if (lines.height <= boxH * 1.05f && lines.width <= std::max<float>(wrap, 1) * 1.001f) break;
      px = std::max(minPx, static_cast<int>(px * 0.9f));
    }
    // Emptying the whole table bounds its memory; the price is that texts are fitted anew.
    if (fitted_.size() > 4096) fitted_.clear();
    fitted_[fitKey] = px;
  }
  const auto* tex = textTexture(text, px, bold, color, align, wrap, nullptr);
  if (!tex) return;
  // The block in local units, centred vertically; without a width it hangs from the anchor by alignment.
  const float w = tex->width / e.sx, h = tex->height / e.sy;
  float x0 = -w / 2;
  // Left-aligned text starts at the anchor, right-aligned text ends there, and centred text keeps
  // the value from above.
  if (wrap == 0) x0 = align == TextAlign::Left ? 0 : align == TextAlign::Right ? -w : -w / 2;
  // The letters already carry their colour, so the tint is white and passes on only the alpha.
  drawTexture(*tex, p, {x0, -h / 2, x0 + w, h / 2}, {1, 1, 1, color.a});
}

void Renderer::drawInputField(App& app, const InputField& field, const Text* style, Vec2 size, const Affine2& p,
                              bool focused) {
  if (!fonts_.ok()) return;
  const Extents e = extents(p);
  const float k = std::sqrt(std::fabs(p.determinant()));
  // Without a Text for style, the type takes 45 percent of the field's height, but at least 8
  // units.
  const float fontSize = style ? style->fontSize : std::max(8.0f, std::fabs(size.y) * 0.45f);
  const int px = static_cast<int>(std::lround(fontSize * k));
  if (px < 4) return;
  const bool empty = field.text().empty();
  std::string shown = field.text();
  if (field.contentType == ContentType::Password) {
    shown.clear();
    // One bullet per code point, not per byte, so an accented letter stored in two bytes shows as
    // one bullet.
    for (size_t i = 0, n = utf8::codepointCount(field.text()); i < n; ++i) shown += "\xE2\x80\xA2";  // bullet
  }
  Color color = style ? style->color : Color::rgb(0x222834);
  // Comes after the password step, so the placeholder of an empty password field stays readable.
  if (empty) {
    shown = field.placeholder;
    color = Color::rgb(0x8A93A6, color.a * 0.9f);
  }
  // A quarter of the height, at most 16: a field 40 high gets 10, one 100 high gets 16.
  const float pad = std::min(std::fabs(size.y) * 0.25f, 16.0f);
  const float left = -std::fabs(size.x) / 2 + pad, right = std::fabs(size.x) / 2 - pad;
  // The caret's place. It stays at the left edge while the placeholder is shown and otherwise
  // moves to the end of the visible text.
  float textRight = left;
  if (!shown.empty()) {
    int width = 0;
    const auto* tex = textTexture(shown, px, style && style->bold, color, TextAlign::Left, 0, &width);
    if (tex) {
      const float w = tex->width / e.sx, h = tex->height / e.sy;
      const float avail = std::max(1.0f, right - left);
      // Longer than the box: show its end, where the typing happens.
      const float u0 = w > avail && !empty ? 1 - avail / w : 0;
      // For a text 300 wide in 200 units of room, u runs from 1/3 to 1 and shows the end; a
      // placeholder of that width runs from 0 to 2/3 and shows its start. Drawn width and texture
      // range shrink together, so the letters keep their shape.
      const float shownW = std::min(w, avail);
      const float u1 = w > avail && empty ? avail / w : 1;
      drawTexture(*tex, p, {left, -h / 2, left + shownW, h / 2, u0, 0, u1, 1}, {1, 1, 1, color.a});
      if (!empty) textRight = left + shownW;
    }
  }
  if (focused && caretVisible(app.unscaledTime())) {
    const auto* white = artTexture(art::kWhite, 4, 4, 0);
    const float h = fontSize * 1.1f;
    // The caret is at least 2 units and at least 3 pixels wide, since 2 / k * 1.5 units is 3
    // pixels: at k = 0.5 that makes 6 units.
    if (white) drawTexture(*white, p, {textRight + 1, -h / 2, textRight + 1 + std::max(2.0f, 2 / k * 1.5f), h / 2},
                           style ? style->color : Color::rgb(0x222834));
  }
}

void Renderer::drawNote(const std::string& note, const Affine2& canvasToPixels) {
  const Vec2 size{kCanvasWidth * 0.8f, 90};
  // The canvas origin is its centre and y points up, so the strip's middle sits 150 units above
  // the lower edge.
  const Affine2 p = canvasToPixels * Affine2::translate({0, -kCanvasHeight / 2 + 150});
  const Extents e = extents(p);
  if (const auto* bg = artTexture(art::kRounded, static_cast<int>(size.x * e.sx), static_cast<int>(size.y * e.sy), 24 * e.sx))
    drawTexture(*bg, p, {-size.x / 2, -size.y / 2, size.x / 2, size.y / 2}, Color::rgb(0x101522, 0.88f));
  // The text box is smaller than the strip, leaving 15 units at each side and 8 above and below;
  // drawText shrinks a long note to fit it.
  drawText(note, 26, Color::rgb(0xFFFFFF), TextAlign::Center, false, {size.x - 30, size.y - 16}, p);
}

// ------------------------------------------------------------------ screenshots

bool Renderer::savePng(const std::filesystem::path& path, Log& log) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  if (!surface) {
    log.error(std::string("Screenshot failed: ") + SDL_GetError());
    return false;
  }
  // The file is written only if the read succeeded. Surface and read use the same RGB24 format,
  // and the surface's own pitch accounts for padding at the row ends.
  bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels, surface->pitch) == 0 &&
            IMG_SavePNG(surface, path.string().c_str()) == 0;
  // SDL_image reports through SDL's error text, so one message serves both steps. The surface is
  // freed after success and failure alike.
  if (!ok) log.error("Screenshot failed: " + path.string() + ": " + SDL_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace td
