// The menu's profile editor "EditProfile" (its EditProfileController on the root), built hidden and opened
// by a tap on the player's picture (MenuCanvas/PlayerAvatar):
//   EditProfile   Panel/{Title, NameField, Grid/{AvatarSocial (once the provider's picture is there),
//                 Avatar<i>: each Picture, Border}, InviteHint, InviteReward, SaveButton, CloseButton}
#pragma once

namespace td {

class App;
class SceneObject;

// Builds the editor and makes `menuCanvas`'s "PlayerAvatar" open it; it saves into the canvas's
// "PlayerName" and "PlayerAvatar".
SceneObject& buildProfileWindow(App& app, SceneObject& menuCanvas);

}  // namespace td
