// GameGUIController: room events of the match — entry checks, the per-seat hold of remote turn events,
// chat bubbles and the chat window button.
#include <fmt/format.h>

#include <algorithm>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "core/static_strings.h"
#include "match/game_gui_controller.h"
#include "match/player_avatar_controller.h"
#include "platform/engine/animator.h"
#include "platform/engine/app.h"
#include "platform/engine/widgets.h"

namespace td {

using match::RemoteItem;

void GameGUIController::dropped(uint8_t code, const std::string& why) {
  app().log().error(fmt::format("Dropped event {}: {}", code, why));
}

const std::string& GameGUIController::nickOfActor(int actorId) {
  static const std::string kNone;
  auto it = actorNames_.find(actorId);
  if (it != actorNames_.end()) return it->second;
  if (RoomService* r = room())
    for (auto& p : r->playerList()) actorNames_[p.actorId] = p.nickName;
  it = actorNames_.find(actorId);
  return it != actorNames_.end() ? it->second : kNone;
}

bool GameGUIController::senderIs(int senderActor, const std::string& id, uint8_t code) {
  const std::string& nick = nickOfActor(senderActor);
  if (nick == id && !nick.empty()) return true;
  dropped(code, fmt::format("sent by actor {} (\"{}\") in the name of \"{}\"", senderActor, nick, id));
  return false;
}

void GameGUIController::onPlayerConnected(const RoomPlayer& player) { actorNames_[player.actorId] = player.nickName; }

void GameGUIController::onEvent(uint8_t code, const EventContent& content, int senderActor) {
  app().log().info("received event: " + std::to_string(code));  // at every event: no format parsing
  const int seats = static_cast<int>(playerObjects.size());
  const auto hold = [&](int seat, const std::string& senderId, std::optional<match::DiceThrown> thrown = {}) {
    if (!held_.push(RemoteItem{RemoteItem::Kind::Event, code, content, senderActor, senderId, seat, std::move(thrown)}))
      dropped(code, fmt::format("seat {} has {} events waiting for its turn already", seat,
                                match::RemoteTurnQueue::kMaxHeldPerSeat));
  };
  switch (code) {
    case match::kDiceThrown:
    case match::kPawnMoved: {
      // Without a way to hand them to the board, the board acts on them itself.
      if (!board.applyRemoteEvent) return;
      int seat = -1;
      std::optional<match::DiceThrown> thrown;
      if (code == match::kDiceThrown) {
        auto e = match::parseDiceThrown(content, seats);
        if (!e) return dropped(code, e.error);
        seat = e->playerIndex;
        thrown = std::move(e.value);
      } else {
        auto e = match::parsePawnMoved(content, seats);
        if (!e) return dropped(code, e.error);
        seat = e->playerIndex;
      }
      if (!senderIs(senderActor, playerObjects[seat]->id, code)) return;
      if (refusedSeats_.count(seat)) return dropped(code, fmt::format("seat {} was refused for its dice", seat));
      hold(seat, playerObjects[seat]->id, std::move(thrown));
      break;
    }
    case match::kDiceCommitment:
    case match::kDiceKey:
      onDiceOpening(code, content, senderActor);
      return;
    case match::kReady:
      if (dice_.begun()) onReadyReport(senderActor);
      return;
    case match::kTurnOver: {
      auto e = match::parseTurnOver(content, seats);
      if (!e) return dropped(code, e.error);
      if (!senderIs(senderActor, playerObjects[e->playerIndex]->id, code)) return;
      if (refusedSeats_.count(e->playerIndex))
        return dropped(code, fmt::format("seat {} was refused for its dice", e->playerIndex));
      hold(e->playerIndex, playerObjects[e->playerIndex]->id);
      break;
    }
    case match::kSeatFinished: {
      auto e = match::parseSeatFinished(content);
      if (!e) return dropped(code, e.error);
      if (!senderIs(senderActor, e->senderId, code)) return;
      const int seat = GetPlayerPosition(e->senderId);
      if (seat < 0) return dropped(code, "no seat has id " + e->senderId);
      if (refusedSeats_.count(seat)) return dropped(code, fmt::format("seat {} was refused for its dice", seat));
      hold(seat, e->senderId);
      break;
    }
    case match::kChatPhrase: {
      auto e = match::parseChatPhrase(content);
      if (!e) return dropped(code, e.error);
      if (!senderIs(senderActor, e->senderId, code)) return;
      app().log().info("Received message " + e->phrase + " from " + e->senderId);
      showInBubble(e->senderId, e->phrase, -1);
      return;
    }
    case match::kChatEmoji: {
      auto e = match::parseChatEmoji(content);
      if (!e) return dropped(code, e.error);
      if (!senderIs(senderActor, e->senderId, code)) return;
      app().log().info(fmt::format("Received message {} from {}", e->emojiIndex, e->senderId));
      showInBubble(e->senderId, "", e->emojiIndex);
      return;
    }
    case match::kFriendRequest: {
      auto e = match::parseFriendRequest(content);
      if (!e) return dropped(code, e.error);
      if (!senderIs(senderActor, e->senderId, code)) return;
      if (app().prefs().GetInt(StaticStrings::FriendsRequestesKey, 0) == 0 && e->targetId == localNick()) {
        if (onFriendRequest) onFriendRequest(e->senderId, e->senderName);
      } else {
        app().log().info("Invitations OFF");
      }
      return;
    }
    default:
      return;  // codes of other listeners
  }
  held_.pump();
}

void GameGUIController::onPlayerDisconnected(const RoomPlayer& player) {
  app().log().info("Player disconnected: " + player.nickName);
  const int seat = GetPlayerPosition(player.nickName);
  if (seat >= 0) {
    // The seat leaves after its earlier events, and in its own turn (mayRunRemote), so that it leaves at the
    // same point of the match on every device, however far each device has played when the news comes.
    held_.push(RemoteItem{RemoteItem::Kind::Left, 0, {}, player.actorId, player.nickName, seat});
    held_.pump();
    return;
  }
  CheckPlayersIfShouldFinishGame();
}

bool GameGUIController::mayRunRemote(const RemoteItem& head) {
  if (FinishWindowActive()) return true;  // drained and dropped by runRemote
  // Whether the seat's turn has come decides first: the board is asked whether it is still animating only
  // for an item that could run, as a seat's events may wait for many frames and events.
  const auto boardIdle = [&] { return !board.busy || !board.busy(); };
  if (head.kind == RemoteItem::Kind::Left) {
    // Before the first turn, in the seat's own turn, or once the seat no longer plays (finished).
    if (phase_ != match::MatchPhase::Playing) return boardIdle();
    auto* panel = panelOf(head.seat);
    return (currentPlayerIndex == head.seat || !panel || !panel->Active) && boardIdle();
  }
  if (phase_ != match::MatchPhase::Playing) return false;
  if (currentPlayerIndex == head.seat) return boardIdle();
  // A seat also places itself outside its turn when it is the last one playing on its device (everybody
  // else finished or left). Here that finish waits until this device has seen the others go too, or it
  // would be placed before a seat whose finish caused it.
  if (head.code == match::kSeatFinished) {
    auto* panel = panelOf(head.seat);
    return ActivePlayersInRoom == 1 && panel && panel->Active && boardIdle();
  }
  return false;
}

void GameGUIController::runRemote(RemoteItem& item) {
  if (item.kind == RemoteItem::Kind::Left) {
    setPlayerDisconnected(item.seat);
    CheckPlayersIfShouldFinishGame();
    return;
  }
  if (item.code == match::kSeatFinished) {
    SetFinishGame(item.senderId, false);
    return;
  }
  if (FinishWindowActive()) {
    app().log().info(fmt::format("Event {} of seat {} after the end of the match ignored", item.code, item.seat));
    return;
  }
  if (item.code == match::kTurnOver) {
    handleTurnOver(item.seat);
    return;
  }
  // A throw plays only once it checks out; one that does not takes its seat out of the match.
  if (item.code == match::kDiceThrown && !checkRemoteThrow(item)) return;
  if (board.applyRemoteEvent) board.applyRemoteEvent(static_cast<uint8_t>(item.code), item.content);
}

// ------------------------------------------------------------------ bubbles and chat window

void GameGUIController::showInBubble(const std::string& senderId, const std::string& phrase, int emojiIndex) {
  for (auto& seat : playerObjects) {
    if (seat->id != senderId) continue;
    SceneObject* text = seat->ChatBubbleText.get();
    SceneObject* image = seat->ChatbubbleImage.get();
    if (emojiIndex < 0) {
      if (text) text->SetActive(true);
      if (image) image->SetActive(false);
    } else {
      if (emojiSprites.empty()) {
        app().log().error("No emoji table: emoji not shown");
        continue;
      }
      if (text) text->SetActive(false);
      if (image) {
        image->SetActive(true);
        if (auto* i = image->GetComponent<Image>())
          i->sprite = emojiSprites[std::min<size_t>(static_cast<size_t>(emojiIndex), emojiSprites.size() - 1)];
      }
    }
    if (text)
      if (auto* t = text->GetComponent<Text>()) t->text = phrase;
    if (auto* bubble = seat->ChatBubble.get()) {
      bubble->SetActive(true);
      if (auto* anim = bubble->GetComponent<Animator>()) anim->Play("MessageBubbleAnimation");
    }
  }
}

void GameGUIController::ShowHideChatWindow() {
  SceneObject* window = chatWindow.get();
  if (!window) return;
  const bool show = !window->activeSelf();
  window->SetActive(show);
  if (auto* o = ChatButtonText.get())
    if (auto* t = o->GetComponent<Text>()) t->text = show ? "X" : "CHAT";
}

void GameGUIController::ButtonClick(const std::string& id) {
  int seat = GetPlayerPosition(id);
  if (seat < 0) seat = 0;
  CurrentPlayerID = id;
  auto* panel = panelOf(seat);
  if (panel && panel->Active && onShowPlayerInfo) onShowPlayerInfo(seat);
}

}  // namespace td
