// The fortune wheel window of the menu scene (see menu_windows.h for its objects).
#pragma once

namespace td {

class App;
class SceneObject;

SceneObject& buildFortuneWheelWindow(App& app);

}  // namespace td
