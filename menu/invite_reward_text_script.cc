/*
 * Builds the caption from the configured reward and writes it once at start, if the object has a
 * Text.
 */
#include "menu/invite_reward_text_script.h"

#include "core/static_strings.h"

namespace td {

std::string InviteRewardTextScript::caption() {
  return "Earn " + std::to_string(StaticStrings::rewardCoinsForFriendInvite) + " coins";
}

void InviteRewardTextScript::Start() {
  if (Text* label = gameObject().GetComponent<Text>()) label->text = caption();
}

}  // namespace td
