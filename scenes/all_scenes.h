// The game's three scenes, registered for every App: "LoginSplash", "MenuScene" and "GameScene". Called once
// by each program's main before its first scene load (the library is static, so scenes cannot register
// themselves from static initialisers).
#pragma once

namespace td {

void registerAllScenes();

}  // namespace td
