// WindowGeometry: where the game's window was on the desktop, how big, and whether full screen, kept in the
// data folder (window.json) so that the next start opens the window the same way. Only a visible window
// reads and writes it (Window, WindowOptions::geometryFile); headless runs never do, so a file left by a
// person cannot change what a test draws.
//
//   {"x": 120, "y": 80, "width": 540, "height": 960, "fullscreen": false}
//
// x and y are the window's top-left corner in desktop coordinates, width and height its size in window
// units, all of the window as it was last out of full screen.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace td {

struct WindowGeometry {
  int x = 0, y = 0;
  int width = 540, height = 960;
  bool fullscreen = false;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// A display's usable area in desktop coordinates.
struct DisplayArea {
  int x = 0, y = 0, width = 0, height = 0;
};

inline constexpr int kMinWindowSize = 64;

// The geometry in the file; nullopt when there is none or it is not a geometry (wrong JSON, missing or
// non-numeric fields, a size below kMinWindowSize).
std::optional<WindowGeometry> loadWindowGeometry(const std::filesystem::path& file);
// Writes the file whole (atomically); false with `error` when it cannot.
bool saveWindowGeometry(const std::filesystem::path& file, const WindowGeometry& geometry, std::string* error);

// The geometry moved onto today's displays: on the display holding the window's centre (else centred on the
// first), no larger than that display and wholly inside it. With no display known it is left as it is.
WindowGeometry fitToDisplays(WindowGeometry geometry, const std::vector<DisplayArea>& displays);

}  // namespace td
