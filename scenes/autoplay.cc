#include "scenes/autoplay.h"

#include <memory>

#include "match/auto_player.h"
#include "platform/engine/engine.h"
#include "platform/script/autoplay_hook.h"

namespace td {

namespace {

// Lives on a surviving object; puts an AutoPlayer on each newly loaded board while autoplay is on.
class AutoplayInstaller : public Component {
 public:
  explicit AutoplayInstaller(uint64_t seed) : seed_(seed) {}
  void setEnabled(bool on) {
    enabled_ = on;
    checkedLoad_ = -1;  // look at the current board again
  }

  // Looks for the board once per scene load (and after a switch), not every frame.
  double nextUpdateAt() const override { return kWhenWoken; }  // a load is always followed by a frame
  void Update() override {
    const int load = app().scenes().loadCount();
    if (load == checkedLoad_) return;
    checkedLoad_ = load;
    SceneObject* board = app().scenes().Find("GameSpecific");
    if (!board) return;
    AutoPlayer* player = board->GetComponent<AutoPlayer>();
    if (enabled_ && !player) board->AddComponent<AutoPlayer>(seed_++, 0.0f);
    if (player) player->setEnabled(enabled_);
  }

 private:
  uint64_t seed_;
  bool enabled_ = false;
  int checkedLoad_ = -1;
};

}  // namespace

void installAutoplay(App& app, uint64_t seed) {
  App::Scope scope(app);
  SceneObject& holder = app.scenes().CreateRoot("Autoplay");
  app.scenes().DontDestroyOnLoad(holder);
  Ref<AutoplayInstaller> installer(&holder.AddComponent<AutoplayInstaller>(seed));
  app.provide(std::make_shared<AutoplayHook>(AutoplayHook{[installer](bool on) {
    if (installer) installer->setEnabled(on);
  }}));
}

}  // namespace td
