// The shop window of the menu scene (see menu_windows.h for its objects).
#pragma once

namespace td {

class App;
class InitMenuScript;
class SceneObject;

SceneObject& buildShopWindow(App& app, InitMenuScript& script);

}  // namespace td
