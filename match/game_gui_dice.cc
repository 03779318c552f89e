// GameGUIController: the match's fair dice (match/fair_dice.h) — this device's chain, the opening of the
// dice (events 60 and 61), the throws it deals for the local player and the bots, and the check of every
// other human seat's throw when it is released in that seat's turn. A throw, commitment or key that does
// not check out is dropped with a log line and its seat is treated as having left; later events of that
// seat are dropped at entry.
//
// Log lines (what the dice check of a log, match/dice_log_check.h, reads back):
//   "Dice start: salt HEX"                              once the opening is complete
//   "Dice seat S: commitment HEX key HEX"               for every seat whose key went into the start
//   "Dice throw N: seat S value V reveal HEX|bot"       every throw played on this device, in order
//   "Dice faces of seat S: c1,c2,c3,c4,c5,c6"          when the match ends on this device
#include <fmt/format.h>

#include "core/game_manager.h"
#include "core/player_object.h"
#include "match/bot_plan.h"
#include "match/game_gui_controller.h"
#include "match/player_avatar_controller.h"
#include "platform/engine/app.h"

namespace td {

void GameGUIController::beginDice() {
  GameManager& gm = GameManager::Instance();
  std::vector<bool> human;
  for (auto& seat : playerObjects) human.push_back(!seat->isBot);
  dice_.begin(human, match::botPlanSalt({gm.botDiceValues, gm.botDelays}));
  if (!spectator && myIndex >= 0 && myIndex < static_cast<int>(playerObjects.size())) {
    myChain_.emplace(app().random());
    dice_.acceptCommitment(myIndex, myChain_->commitment());
    sendDiceOpening();
  }
  // Openings that arrived before the seats were known.
  auto early = std::move(earlyOpenings_);
  earlyOpenings_.clear();
  for (auto& e : early) onDiceOpening(e.code, e.content, e.senderActor);
  diceProgress();
}

void GameGUIController::sendDiceOpening() {
  if (!myChain_) return;
  raise(match::kDiceCommitment, match::formatDiceOpening({myIndex, match::toHex(myChain_->commitment())}));
  if (keySent_) raise(match::kDiceKey, match::formatDiceOpening({myIndex, match::toHex(myChain_->key())}));
}

void GameGUIController::diceProgress() {
  if (myChain_ && !keySent_ && dice_.commitmentsIn(myIndex)) {
    keySent_ = true;
    dice_.acceptKey(myIndex, myChain_->key());
    raise(match::kDiceKey, match::formatDiceOpening({myIndex, match::toHex(myChain_->key())}));
  }
  if (dice_.ready() && !diceStartLogged_) {
    diceStartLogged_ = true;
    app().log().info("Dice start: salt " + match::toHex(dice_.salt()));
    for (auto& [seat, ck] : dice_.keyed())
      app().log().info(fmt::format("Dice seat {}: commitment {} key {}", seat, match::toHex(ck.first),
                                   match::toHex(ck.second)));
  }
}

void GameGUIController::onDiceOpening(uint8_t code, const EventContent& content, int senderActor) {
  if (!dice_.begun()) {
    earlyOpenings_.push_back({code, content, senderActor});
    return;
  }
  const int seats = static_cast<int>(playerObjects.size());
  auto e = match::parseDiceOpening(content, seats);
  if (!e) return dropped(code, e.error);
  const int seat = e->playerIndex;
  if (!senderIs(senderActor, playerObjects[seat]->id, code)) return;
  if (refusedSeats_.count(seat)) return dropped(code, fmt::format("seat {} was refused for its dice", seat));
  const match::Digest digest = *match::digestFromHex(e->digest);
  const std::string why =
      code == match::kDiceCommitment ? dice_.acceptCommitment(seat, digest) : dice_.acceptKey(seat, digest);
  if (!why.empty()) return refuseDice(seat, code, why);
  diceProgress();
}

void GameGUIController::onReadyReport(int senderActor) {
  // A device that reports ready has its match scene listening now; what this device sent before that was
  // lost on it, so the opening goes again (a repeat changes nothing where it already arrived).
  const int seat = GetPlayerPosition(nickOfActor(senderActor));
  if (seat < 0 || seat == myIndex || playerObjects[seat]->isBot) return;
  sendDiceOpening();
}

void GameGUIController::refuseDice(int seat, uint8_t code, const std::string& why) {
  app().log().error(fmt::format("Dice check failed: event {} of seat {} ({}): {}; the seat is treated as having left",
                                code, seat, playerObjects[seat]->id, why));
  refusedSeats_.insert(seat);
  setPlayerDisconnected(seat);
  CheckPlayersIfShouldFinishGame();
  diceProgress();
}

void GameGUIController::diceSeatLeft(int seat) {
  dice_.seatLeft(seat);
  diceProgress();
}

bool GameGUIController::checkRemoteThrow(const match::RemoteItem& item) {
  // The fields were read when the event came in (onEvent holds a throw only with them).
  const match::DiceThrown* e = item.thrown ? &*item.thrown : nullptr;
  std::string why;
  std::optional<match::DiceThrow> accepted;
  if (!e) {
    why = "the throw was held without its fields";
  } else if (e->reveal.empty()) {
    why = "the throw carries no reveal";
  } else {
    auto checked = dice_.checkThrow(item.seat, e->seatThrow, e->value, *match::digestFromHex(e->reveal));
    accepted = checked.accepted;
    why = checked.error;
  }
  if (onThrowChecked) onThrowChecked(item.seat, item.content, accepted.has_value());
  if (!accepted) {
    refuseDice(item.seat, match::kDiceThrown, why);
    return false;
  }
  logThrow(*accepted, e->reveal);  // the reveal's text as it came, the digits toHex would write
  return true;
}

std::optional<match::DiceThrown> GameGUIController::drawThrow() {
  if (!dice_.ready()) {
    app().log().error("A throw before the dice were opened");
    return std::nullopt;
  }
  const int seat = currentPlayerIndex;
  if (seat < 0 || seat >= static_cast<int>(playerObjects.size())) return std::nullopt;
  if (playerObjects[seat]->isBot) {
    const match::DiceThrow t = dice_.botThrow(seat);
    logThrow(t, "bot");
    return match::DiceThrown{t.value, seat};
  }
  if (seat != myIndex || !myChain_) {
    app().log().error(fmt::format("No throw is dealt here for seat {}: its own device throws", seat));
    return std::nullopt;
  }
  const match::DiceThrow t = dice_.ownThrow(seat, *myChain_);
  std::string reveal = match::toHex(*t.reveal);
  logThrow(t, reveal);
  return match::DiceThrown{t.value, seat, t.seatThrow, std::move(reveal)};
}

void GameGUIController::logThrow(const match::DiceThrow& t, std::string_view reveal) {
  app().log().info(fmt::format("Dice throw {}: seat {} value {} reveal {}", t.number, t.seat, t.value, reveal));
}

std::string GameGUIController::diceCountsText() const {
  std::string out;
  const auto& counts = dice_.faceCounts();
  for (int i = 0; i < static_cast<int>(playerObjects.size()) && i < static_cast<int>(counts.size()); ++i) {
    const auto& c = counts[i];
    if (!out.empty()) out += "\n";
    out += fmt::format("{}:  1: {}  2: {}  3: {}  4: {}  5: {}  6: {}", playerObjects[i]->name, c[0], c[1], c[2], c[3],
                       c[4], c[5]);
  }
  return out;
}

void GameGUIController::logDiceFaces() {
  const auto& counts = dice_.faceCounts();
  for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
    const auto& c = counts[i];
    app().log().info(fmt::format("Dice faces of seat {}: {},{},{},{},{},{}", i, c[0], c[1], c[2], c[3], c[4], c[5]));
  }
}

}  // namespace td
