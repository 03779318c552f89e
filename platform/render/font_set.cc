/*
 * Turns runs of text or emoji into widths and rasters through SDL_ttf. The constructor starts the
 * library and opens the fonts. Text requests then go through sized(), which resizes the shared
 * font in place, so it has to run just before the font is measured or drawn with. Emoji runs take
 * their height from the text font and are scaled to it. Rendered surfaces end in fromSurface(),
 * which frees them and returns plain pixel words.
 */
#include "platform/render/font_set.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/render/utf8.h"

namespace td {

namespace {
constexpr int kOpenSize = 32;

// Takes ownership of the surface and frees it whether or not the conversion works; null, SDL_ttf's
// failure result, becomes an empty raster.
Raster fromSurface(SDL_Surface* s) {
  if (!s) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return {};
  std::vector<uint32_t> words(static_cast<size_t>(rgba->w) * rgba->h);
  SDL_LockSurface(rgba);
  // Rows are copied one by one because SDL may pad them: pitch is the distance in bytes between
  // rows and can exceed width * 4.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&words[static_cast<size_t>(y) * rgba->w], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  Raster r = Raster::fromRgba8(rgba->w, rgba->h, words.data());
  SDL_FreeSurface(rgba);
  return r;
}
}  // namespace

FontSet::FontSet(const Paths& paths) {
  if (TTF_Init() != 0) {
    error_ = std::string("TTF_Init: ") + TTF_GetError();
    return;
  }
  ttfStarted_ = true;
  regular_ = TTF_OpenFont(paths.regular.c_str(), kOpenSize);
  if (!regular_) error_ = "cannot open " + paths.regular + ": " + TTF_GetError();
  // A failure here leaves error_ unset: sized() falls back to the regular font, and the emoji
  // paths test emoji_ themselves.
  bold_ = TTF_OpenFont(paths.bold.c_str(), kOpenSize);
  emoji_ = TTF_OpenFont(paths.emoji.c_str(), kOpenSize);
  regularSize_ = boldSize_ = kOpenSize;
  for (TTF_Font* f : {regular_, bold_}) if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
}

FontSet::~FontSet() {
  // Fonts must be closed while the library is still running, so before TTF_Quit.
  for (TTF_Font* f : {regular_, bold_, emoji_})
    if (f) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

TTF_Font* FontSet::sized(bool bold, int px) {
  px = std::clamp(px, 4, 512);
  TTF_Font* f = bold && bold_ ? bold_ : regular_;
  if (!f) return nullptr;
  // The current size is kept per font, so alternating between regular and bold at one size resizes
  // neither.
  int& current = f == bold_ ? boldSize_ : regularSize_;
  if (current != px) {
    TTF_SetFontSize(f, px);
    current = px;
  }
  return f;
}

int FontSet::lineSkip(int px, bool bold) {
  TTF_Font* f = sized(bold, px);
  return f ? TTF_FontLineSkip(f) : px;
}

int FontSet::lineHeight(int px, bool bold) {
  TTF_Font* f = sized(bold, px);
  return f ? TTF_FontHeight(f) : px;
}

int FontSet::measure(std::string_view run, bool emoji, int px, bool bold) {
  const std::string s(run);
  if (emoji) {
    const int h = lineHeight(px, bold);
    // Without the emoji font each codepoint counts as a square of the line height: two at height
    // 30 give 60.
    if (!emoji_) return static_cast<int>(utf8::codepointCount(run)) * h;
    int w = 0, eh = 0;
    if (TTF_SizeUTF8(emoji_, s.c_str(), &w, &eh) != 0 || eh <= 0) return 0;
    return w * h / eh;
  }
  TTF_Font* f = sized(bold, px);
  int w = 0, h = 0;
  if (!f || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

Raster FontSet::renderRun(std::string_view run, bool emoji, int px, bool bold, Color color) {
  const std::string s(run);
  if (s.empty()) return {};
  if (emoji) {
    const int h = lineHeight(px, bold);
    if (!emoji_) return {};
    Raster big = fromSurface(TTF_RenderUTF8_Blended(emoji_, s.c_str(), SDL_Color{255, 255, 255, 255}));
    if (big.empty()) return {};
    // A little smaller than the line, as emoji sit between ascender and descender.
    const int target = std::max(1, h * 9 / 10);
    // With h = 30 and a 100 by 90 picture, target is 27, w is 30 and the picture starts 1 pixel
    // down in the line.
    const int w = std::max(1, big.width() * target / big.height());
    Raster scaled = big.resized(w, target);
    Raster line(w, h);
    line.composite(scaled, 0, (h - target) / 2);
    return line;
  }
  TTF_Font* f = sized(bold, px);
  if (!f) return {};
  // Clamps first, then rounds to nearest: 0.5 becomes 128 and anything above 1 becomes 255.
  const auto to8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return fromSurface(TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{to8(color.r), to8(color.g), to8(color.b), 255}));
}

Raster FontSet::emoji(uint32_t codepoint) {
  // Asking first gives an empty raster for a missing glyph, where rendering would draw the font's
  // placeholder.
  if (!emoji_ || !TTF_GlyphIsProvided32(emoji_, codepoint)) return {};
  const std::string s = utf8::encode(codepoint);
  return fromSurface(TTF_RenderUTF8_Blended(emoji_, s.c_str(), SDL_Color{255, 255, 255, 255}));
}

Raster FontSet::text(std::string_view utf8text, int pixelSize, bool bold, Color color) {
  return renderRun(utf8text, false, pixelSize, bold, color);
}

}  // namespace td
