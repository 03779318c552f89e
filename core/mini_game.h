// IMiniGame: the board controller as the turn manager sees it. The board of the running match implements it
// and stores itself in GameManager::miniGame when its scene object wakes; the turn manager calls these when a
// turn starts or is handed on. All calls run on the App's main thread.
#pragma once

#include "platform/engine/ref.h"

namespace td {

class IMiniGame {
 public:
  virtual ~IMiniGame() = default;

  // The local player's turn starts: its die becomes throwable.
  virtual void setMyTurn() = 0;
  // The local player's turn is handed on: its die is locked and no pawn stays marked.
  virtual void setOpponentTurn() = 0;
  // Not every board supports it; the turn manager does not call it.
  virtual void CheckShot() = 0;
  // A bot throws: `first` is true at the start of the bot's turn, false for a further throw it earned.
  virtual void BotTurn(bool first) = 0;

  // Lets GameManager hold the board as a Ref<IMiniGame> that reads as empty once the board's scene is gone.
  // A component implementing this returns Component::lifetime().
  virtual const Lifetime& lifetime() const = 0;

 protected:
  IMiniGame() = default;
  IMiniGame(const IMiniGame&) = default;
  IMiniGame& operator=(const IMiniGame&) = default;
};

}  // namespace td
