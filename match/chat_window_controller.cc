/*
 * Builds the chat window's buttons from the local record and handles their presses. Building fills
 * the phrase and emoji lists and, where the views are set, adds a button for each entry whose
 * listener calls one of the two send methods. A send raises the room event when online, then
 * closes the window and fills the local bubble directly, so the player's own bubble does not
 * depend on the event coming back.
 */
#include "match/chat_window_controller.h"

#include "core/game_manager.h"
#include "core/static_game_variables_controller.h"
#include "core/static_strings.h"
#include "match/match_events.h"
#include "platform/engine/animator.h"
#include "platform/engine/app.h"
#include "platform/engine/widgets.h"
#include "platform/services/room_service.h"

namespace td {

void ChatWindowController::Start() { buildButtons(); }

void ChatWindowController::buildButtons() {
  // A second build would append the same phrases and emoji again and double the buttons.
  if (built_) return;
  built_ = true;
  // Without this object the sprites and pack sizes set on the component stay in force.
  if (auto* vars = StaticGameVariablesController::Find()) {
    emojiSprites = vars->emoji;
    emojiPerPack = vars->emojiPerPack;
    packsCount = vars->packsCount;
  }
  const MyPlayerData& record = GameManager::Instance().myPlayerData;
  auto addPhrase = [this](const std::string& phrase) {
    // Listed before the view is tested, so phrases() is complete even when there is no grid to
    // hold buttons.
    phrases_.push_back(phrase);
    if (!gridView) return;
    SceneObject& b = gridView->AddChild("ChatMessageButton");
    b.rect().scale = {1, 1, 1};
    b.AddComponent<Image>();
    b.AddChild("Text").AddComponent<Text>(phrase, 24);
    // The listener holds its own copy of the phrase, since the parameter is a reference that ends
    // with this call.
    b.AddComponent<Button>().onClick.AddListener([this, phrase] { SendMessageEvent(phrase); });
  };
  for (auto& phrase : StaticStrings::chatMessages) addPhrase(phrase);
  const std::string emojiOwned = record.GetEmoji();
  for (int p = 0; p < packsCount; ++p) {
    if (p != 0 && !MyPlayerData::packListHolds(emojiOwned, p - 1)) continue;
    for (int e = 0; e < emojiPerPack; ++e) {
      // The index counts packs that are not owned as well: with 12 emoji per pack, emoji 3 of pack
      // 2 is 27 whatever the record holds. It therefore also selects the sprite directly.
      const int index = p * emojiPerPack + e;
      emoji_.push_back(index);
      if (!horizontalEmojiView) continue;
      SceneObject& b = horizontalEmojiView->AddChild("ChatEmojiButton");
      b.rect().scale = {1, 1, 1};
      auto& image = b.AddComponent<Image>();
      if (index < static_cast<int>(emojiSprites.size())) image.sprite = emojiSprites[index];
      b.AddComponent<Button>().onClick.AddListener([this, index] { SendMessageEventEmoji(index); });
    }
  }
  const std::string chatsOwned = record.GetChats();
  for (int c = 0; c < static_cast<int>(StaticStrings::chatMessagesExtended.size()); ++c)
    if (MyPlayerData::packListHolds(chatsOwned, c))
      for (auto& phrase : StaticStrings::chatMessagesExtended[c]) addPhrase(phrase);
}

void ChatWindowController::closeWindow() {
  if (auto* w = chatWindow.get()) w->SetActive(false);
  if (auto* o = ChatButton.get())
    if (auto* t = o->GetComponent<Text>()) t->text = "CHAT";
}

void ChatWindowController::playBubble() {
  if (auto* bubble = myChatBubble.get()) {
    bubble->SetActive(true);
    if (auto* anim = bubble->GetComponent<Animator>()) anim->Play("MessageBubbleAnimation");
  }
}

void ChatWindowController::SendMessageEvent(const std::string& phrase) {
  app().log().info("Button Clicked " + phrase);
  RoomService* room = app().get<RoomService>();
  if (!GameManager::Instance().offlineMode && room)
    room->raiseEvent(match::kChatPhrase, match::formatChatPhrase({phrase, room->localPlayer().nickName}), true);
  closeWindow();
  // Text and picture share one bubble, so the picture is hidden here; an emoji sent earlier would
  // otherwise stay visible beside the phrase.
  if (auto* image = myChatBubbleImage.get()) image->SetActive(false);
  if (auto* text = myChatBubbleText.get()) {
    text->SetActive(true);
    if (auto* t = text->GetComponent<Text>()) t->text = phrase;
  }
  playBubble();
}

void ChatWindowController::SendMessageEventEmoji(int index) {
  app().log().info("Button Clicked " + std::to_string(index));
  RoomService* room = app().get<RoomService>();
  if (!GameManager::Instance().offlineMode && room)
    room->raiseEvent(match::kChatEmoji, match::formatChatEmoji({index, room->localPlayer().nickName}), true);
  closeWindow();
  if (auto* text = myChatBubbleText.get()) text->SetActive(false);
  if (auto* image = myChatBubbleImage.get()) {
    image->SetActive(true);
    // An index without a sprite leaves the picture as it was; the event has already been raised by
    // then.
    if (auto* i = image->GetComponent<Image>(); i && index >= 0 && index < static_cast<int>(emojiSprites.size()))
      i->sprite = emojiSprites[index];
  }
  playBubble();
}

}  // namespace td
