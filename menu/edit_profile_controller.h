// EditProfileController: the profile editor of the menu — the player's name and the choice of avatar among
// the built-in pictures and, once the player signed in with the identity provider, its picture ("fb").
// Saving writes "AvatarIndex" and "PlayerName" to the player's record in one update and shows them on the
// menu at once. The backend's display name stays the player id; the name's length is not checked here.
//
// Every time the editor opens it starts from the record: the current avatar's border is green, the others
// white, and the name field holds GameManager.nameMy. Avatar buttons are made by `buttonPrefab` (scene
// data: a button with a picture and a border) under `gridView`, the provider's picture first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace td {

class EditProfileController : public Component {
 public:
  struct AvatarButton {
    Button* button = nullptr;
    Image* picture = nullptr;
    Image* border = nullptr;
  };
  // Makes one avatar button named `name` under `grid` at grid position `slot`.
  using ButtonPrefab = std::function<AvatarButton(SceneObject& grid, const std::string& name, int slot)>;

  static inline const Color kChosen = Color::rgb(0x2ecc71);
  static inline const Color kNotChosen = Color::rgb(0xffffff);

  // Scene data.
  Ref<InputField> changeName;
  Ref<SceneObject> gridView;
  ButtonPrefab buttonPrefab;
  Ref<Text> PlayerNameMain;
  Ref<Image> PlayerAvatarMain;

  std::string avatarIndex;      // a decimal index into the built-in avatars, or "fb"
  std::vector<Image*> buttons;  // the avatar buttons' borders, in order

  void Start() override;
  void OnEnable() override;

  void ClickButton(const std::string& index, Image* border);
  void Save();

 private:
  void refresh();
  void addButton(const std::string& index, const Picture& picture);
  std::vector<std::string> indices_;  // the index of each button, in the order of `buttons`
  std::vector<Image*> pictures_;
  bool started_ = false;
};

}  // namespace td
