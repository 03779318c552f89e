/*
 * Keeps the reconnecting window's object across scene loads and publishes its window through the
 * GameManager, so it can be reached from whichever scene is loaded.
 */
#include "online/reconnect_window_controller.h"

#include "core/game_manager.h"
#include "platform/engine/app.h"

namespace td {

void ReconnectWindowController::Awake() { app().scenes().DontDestroyOnLoad(gameObject()); }

void ReconnectWindowController::Start() { GameManager::Instance().reconnectingWindow = window; }

void ReconnectWindowController::destroy() { SceneObject::Destroy(&gameObject()); }

}  // namespace td
