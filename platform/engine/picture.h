// A picture (sprite) shown by an Image: a name that the renderer resolves to generated art, or pixels of its
// own (a downloaded avatar). Shared and immutable once made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace td {

struct Sprite {
  std::string name;            // art key, e.g. "avatar_3", "dice_5", "pawn_red"
  int width = 0, height = 0;   // pixel size of `rgba`, 0 for named art
  std::vector<uint32_t> rgba;  // row-major 0xRRGGBBAA, empty for named art
};

using Picture = std::shared_ptr<const Sprite>;

inline Picture namedPicture(std::string name) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  return s;
}

}  // namespace td
