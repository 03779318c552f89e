/*
 * Supplies the ad kit that never has an ad, and picks between it and a kit from the App's factory.
 * Reports are posted to the App instead of called directly; each first checks alive_, since the
 * kit may be destroyed before the post runs.
 */
#include "platform/services/ad_kit.h"

#include "platform/engine/app.h"

namespace td {

NoFillAdKit::NoFillAdKit(App& app) : app_(app) {}

NoFillAdKit::~NoFillAdKit() { *alive_ = false; }

void NoFillAdKit::create(const std::string&, const std::string&, Callbacks callbacks) {
  callbacks_ = std::move(callbacks);
  std::weak_ptr<bool> alive = alive_;
  app_.post([this, alive] {
    auto a = alive.lock();
    if (a && *a && callbacks_.initialized) callbacks_.initialized(false);
  });
}

void NoFillAdKit::load(const AdRequest&) { reportNoFill(); }

void NoFillAdKit::show(const std::string&, const AdRequest&) { reportNoFill(); }

// Posted reports look at callbacks_ when they run, so clearing it also silences those still
// pending.
void NoFillAdKit::dispose() { callbacks_ = {}; }

void NoFillAdKit::reportNoFill() {
  std::weak_ptr<bool> alive = alive_;
  app_.post([this, alive] {
    auto a = alive.lock();
    if (a && *a && callbacks_.failedToLoad) callbacks_.failedToLoad(kNoFill);
  });
}

std::unique_ptr<InterstitialAdKit> makeAdKit(App& app, AdNetworkSlot slot) {
  // A factory may return null for a slot, which then gets the no-fill kit.
  if (auto* factory = app.get<AdKitFactory>(); factory && factory->make)
    if (auto kit = factory->make(slot)) return kit;
  return std::make_unique<NoFillAdKit>(app);
}

}  // namespace td
