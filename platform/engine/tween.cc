/*
 * Keeps a list of running tweens and advances them once per frame, reading time from the shared
 * clock. ValueTo appends a tween, step moves it, and its callbacks may start or stop tweens while
 * the loop runs. For that reason stopping only sets a flag, and entries are erased when the loop
 * is over.
 */
#include "platform/engine/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/clock.h"
#include "platform/engine/component.h"

namespace td {

float applyEase(EaseType ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case EaseType::linear: return t;
    case EaseType::easeInQuad: return t * t;
    case EaseType::easeOutQuad: return t * (2 - t);
    case EaseType::easeInOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case EaseType::easeInOutCubic: return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    // Overshoots before settling: at t = 0.5, u is -0.5 and the result is about 1.09.
    case EaseType::easeOutBack: {
      const float s = 1.70158f;
      const float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case EaseType::spring: {
      const float v = (std::sin(t * 3.14159265f * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) *
                      (1 + (1.2f * (1 - t)));
      return t >= 1 ? 1 : v;
    }
  }
  return t;
}

void TweenEngine::ValueTo(Component& owner, TweenArgs args) {
  auto t = std::make_unique<Tween>();
  t->owner = &owner;
  // A weak reference lets later passes see that the owner is gone without touching the owner
  // pointer.
  t->alive = owner.lifetime().watch();
  t->args = std::move(args);
  t->startFrame = clock_.frameCount();
  tweens_.push_back(std::move(t));
  ++work_;
}

double TweenEngine::nextEnd() const {
  double end = std::numeric_limits<double>::infinity();
  for (auto& t : tweens_)
    if (!t->stopped && !t->alive.expired())
      end = std::min(end, clock_.time() + std::max(0.0, static_cast<double>(t->args.time - t->elapsed)));
  return end;
}

void TweenEngine::Stop(const Component& owner) {
  for (auto& t : tweens_)
    if (t->owner == &owner) t->stopped = true;
}

void TweenEngine::Stop(const Component& owner, const std::string& name) {
  for (auto& t : tweens_)
    if (t->owner == &owner && t->args.name == name) t->stopped = true;
}

bool TweenEngine::isTweening(const Component& owner) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](auto& t) { return t->owner == &owner && !t->stopped && !t->alive.expired(); });
}

void TweenEngine::step() {
  // A paused game (time scale 0) takes no tween steps.
  if (tweens_.empty() || clock_.deltaTime() <= 0) return;
  const int64_t frame = clock_.frameCount();
  const size_t n = tweens_.size();  // tweens started by callbacks of this step run from the next frame
  for (size_t i = 0; i < n; ++i) {
    // The tween is a separate heap object, so this pointer survives a callback that grows the
    // vector.
    Tween* t = tweens_[i].get();
    if (t->stopped || t->alive.expired() || t->startFrame >= frame) continue;
    t->elapsed += clock_.deltaTime();
    // A duration of zero or less finishes on its first step, which also avoids the division.
    const float progress = t->args.time <= 0 ? 1.0f : std::min(1.0f, t->elapsed / t->args.time);
    const bool last = progress >= 1.0f - 1e-6f;
    const float k = last ? 1.0f : applyEase(t->args.easetype, progress);
    const Vec3 value = t->args.from + (t->args.to - t->args.from) * k;
    // The last call passes `to` itself, since from + (to - from) can round to something slightly
    // different.
    if (t->args.onupdate) t->args.onupdate(last ? t->args.to : value);
    if (last) {
      t->stopped = true;
      ++work_;
      // onupdate may have destroyed the owner, so its lifetime is checked again.
      if (!t->alive.expired() && t->args.oncomplete) {
        auto done = std::move(t->args.oncomplete);
        done();
      }
    }
  }
  std::erase_if(tweens_, [](auto& t) { return t->stopped || t->alive.expired(); });
}

}  // namespace td
