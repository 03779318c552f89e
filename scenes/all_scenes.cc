/*
 * Calls each scene's own register function; a further scene needs its call here.
 */
#include "scenes/all_scenes.h"

#include "scenes/game_scene.h"
#include "scenes/login_splash.h"
#include "scenes/menu_scene.h"

namespace td {

void registerAllScenes() {
  registerLoginSplashScene();
  registerMenuScene();
  registerGameScene();
}

}  // namespace td
