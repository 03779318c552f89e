// The settings window of the menu scene (see menu_windows.h for its objects).
#pragma once

namespace td {

class App;
class InitMenuScript;
class SceneObject;

SceneObject& buildSettingsWindow(App& app, InitMenuScript& script);

}  // namespace td
