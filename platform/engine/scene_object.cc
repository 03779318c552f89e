/*
 * Maintains the object tree and turns changes of activity into component callbacks. An object is
 * active when its own flag and those of its ancestors are on; SetActive and SetParent pass a
 * change down through propagateActivation, and attach handles a component added later. Destroy
 * only marks an object, and endLifecycle closes the subtree when the scene manager calls it. A
 * move takes the owning pointer out of one list, the parent's or the manager's, and puts it in
 * another.
 */
#include "platform/engine/scene_object.h"

#include <algorithm>

#include "platform/engine/app.h"

namespace td {

SceneObject::SceneObject(App& app, std::string name) : app_(app), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  lifetime_.end();
  for (auto& c : components_) c->lifetime_.end();
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

SceneObject& SceneObject::AddChild(std::string name) {
  auto child = std::make_unique<SceneObject>(app_, std::move(name));
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

std::unique_ptr<SceneObject> SceneObject::detach() {
  if (!parent_) return app_.scenes().releaseRoot(*this);
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
  std::unique_ptr<SceneObject> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  return self;
}

void SceneObject::SetParent(SceneObject* newParent) {
  if (newParent == parent_ && newParent) {
    SetAsLastSibling();
    return;
  }
  // Under itself or its own descendant the object would end up owning itself, so such a move is
  // ignored.
  if (newParent && (newParent == this || newParent->isDescendantOf(*this))) return;
  // Activity depends on the ancestors, so it is read before and after the move. An active object
  // going from an active parent to an inactive one gives true, then false, and its components are
  // disabled.
  const bool wasActive = activeInHierarchy();
  auto self = detach();
  if (newParent) {
    self->parent_ = newParent;
    self->persistent_ = false;
    newParent->children_.push_back(std::move(self));
  } else {
    app_.scenes().adoptRoot(std::move(self));
  }
  const bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) propagateActivation(nowActive);
}

void SceneObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void SceneObject::SetAsFirstSibling() { SetSiblingIndex(0); }

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
  std::unique_ptr<SceneObject> self = std::move(*it);
  siblings.erase(it);
  // The size is taken after the removal: with four siblings three remain, so the range is 0 to 3
  // and 3 means last. The 1 << 30 of SetAsLastSibling is cut down to that.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, std::move(self));
}

int SceneObject::siblingIndex() const {
  if (!parent_) return 0;
  auto& siblings = parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return 0;
}

SceneObject* SceneObject::Find(std::string_view relativePath) const {
  const SceneObject* node = this;
  while (!relativePath.empty()) {
    const size_t slash = relativePath.find('/');
    const std::string_view part = relativePath.substr(0, slash);
    // The first live child with the name is taken and not reconsidered: with two children "a", the
    // path "a/b" searches under the first one alone.
    const SceneObject* next = nullptr;
    for (auto& c : node->children_)
      if (!c->destroyRequested_ && c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    node = next;
    relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
  }
  // An empty path gives null, not the object itself.
  return node == this ? nullptr : const_cast<SceneObject*>(node);
}

bool SceneObject::isDescendantOf(const SceneObject& other) const {
  for (const SceneObject* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* p = this; p; p = p->parent_)
    if (!p->active_) return false;
  return true;
}

bool SceneObject::persistent() const {
  const SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  return root->persistent_;
}

void SceneObject::SetActive(bool active) {
  if (active == active_) return;
  // Under an inactive parent only the flag changes; the callbacks wait until an activation comes
  // down the tree.
  const bool parentActive = !parent_ || parent_->activeInHierarchy();
  active_ = active;
  if (parentActive && !destroyRequested_) propagateActivation(active);
}

void SceneObject::propagateActivation(bool nowActive) {
  // The loops use indexes because callbacks such as Awake may add components or children, which
  // can move the vectors' storage.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.destroyed_) continue;
    if (nowActive) {
      if (!c.awoken_) {
        // Set before the call, so that Awake is not run again if it switches the object off and
        // on.
        c.awoken_ = true;
        c.Awake();
      }
      if (c.enabled_ && !c.enableCalled_) app_.componentEnabled(c);
    } else if (c.enableCalled_) {
      app_.componentDisabled(c);
    }
  }
  // Children whose own flag is off stay inactive whatever their parent does.
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->active_) children_[i]->propagateActivation(nowActive);
}

void SceneObject::attach(std::unique_ptr<Component> c, bool updates) {
  c->object_ = this;
  c->updates_ = updates;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (activeInHierarchy() && !destroyRequested_) {
    ref.awoken_ = true;
    ref.Awake();
    // Awake may have disabled or destroyed the component or deactivated the object, so the
    // conditions are tested after it.
    if (ref.enabled_ && !ref.destroyed_ && !ref.enableCalled_ && activeInHierarchy()) app_.componentEnabled(ref);
  }
}

void SceneObject::Destroy(SceneObject* object) {
  if (!object || object->destroyRequested_) return;
  object->destroyRequested_ = true;
  object->app_.scenes().destroysPending_ = true;
}

void SceneObject::endLifecycle() {
  for (auto& child : children_) child->endLifecycle();
  for (auto& c : components_) {
    // Components already ended are skipped, so a second pass does not repeat their callbacks.
    if (c->destroyed_) continue;
    if (c->enableCalled_) app_.componentDisabled(*c);
    // Cancelling comes after the disable step, so that invokes and routines started by OnDisable
    // are removed too. A component that never woke gets no OnDestroy.
    app_.scheduler().cancelAllInvokes(c.get());
    app_.scheduler().stopAll(c.get());
    app_.tweens().Stop(*c);
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    c->lifetime_.end();
  }
  lifetime_.end();
}

}  // namespace td
