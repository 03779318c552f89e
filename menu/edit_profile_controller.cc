#include "menu/edit_profile_controller.h"

#include <algorithm>
#include <charconv>

#include "core/game_manager.h"
#include "core/my_player_data.h"
#include "core/static_game_variables_controller.h"
#include "core/user_data_writer.h"

namespace td {

namespace {
// The built-in avatar of a decimal index text, or -1 when the text is no index of the table.
int builtInIndex(const std::string& text, size_t count) {
  int value = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < 0 ||
      static_cast<size_t>(value) >= count || (text.size() > 1 && text[0] == '0'))
    return -1;
  return value;
}
}  // namespace

void EditProfileController::Start() {
  started_ = true;
  refresh();
}

void EditProfileController::OnEnable() {
  if (started_) refresh();
}

void EditProfileController::addButton(const std::string& index, const Picture& picture) {
  if (!buttonPrefab || !gridView) return;
  const std::string name = index == "fb" ? "AvatarSocial" : "Avatar" + index;
  AvatarButton made = buttonPrefab(*gridView, name, static_cast<int>(buttons.size()));
  if (!made.button || !made.border) return;
  if (made.picture) made.picture->sprite = picture;
  Image* border = made.border;
  Ref<EditProfileController> self(this);
  made.button->onClick.AddListener([self, index, border] {
    if (self) self->ClickButton(index, border);
  });
  buttons.push_back(border);
  pictures_.push_back(made.picture);
  indices_.push_back(index);
}

void EditProfileController::refresh() {
  GameManager& gm = GameManager::Instance();
  avatarIndex = gm.myPlayerData.GetAvatarIndex();
  if (changeName) changeName->SetTextWithoutNotify(gm.nameMy);
  StaticGameVariablesController* pictures = StaticGameVariablesController::Find();
  // The provider's picture comes first; it may have arrived since the editor was last open.
  const bool hasSocial = std::find(indices_.begin(), indices_.end(), "fb") != indices_.end();
  if (gm.socialAvatar && !hasSocial) {
    // Built again in order: the new first button moves the others one place on.
    for (Image* border : buttons)
      if (border) SceneObject::Destroy(border->gameObject().parent());
    buttons.clear();
    pictures_.clear();
    indices_.clear();
  }
  if (indices_.empty()) {
    if (gm.socialAvatar) addButton("fb", gm.socialAvatar);
    const size_t count = pictures ? pictures->avatars.size() : 0;
    for (size_t i = 0; i < count; ++i) addButton(std::to_string(i), pictures->avatars[i]);
  }
  for (size_t i = 0; i < indices_.size(); ++i) {
    if (indices_[i] == "fb" && pictures_[i]) pictures_[i]->sprite = gm.socialAvatar;
    if (buttons[i]) buttons[i]->color = indices_[i] == avatarIndex ? kChosen : kNotChosen;
  }
}

void EditProfileController::ClickButton(const std::string& index, Image* border) {
  avatarIndex = index;
  for (Image* b : buttons)
    if (b) b->color = kNotChosen;
  if (border) border->color = kChosen;
}

void EditProfileController::Save() {
  GameManager& gm = GameManager::Instance();
  StaticGameVariablesController* pictures = StaticGameVariablesController::Find();
  const size_t count = pictures ? pictures->avatars.size() : 0;
  // An index that names no picture here (a damaged record, or the provider's picture on a device that has
  // none) is saved as the first built-in avatar, which is also what every device would show for it.
  if (!(avatarIndex == "fb" && gm.socialAvatar) && builtInIndex(avatarIndex, count) < 0) {
    app().log().error("Profile: avatar \"" + avatarIndex + "\" is not available; the first avatar is saved");
    avatarIndex = "0";
  }
  const std::string name = changeName ? changeName->text() : gm.nameMy;
  if (UserDataWriter* writer = app().get<UserDataWriter>())
    writer->UpdateUserData(gm.myPlayerData, {{MyPlayerData::AvatarIndexKey, avatarIndex}, {MyPlayerData::PlayerName, name}});
  else
    app().log().error("Profile not saved: no record writer");
  app().log().info("Profile saved: avatar " + avatarIndex);
  if (PlayerNameMain) PlayerNameMain->text = name;
  gm.nameMy = name;
  const Picture avatar = avatarIndex == "fb" ? gm.socialAvatar : (pictures ? pictures->avatarFor(avatarIndex) : nullptr);
  if (PlayerAvatarMain) PlayerAvatarMain->sprite = avatar;
  gm.avatarMy = avatar;
  gameObject().SetActive(false);
}

}  // namespace td
