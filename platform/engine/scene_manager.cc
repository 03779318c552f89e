/*
 * Keeps an App's root objects in one list and changes scenes by editing that list. Requests made
 * during a frame only leave a mark: LoadScene stores a name, and SceneObject::Destroy sets flags
 * on the object and the manager. processDestroys and processLoad act on the marks later, taking
 * the objects out of the list before their end-of-life handlers run. Lookups walk the same list
 * and pass over objects marked for destruction.
 */
#include "platform/engine/scene_manager.h"

#include <algorithm>

#include "platform/engine/app.h"
#include "platform/engine/scene_object.h"

namespace td {

namespace {
// A local static is built on first use, so a registration made during static initialisation in
// another source file finds the map ready.
std::map<std::string, SceneManager::Builder>& globalBuilders() {
  static std::map<std::string, SceneManager::Builder> builders;
  return builders;
}

SceneObject* findIn(const std::vector<std::unique_ptr<SceneObject>>& list, std::string_view name,
                    bool includeInactive) {
  for (auto& obj : list) {
    // Skipping an object skips its subtree. activeSelf is enough here because the walk comes down
    // only through ancestors that passed the same test.
    if (obj->destroyRequested()) continue;
    if (!includeInactive && !obj->activeSelf()) continue;
    if (obj->name() == name) return obj.get();
    if (auto* found = findIn(obj->children(), name, includeInactive)) return found;
  }
  return nullptr;
}
}  // namespace

SceneManager::~SceneManager() { destroyEverything(); }

void SceneManager::registerBuilder(const std::string& scene, Builder builder) {
  globalBuilders()[scene] = std::move(builder);
}

bool SceneManager::hasBuilder(const std::string& scene) { return globalBuilders().count(scene) > 0; }

void SceneManager::registerLocalBuilder(const std::string& scene, Builder builder) {
  local_[scene] = std::move(builder);
}

SceneObject& SceneManager::CreateRoot(std::string name) {
  roots_.push_back(std::make_unique<SceneObject>(app_, std::move(name)));
  return *roots_.back();
}

void SceneManager::adoptRoot(std::unique_ptr<SceneObject> root) {
  root->parent_ = nullptr;
  roots_.push_back(std::move(root));
}

std::unique_ptr<SceneObject> SceneManager::releaseRoot(SceneObject& root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &root; });
  std::unique_ptr<SceneObject> out = std::move(*it);
  roots_.erase(it);
  return out;
}

void SceneManager::DontDestroyOnLoad(SceneObject& object) {
  SceneObject* root = &object;
  // A child is moved to the roots first, because processLoad reads the flag on roots alone.
  if (root->parent()) root->SetParent(nullptr);
  root->persistent_ = true;
}

void SceneManager::LoadScene(const std::string& scene) { pending_ = scene; }

SceneObject* SceneManager::Find(std::string_view name) const {
  // Scene objects first, then the surviving ones.
  for (bool persistent : {false, true})
    for (auto& obj : roots_) {
      if (obj->persistent_ != persistent || obj->destroyRequested() || !obj->activeSelf()) continue;
      if (obj->name() == name) return obj.get();
      if (auto* found = findIn(obj->children(), name, false)) return found;
    }
  return nullptr;
}

SceneObject* SceneManager::FindIncludingInactive(std::string_view name) const {
  for (bool persistent : {false, true})
    for (auto& obj : roots_) {
      if (obj->persistent_ != persistent || obj->destroyRequested()) continue;
      if (obj->name() == name) return obj.get();
      if (auto* found = findIn(obj->children(), name, true)) return found;
    }
  return nullptr;
}

SceneObject* SceneManager::FindByPath(std::string_view path) const {
  // For "Canvas/Panel/Title" the slash is at 6, so the root name is "Canvas" and "Panel/Title"
  // goes to SceneObject::Find. If roots share a name, a miss under one moves on to the next.
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (auto& obj : roots_) {
    if (obj->destroyRequested() || obj->name() != rootName) continue;
    if (slash == std::string_view::npos) return obj.get();
    if (auto* found = obj->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

void SceneManager::destroySubtrees(std::vector<std::unique_ptr<SceneObject>>& list, bool all) {
  // Collect first: OnDestroy handlers may create or destroy other objects.
  std::vector<std::unique_ptr<SceneObject>> dead;
  for (size_t i = 0; i < list.size();) {
    if (all || list[i]->destroyRequested_) {
      dead.push_back(std::move(list[i]));
      list.erase(list.begin() + static_cast<long>(i));
    } else {
      // A removed object takes its children along, so only survivors are searched deeper. The
      // nested call runs OnDestroy handlers, which may make `list` grow; an index survives that
      // where an iterator might not.
      if (!all) destroySubtrees(list[i]->children_, false);
      ++i;
    }
  }
  for (auto& obj : dead) obj->endLifecycle();
}

void SceneManager::processDestroys() {
  if (!destroysPending_) return;
  // Cleared first, so that a Destroy called from an OnDestroy handler sets it again and keeps its
  // request for the next call.
  destroysPending_ = false;
  destroySubtrees(roots_, false);
}

void SceneManager::processLoad() {
  if (pending_.empty()) return;
  // Taking the name out first lets a handler or the builder call LoadScene again; that request
  // stays for the next processLoad.
  const std::string scene = std::exchange(pending_, std::string{});
  std::vector<std::unique_ptr<SceneObject>> old;
  for (size_t i = 0; i < roots_.size();) {
    if (!roots_[i]->persistent_) {
      old.push_back(std::move(roots_[i]));
      roots_.erase(roots_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  for (auto& obj : old) obj->endLifecycle();
  old.clear();
  active_ = scene;
  ++loads_;
  Builder builder;
  // The builder is copied, so registering another one for this scene while it runs does not
  // destroy the function being executed.
  if (auto it = local_.find(scene); it != local_.end()) builder = it->second;
  else if (auto git = globalBuilders().find(scene); git != globalBuilders().end()) builder = git->second;
  if (builder) builder(app_);
  else app_.log().error("Scene '" + scene + "' couldn't be loaded because it has no builder");
}

void SceneManager::destroyEverything() {
  // With the list moved out first, lookups made by the handlers no longer reach the objects being
  // ended.
  auto all = std::move(roots_);
  roots_.clear();
  for (auto& obj : all) obj->endLifecycle();
  all.clear();
}

}  // namespace td
