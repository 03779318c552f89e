// ChatWindowController: the in-match chat window. When it starts it builds one button per phrase the local
// player may send (the free phrases, then the phrases of every chat pack the record owns) and one per
// emoji (pack 0, then every owned emoji pack). Pressing one sends it to the other devices (event 175 or
// 176, not in offline mode), closes the window and shows the item in the local player's own bubble.
// Ownership: chat pack c when the record's "Chats" value holds '<c>' (apostrophes around the decimal),
// emoji pack p >= 1 when "Emoji" holds '<p-1>'.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/picture.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene_object.h"

namespace td {

class ChatWindowController : public Component {
 public:
  // Scene data.
  Ref<SceneObject> gridView;             // phrase buttons go here
  Ref<SceneObject> horizontalEmojiView;  // emoji buttons go here
  Ref<SceneObject> ChatButton;           // Text of the button that opens the window
  Ref<SceneObject> chatWindow;
  Ref<SceneObject> myChatBubble, myChatBubbleText, myChatBubbleImage;  // the bubble of screen position 0

  std::vector<Picture> emojiSprites;
  int emojiPerPack = 12;
  int packsCount = 6;

  void Start() override;
  // Builds the buttons once (Start calls it; a window shown before its first frame may call it earlier).
  void buildButtons();

  void SendMessageEvent(const std::string& phrase);
  void SendMessageEventEmoji(int index);

  // What the window offers, in button order (tests).
  const std::vector<std::string>& phrases() const { return phrases_; }
  const std::vector<int>& emojiIndices() const { return emoji_; }

 private:
  void closeWindow();
  void playBubble();

  bool built_ = false;
  std::vector<std::string> phrases_;
  std::vector<int> emoji_;
};

}  // namespace td
