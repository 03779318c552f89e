// StaticGameVariablesController: the picture tables of avatars and emoji, on the scene object
// "StaticGameVariablesContainer", which survives scene loads once the component has started. Every user finds
// it by that name (Find()).
//
// Emoji e of pack p is emoji[p * emojiPerPack + e]; pack 0 is the free set every player has.
// A data record's avatar index is a position in `avatars`.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/picture.h"

namespace td {

class StaticGameVariablesController : public Component {
 public:
  static constexpr const char* kObjectName = "StaticGameVariablesContainer";

  std::vector<Picture> avatars;  // scene data
  std::vector<Picture> emoji;    // scene data, pack after pack
  int emojiPerPack = 12;
  int packsCount = 6;

  // The controller on the current App's "StaticGameVariablesContainer", or null.
  static StaticGameVariablesController* Find();

  // Avatar `index`; an index outside the table gives avatar 0, an empty table null.
  Picture avatarAt(int index) const;
  // Avatar of a record's decimal avatar index; text that is no index in the table gives avatar 0.
  // ("fb", the social picture, is the caller's to handle.)
  Picture avatarFor(const std::string& avatarIndex) const;

  // Marks its object to survive scene loads.
  void Start() override;
  // Destroys its object (at the end of the frame); nothing calls it in normal play.
  void destroy();
};

}  // namespace td
