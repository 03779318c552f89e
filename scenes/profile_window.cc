/*
 * Builds the profile editor window and connects it to the main menu. The window's
 * EditProfileController receives the name field, the grid and a function that makes one avatar
 * cell, and also the menu's own name label and picture. The menu canvas must already hold
 * PlayerName and PlayerAvatar, since both are looked up by name; a tap on the picture then opens
 * the window.
 */
#include "scenes/profile_window.h"

#include "menu/edit_profile_controller.h"
#include "menu/invite_reward_text_script.h"
#include "platform/engine/app.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "scenes/ui_builders.h"

namespace td {

using namespace ui;

namespace {
constexpr int kColumns = 4;
constexpr float kCell = 124;
}  // namespace

SceneObject& buildProfileWindow(App& app, SceneObject& menuCanvas) {
  SceneObject* panel = nullptr;
  SceneObject& root = window(app, "EditProfile", {640, 980}, &panel);
  label(*panel, "Title", "Your profile", {0, 420}, 40).bold = true;
  SceneObject& field = child(*panel, "NameField", {0, 320}, {460, 90});
  picture(field, "input_field").cornerRadius = 12;
  InputField& input = field.AddComponent<InputField>();
  input.placeholder = "Your name";
  SceneObject& grid = child(*panel, "Grid", {0, 0}, {kColumns * kCell, 480});
  label(*panel, "InviteHint", "Invite a friend to play:", {0, -284}, 26, {560, 40});
  Text& reward = label(*panel, "InviteReward", "", {0, -324}, 28, {560, 40});
  reward.color = kHintColor;
  reward.gameObject().AddComponent<InviteRewardTextScript>();

  auto& editor = root.AddComponent<EditProfileController>();
  editor.changeName = &input;
  editor.gridView = &grid;
  // Captures nothing, so the controller can keep and call it after this function has returned.
  editor.buttonPrefab = [](SceneObject& g, const std::string& name, int slot) {
    // Slots fill each row from the left, top row first. Slot 5 is column 1 of row 1: x = (1 - 1.5)
    // * 124 = -62 and y = 240 - 62 - 124 = 54, where 240 is half the grid's height.
    const float x = (slot % kColumns - (kColumns - 1) / 2.0f) * kCell;
    const float y = 240 - kCell / 2 - (slot / kColumns) * kCell;
    SceneObject& cell = child(g, name, {x, y}, {kCell - 8, kCell - 8});
    EditProfileController::AvatarButton made;
    SceneObject& border = child(cell, "Border", {0, 0}, {kCell - 8, kCell - 8});
    made.border = &picture(border, "avatar_frame", EditProfileController::kNotChosen);
    // Border and picture are not tap targets, so they do not compete with the Button on the cell.
    made.border->raycastTarget = false;
    SceneObject& face = child(cell, "Picture", {0, 0}, {kCell - 24, kCell - 24});
    made.picture = &picture(face, "avatar_0");
    made.picture->raycastTarget = false;
    made.button = &cell.AddComponent<Button>();
    return made;
  };
  if (SceneObject* name = menuCanvas.Find("PlayerName")) editor.PlayerNameMain = name->GetComponent<Text>();
  SceneObject* self = &root;
  if (SceneObject* avatar = menuCanvas.Find("PlayerAvatar")) {
    editor.PlayerAvatarMain = avatar->GetComponent<Image>();
    avatar->AddComponent<Button>().onClick.AddListener([self] { open(*self); });
  }
  EditProfileController* e = &editor;
  button(*panel, "SaveButton", "Save", {0, -412}, [e] { e->Save(); }, {300, 90}, "button_green");
  closeButton(*panel, {270, 430}, [self] { self->SetActive(false); });
  return root;
}

}  // namespace td
