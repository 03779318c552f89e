// SceneObject: a named node of the scene graph with an active flag, an ordered list of children (the last
// child is drawn on top; bringing to front = SetAsLastSibling), a rect transform and components. Objects are
// owned by their parent, root objects by the App's SceneManager. Destroy is deferred to the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/ref.h"

namespace td {

class App;

class SceneObject {
 public:
  SceneObject(App& app, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  App& app() const { return app_; }
  // "Root/Child/Grandchild".
  std::string path() const;

  // --- hierarchy
  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  // A new child placed last (on top).
  SceneObject& AddChild(std::string name);
  // Moves this object under `newParent` (last), or to the scene's roots when null. Local transform is kept.
  void SetParent(SceneObject* newParent);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  void SetSiblingIndex(int index);
  int siblingIndex() const;
  // A direct child by name, or a descendant by a relative path "a/b/c"; inactive ones included.
  SceneObject* Find(std::string_view relativePath) const;
  bool isDescendantOf(const SceneObject& other) const;

  // --- activity
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  RectTransform& rect() { return rect_; }
  const RectTransform& rect() const { return rect_; }

  // --- components
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Deferred: the object and its subtree end at the end of the current frame (OnDisable, OnDestroy).
  static void Destroy(SceneObject* object);
  bool destroyRequested() const { return destroyRequested_; }
  bool persistent() const;

  const Lifetime& lifetime() const { return lifetime_; }

 private:
  friend class SceneManager;
  friend class App;
  friend class Component;
  void attach(std::unique_ptr<Component> c, bool updates);
  void propagateActivation(bool nowActive);
  void endLifecycle();  // OnDisable/OnDestroy of the subtree, children first
  std::unique_ptr<SceneObject> detach();

  App& app_;
  std::string name_;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  RectTransform rect_;
  bool active_ = true;
  bool destroyRequested_ = false;
  bool persistent_ = false;  // root survives scene loads
  Lifetime lifetime_;
};

// ------------------------------------------------------------------ templates

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  c->class_ = detail::componentClassOf<T>();
  T& ref = *c;
  constexpr bool updates = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  attach(std::move(c), updates);
  return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = detail::componentAs<T>(c.get(), c->class_)) return t;
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto& child : children_)
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = detail::componentAs<T>(c.get(), c->class_)) out.push_back(t);
  for (auto& child : children_) {
    auto sub = child->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

// The component T of a referenced object, or null when the object is gone or has none.
template <class T>
T* componentOf(const Ref<SceneObject>& object) {
  SceneObject* o = object.get();
  return o ? o->GetComponent<T>() : nullptr;
}

// SetActive on a referenced object that may be gone (then nothing happens).
inline void setActive(const Ref<SceneObject>& object, bool active) {
  if (SceneObject* o = object.get()) o->SetActive(active);
}

}  // namespace td
