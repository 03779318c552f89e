// Everything of the engine layer that game components use, in one include.
#pragma once

#include "platform/engine/animator.h"
#include "platform/engine/app.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/log.h"
#include "platform/engine/picture.h"
#include "platform/engine/random.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/widgets.h"
