// QuitOnEscapeOrBack: on a screen that carries it, the back key (Escape on a desktop) ends the application.
#pragma once

#include "platform/engine/engine.h"

namespace td {

class QuitOnEscapeOrBack : public Component {
 public:
  double nextUpdateAt() const override { return kWhenWoken; }  // a pressed key brings a frame
  void Update() override {
    if (app().input().GetKeyDown(Key::Escape)) app().Quit();
  }
};

}  // namespace td
