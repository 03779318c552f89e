#include "online/connection_lost_controller.h"

#include "core/game_manager.h"
#include "platform/engine/app.h"

namespace td {

void ConnectionLostController::Awake() {
  app().scenes().DontDestroyOnLoad(gameObject());
  // Registered at once as well as at start: a login that fails in the first frame must find the dialog.
  GameManager::Instance().connectionLost = this;
}

void ConnectionLostController::Start() {
  GameManager::Instance().connectionLost = this;
  if (!app().platform().networkReachable()) showDialog();
}

void ConnectionLostController::showDialog() {
  if (canvas) canvas->SetActive(true);
}

void ConnectionLostController::closeApp() { app().Quit(); }

void ConnectionLostController::destroy() { SceneObject::Destroy(&gameObject()); }

}  // namespace td
