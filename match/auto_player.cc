/*
 * Turns what is tappable on the local seat into delayed clicks. Each Update works out a target,
 * and a change of target draws the idle chance and a reaction time; later frames wait for that
 * time and then click. A click clears the target, so a button still tappable in the next frame
 * starts a new wait with fresh draws.
 */
#include "match/auto_player.h"

#include <vector>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "platform/engine/app.h"
#include "platform/engine/widgets.h"

namespace td {

Button* AutoPlayer::tappable(size_t slot, const Ref<SceneObject>& o) {
  SceneObject* object = o.get();
  if (!object) return nullptr;
  // The button of each object is looked up once, not in every frame.
  if (buttons_.size() <= slot) buttons_.resize(slot + 1);
  auto& [seen, button] = buttons_[slot];
  if (seen.get() != object) {
    seen = o;
    button = object->GetComponent<Button>();
  }
  // Most buttons are not interactable most of the time: that is asked before the walk up the hierarchy.
  Button* b = button.get();
  return b && b->interactable && object->activeInHierarchy() ? b : nullptr;
}

// An idle choice asks for no frame, because no tap will follow it.
double AutoPlayer::nextUpdateAt() const {
  return target_ != Target::None && !idle_ ? readyAt_ : kWhenWoken;
}

void AutoPlayer::Update() {
  GameManager& gm = GameManager::Instance();
  const int me = gm.myPlayerIndex;
  if (me < 0 || me >= static_cast<int>(gm.playerObjects.size()) || gm.currentPlayer != gm.playerObjects[me]) {
    target_ = Target::None;
    return;
  }
  const PlayerObject& seat = *gm.playerObjects[me];
  Button* die = tappable(0, seat.dice);
  std::vector<Button*>& pawns = pawns_;
  pawns.clear();
  for (size_t i = 0; i < seat.pawns.size(); ++i)
    if (Button* b = tappable(i + 1, seat.pawns[i])) pawns.push_back(b);
  const Target now = die ? Target::Die : (!pawns.empty() ? Target::Pawn : Target::None);
  const double t = app().time();
  // Drawing on a change of target keeps readyAt_ fixed; a draw in each frame would move the tap
  // time on with the clock.
  if (now != target_) {
    target_ = now;
    if (now != Target::None) {
      idle_ = random_.value() < idleChance_;
      if (idle_) ++idles_;
      readyAt_ = t + random_.Range(0.2f, 1.5f);
    }
  }
  if (target_ == Target::None || idle_ || t < readyAt_) return;
  if (target_ == Target::Die) die->Click();
  else pawns[random_.Range(0, static_cast<int>(pawns.size()))]->Click();
  ++taps_;
  target_ = Target::None;
}

}  // namespace td
