/*
 * Reads a saved window geometry from JSON, writes one back and moves one onto the displays present
 * now. Position and size load all or nothing: one missing or non-integer value rejects the file,
 * while a bad fullscreen value just keeps the default. Loading knows nothing of displays, so its
 * result may lie off every screen until fitToDisplays has moved it.
 */
#include "platform/render/window_geometry.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/atomic_file.h"

namespace td {

std::optional<WindowGeometry> loadWindowGeometry(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  // With exceptions off, malformed JSON gives a discarded value, which is no object and so fails
  // the next check.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  WindowGeometry g;
  for (auto [key, field] : {std::pair{"x", &g.x}, {"y", &g.y}, {"width", &g.width}, {"height", &g.height}}) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_integer()) return std::nullopt;
    *field = it->get<int>();
  }
  if (auto it = doc.find("fullscreen"); it != doc.end() && it->is_boolean()) g.fullscreen = it->get<bool>();
  if (g.width < kMinWindowSize || g.height < kMinWindowSize) return std::nullopt;
  return g;
}

bool saveWindowGeometry(const std::filesystem::path& file, const WindowGeometry& g, std::string* error) {
  const nlohmann::json doc = {
      {"x", g.x}, {"y", g.y}, {"width", g.width}, {"height", g.height}, {"fullscreen", g.fullscreen}};
  return writeFileAtomically(file, doc.dump() + "\n", error);
}

WindowGeometry fitToDisplays(WindowGeometry g, const std::vector<DisplayArea>& displays) {
  if (displays.empty()) return g;
  const int cx = g.x + g.width / 2, cy = g.y + g.height / 2;
  auto home = std::find_if(displays.begin(), displays.end(), [&](const DisplayArea& d) {
    return cx >= d.x && cx < d.x + d.width && cy >= d.y && cy < d.y + d.height;
  });
  const bool onScreen = home != displays.end();
  const DisplayArea& d = onScreen ? *home : displays.front();
  // The inner max keeps clamp's upper bound from falling below its lower one on a display under 64
  // units.
  g.width = std::clamp(g.width, kMinWindowSize, std::max(kMinWindowSize, d.width));
  g.height = std::clamp(g.height, kMinWindowSize, std::max(kMinWindowSize, d.height));
  // An off-screen 540x960 window on a 1920x1080 display at 0,0 lands at x 690, y 60.
  if (!onScreen) {
    g.x = d.x + (d.width - g.width) / 2;
    g.y = d.y + (d.height - g.height) / 2;
  }
  g.x = std::clamp(g.x, d.x, std::max(d.x, d.x + d.width - g.width));
  g.y = std::clamp(g.y, d.y, std::max(d.y, d.y + d.height - g.height));
  return g;
}

}  // namespace td
