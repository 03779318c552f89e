// How the social dialogs and menus play their show and hide animations: the named state of the window's
// Animator when it has one (a window without that state just appears or goes).
#pragma once

#include "platform/engine/scene_object.h"

namespace td {

// Plays `state` on the Animator of `object`, when it has one with that state.
void playIfPresent(SceneObject* object, const char* state);

// Shows `window` on top of its siblings (shown) or hides it, playing `state` on the way.
void playDialog(SceneObject* window, const char* state, bool shown);

}  // namespace td
