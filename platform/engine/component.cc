/*
 * Turns changes of a component's enabled flag into notices to its App, and passes delayed calls
 * and routines to the App's scheduler with the component as their owner. The App is reached
 * through object_, so the scheduler methods need a component that is already attached to an
 * object.
 */
#include "platform/engine/component.h"

#include <atomic>

#include "platform/engine/app.h"
#include "platform/engine/scene_object.h"

namespace td {

// The counter is shared by the whole process; being atomic, it stays free of duplicates when
// threads number different classes at once.
size_t detail::nextComponentClass() {
  static std::atomic<size_t> next{0};
  return next++;
}

App& Component::app() const { return object_->app(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
  if (on == enabled_) return;
  // The flag is only one of several conditions, so flipping it on an inactive object notifies
  // nobody.
  const bool wasActive = isActiveAndEnabled();
  enabled_ = on;
  const bool nowActive = isActiveAndEnabled();
  if (!wasActive && nowActive) app().componentEnabled(*this);
  if (wasActive && !nowActive) app().componentDisabled(*this);
}

void Component::Invoke(const std::string& name, float delay, std::function<void()> fn) {
  app().scheduler().invoke(this, lifetime_.watch(), name, delay, std::move(fn));
}

void Component::CancelInvoke(const std::string& name) { app().scheduler().cancelInvoke(this, name); }

void Component::CancelInvoke() { app().scheduler().cancelAllInvokes(this); }

bool Component::IsInvoking(const std::string& name) const { return app().scheduler().isInvoking(this, name); }

RoutineId Component::StartCoroutine(Routine routine) {
  if (!isActiveAndEnabled()) {
    app().log().error("Coroutine couldn't be started because the object '" + object_->name() + "' is inactive");
    return 0;
  }
  return app().scheduler().start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) { app().scheduler().stop(id); }

void Component::StopAllCoroutines() { app().scheduler().stopAll(this); }

}  // namespace td
