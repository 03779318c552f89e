// AutoPlayer: plays the local seat of a simulated device the way a person does — through the buttons. When
// the local die becomes tappable it taps it after a reaction time; when pawns are marked it taps one of them.
// Now and then it does nothing and lets the turn timer run out. Its choices come from its own generator
// (seeded per device), never from the App's Random.
#pragma once

#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/random.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class Button;

class AutoPlayer : public Component {
 public:
  explicit AutoPlayer(uint64_t seed, float idleChance = 0.03f) : random_(seed), idleChance_(idleChance) {}

  void Update() override;
  // It looks at the board in every frame there is (the frame after any work comes at once), and asks for a
  // frame of its own only for the tap it is waiting to make.
  double nextUpdateAt() const override;

  int taps() const { return taps_; }
  int idles() const { return idles_; }

 private:
  enum class Target { None, Die, Pawn };
  // The button of the seat's die (slot 0) or pawn (slot 1 + index) when it can be tapped now.
  Button* tappable(size_t slot, const Ref<SceneObject>& object);

  std::vector<std::pair<Ref<SceneObject>, Ref<Button>>> buttons_;  // by slot: the object and its button
  std::vector<Button*> pawns_;  // the pawns' buttons tappable in this frame (kept to spare an allocation)
  Random random_;
  float idleChance_;
  Target target_ = Target::None;
  bool idle_ = false;
  double readyAt_ = 0;
  int taps_ = 0, idles_ = 0;
};

}  // namespace td
