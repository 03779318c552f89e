/*
 * Keeps one dialog host per App: the first to wake stores itself in DialogHost, where instance()
 * finds it.
 */
#include "menu/dialog_gui_controller.h"

#include "menu/menu_hooks.h"

namespace td {

namespace {
struct DialogHost {
  Ref<DialogGUIController> instance;
};
}  // namespace

DialogGUIController* DialogGUIController::instance() {
  DialogHost* host = App::current().get<DialogHost>();
  return host ? host->instance.get() : nullptr;
}

void DialogGUIController::Awake() {
  DialogHost& host = app().instance<DialogHost>();
  if (host.instance && host.instance.get() != this) {
    // Returns before DontDestroyOnLoad and initAds, so a duplicate neither persists nor sets up
    // the advertising again.
    SceneObject::Destroy(&gameObject());
    return;
  }
  host.instance = this;
  app().scenes().DontDestroyOnLoad(gameObject());
  App::Scope scope(app());
  if (const MenuHooks* h = app().get<MenuHooks>(); h && h->initAds) h->initAds();
}

}  // namespace td
