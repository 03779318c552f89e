// Component: behaviour attached to a scene object. Lifecycle, in this order:
//   Awake      once, when the component exists on an active object (at AddComponent, or at the object's
//              first activation)
//   OnEnable   each time it becomes active and enabled (right after Awake the first time)
//   Start      once, in the frame after it first became active and enabled, before that frame's Updates
//   Update     every frame while active and enabled (only called for classes that override it)
//   OnDisable  each time it stops being active and enabled; its routines stop then
//   OnDestroy  once, when its object is destroyed (at the end of the frame that asked for it)
// Delayed calls by name (Invoke/CancelInvoke) and routines (StartCoroutine) belong to the component: they end
// when it is destroyed. Invokes keep running while the object is inactive; routines do not.
//
// A component with an Update says through nextUpdateAt() when that Update next has to run, so that a clock
// may skip the frames in which nothing is due (App::frameDemand):
//   kEveryFrame  (the default) it polls or animates in every frame;
//   kWhenWoken   it only follows what the frame's other work changed (a text mirrored onto a picture, a
//                button tapped once it becomes tappable): it runs in every frame there is, and the frame
//                right after any work comes at once, but it asks for no frame of its own;
//   a game time  its next timed step (an animator's state end, a turn timer's warning or run-out).
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/scheduler.h"

namespace td {

class App;
class SceneObject;
class Component;

namespace detail {
// A dense number for each component class that AddComponent has made, for the lookup answers below.
inline constexpr size_t kNoComponentClass = static_cast<size_t>(-1);
size_t nextComponentClass();
template <class T>
size_t componentClassOf() {
  static const size_t n = nextComponentClass();
  return n;
}
// `c` as a T, or null. The answer depends only on c's own class (made by AddComponent<C>, so C is the
// most derived class): whether a C is a T, and where its T part sits from its Component part, are found by
// one dynamic_cast per C and T on each thread and kept, instead of a dynamic_cast at every lookup.
template <class T>
T* componentAs(Component* c, size_t componentClass);
}  // namespace detail

class Component {
 public:
  static constexpr double kEveryFrame = -std::numeric_limits<double>::infinity();
  static constexpr double kWhenWoken = std::numeric_limits<double>::infinity();

  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // When Update next has to run, in game time (see the top of this file). Asked only of components that
  // override Update, after each frame.
  virtual double nextUpdateAt() const { return kEveryFrame; }

  SceneObject& gameObject() const { return *object_; }
  App& app() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Delayed call of `fn` after `delay` seconds of game time, known by `name` for CancelInvoke.
  void Invoke(const std::string& name, float delay, std::function<void()> fn);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  template <class T>
  T* GetComponent() const;

  const Lifetime& lifetime() const { return lifetime_; }

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class App;
  SceneObject* object_ = nullptr;
  Lifetime lifetime_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool updates_ = false;       // the class overrides Update
  bool destroyed_ = false;
  size_t class_ = detail::kNoComponentClass;  // componentClassOf<C>() of its own class C, by AddComponent
};

template <class T>
T* detail::componentAs(Component* c, size_t componentClass) {
  if (componentClass == kNoComponentClass) return dynamic_cast<T*>(c);
  // By component class: the offset of the T part from the Component part, kNotA when a C is no T.
  constexpr std::ptrdiff_t kUnknown = std::numeric_limits<std::ptrdiff_t>::max();
  constexpr std::ptrdiff_t kNotA = std::numeric_limits<std::ptrdiff_t>::min();
  thread_local std::vector<std::ptrdiff_t> offsets;
  if (componentClass >= offsets.size()) offsets.resize(componentClass + 1, kUnknown);
  std::ptrdiff_t& offset = offsets[componentClass];
  if (offset == kUnknown) {
    T* t = dynamic_cast<T*>(c);
    offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotA;
    return t;
  }
  return offset == kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}

}  // namespace td
