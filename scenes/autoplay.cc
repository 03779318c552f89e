#include "scenes/autoplay.h"

#include <memory>

#include "match/sim/auto_player.h"
#include "platform/engine/engine.h"
#include "platform/script/autoplay_hook.h"

namespace td {

namespace {

// Lives on a surviving object; puts an AutoPlayer on each newly loaded board while autoplay is on.
class AutoplayInstaller : public Component {
 public:
  explicit AutoplayInstaller(uint64_t seed) : seed_(seed) {}
  bool enabled = false;

  void Update() override {
    SceneObject* board = app().scenes().Find("GameSpecific");
    if (!board) return;
    AutoPlayer* player = board->GetComponent<AutoPlayer>();
    if (enabled && !player) board->AddComponent<AutoPlayer>(seed_++, 0.0f);
    if (player) player->setEnabled(enabled);
  }

 private:
  uint64_t seed_;
};

}  // namespace

void installAutoplay(App& app, uint64_t seed) {
  App::Scope scope(app);
  SceneObject& holder = app.scenes().CreateRoot("Autoplay");
  app.scenes().DontDestroyOnLoad(holder);
  Ref<AutoplayInstaller> installer(&holder.AddComponent<AutoplayInstaller>(seed));
  app.provide(std::make_shared<AutoplayHook>(AutoplayHook{[installer](bool on) {
    if (installer) installer->enabled = on;
  }}));
}

}  // namespace td
