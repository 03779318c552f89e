// SceneManager: the root objects of one App — the loaded scene's and those that survive scene loads — the
// builders that make each scene's objects, and lookup by name or path. LoadScene is carried out at the end
// of the frame that asks for it: every root that does not survive is destroyed (OnDisable, OnDestroy), then
// the scene's builder makes the new objects (Awake/OnEnable as they are added; Start in the next frame).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class App;
class SceneObject;

class SceneManager {
 public:
  using Builder = std::function<void(App&)>;

  explicit SceneManager(App& app) : app_(app) {}
  ~SceneManager();

  // Builders known to every App (the game's three scenes register here at start-up).
  static void registerBuilder(const std::string& scene, Builder builder);
  static bool hasBuilder(const std::string& scene);
  // A builder for this App only, taking precedence (small scenes in tests).
  void registerLocalBuilder(const std::string& scene, Builder builder);

  SceneObject& CreateRoot(std::string name);
  // Makes `object`'s root survive scene loads.
  void DontDestroyOnLoad(SceneObject& object);

  void LoadScene(const std::string& scene);
  const std::string& activeScene() const { return active_; }
  const std::string& pendingScene() const { return pending_; }
  int loadCount() const { return loads_; }

  // First active object with this name, scene objects before surviving ones, depth first.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindIncludingInactive(std::string_view name) const;
  // "Root/Child/Grandchild" from a root, inactive objects included.
  SceneObject* FindByPath(std::string_view path) const;
  template <class T>
  T* FindObjectOfType() const;

  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

  // Frame-end work, called by App.
  bool hasFrameEndWork() const { return destroysPending_ || !pending_.empty(); }
  void processDestroys();
  void processLoad();
  void destroyEverything();

 private:
  friend class SceneObject;
  void adoptRoot(std::unique_ptr<SceneObject> root);
  std::unique_ptr<SceneObject> releaseRoot(SceneObject& root);
  void destroySubtrees(std::vector<std::unique_ptr<SceneObject>>& list, bool all);

  App& app_;
  std::vector<std::unique_ptr<SceneObject>> roots_;  // in creation order; persistent ones flagged
  std::map<std::string, Builder> local_;
  std::string active_, pending_;
  int loads_ = 0;
  bool destroysPending_ = false;
};

}  // namespace td
