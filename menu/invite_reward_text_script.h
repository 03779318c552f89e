// InviteRewardTextScript: the label that tells what an invitation sent to a friend pays, on its own
// object's Text: "Earn 250 coins" with the configured reward.
#pragma once

#include <string>

#include "platform/engine/engine.h"

namespace td {

class InviteRewardTextScript : public Component {
 public:
  static std::string caption();
  void Start() override;
};

}  // namespace td
