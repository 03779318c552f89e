/*
 * Turns a typed code into a private-room join. Listeners wired in Awake drive it: an edit
 * re-evaluates the join button, and a press looks the code up in the room list, writes type, stake
 * and mode into GameManager, asks the room service to join and then runs the configuration
 * screen's startGame. Because startGame reads those GameManager fields, they have to be set before
 * that call.
 */
#include "online/enter_private_code_dialog_controller.h"

#include <fmt/format.h>

#include "core/game_manager.h"
#include "online/game_configuration_controller.h"
#include "online/private_room_code.h"
#include "online/room_properties.h"
#include "platform/engine/app.h"
#include "platform/services/room_service.h"

namespace td {

void EnterPrivateCodeDialogController::Awake() {
  if (inputField) {
    inputField->characterLimit = online::kPrivateRoomCodeLength;
    inputField->contentType = ContentType::IntegerNumber;
    changeHandler_ = inputField->onValueChanged.AddListener([this](const std::string&) { onValueChanged(); });
  }
  if (joinButton) joinButton->onClick.AddListener([this] { JoinByRoomID(); });
}

void EnterPrivateCodeDialogController::Start() {
  if (joinButton) joinButton->interactable = false;
}

void EnterPrivateCodeDialogController::OnEnable() {
  // Clearing silently keeps onValueChanged from running; it would show the hint for an empty
  // field, so hint and button are set by hand here.
  if (inputField) inputField->SetTextWithoutNotify("");
  if (confirmationText) confirmationText->SetActive(false);
  if (joinButton) joinButton->interactable = false;
  if (failedDialog) failedDialog->SetActive(false);
}

void EnterPrivateCodeDialogController::onValueChanged() {
  const std::string text = inputField ? inputField->text() : std::string();
  const bool complete = text.size() >= static_cast<size_t>(online::kPrivateRoomCodeLength);
  if (confirmationText) confirmationText->SetActive(!complete);
  if (joinButton) joinButton->interactable = complete;
}

void EnterPrivateCodeDialogController::JoinByRoomID() {
  GameManager& gm = GameManager::Instance();
  // Joining by code always means a private room, whichever menu opened the dialog.
  gm.type = MyGameType::Private;
  // startGame tests this flag for a private table: if it were false, a new room would be created
  // instead of entering the one the code names.
  gm.JoinedByID = true;
  gm.payoutCoins = 0;
  const std::string code = inputField ? inputField->text() : std::string();
  RoomService* r = app().get<RoomService>();
  const std::vector<RoomListEntry> rooms = r ? r->getRoomList() : std::vector<RoomListEntry>{};
  app().log().info(fmt::format("Rooms count: {}", rooms.size()));
  if (rooms.empty()) app().log().info("no rooms!");

  bool matched = false;
  if (online::isPrivateRoomCode(code)) {
    for (const RoomListEntry& room : rooms) {
      if (room.name != code) continue;
      matched = true;
      const online::PrivateListing listing = online::readPrivateListing(room.lobbyProperties);
      for (auto& problem : listing.problems) app().log().error(problem);
      gm.payoutCoins = listing.stake ? *listing.stake : kUnknownStake;
      if (listing.mode) {
        app().log().info("JESTEM RT");
        gm.mode = *listing.mode;
      } else {
        app().log().info("Jestem BRAK");
      }
      // joinRoom stands last in the chain, so it is asked only when the stake is known and
      // covered. With 500 coins and a stake of 1000 it is not called, startGame stops at its coin
      // check and this dialog stays open. r cannot be null here, since rooms is empty without a
      // service.
      const bool joining = listing.stake && gm.myPlayerData.GetCoins() >= gm.payoutCoins && r->joinRoom(code);
      if (GameConfiguration)
        if (auto* config = GameConfiguration->GetComponent<GameConfigurationController>()) config->startGame();
      // The matchmaking screen takes over; the dialog is done.
      if (joining) closeDialog();
      break;
    }
  }
  if (!matched && failedDialog) failedDialog->SetActive(true);
}

void EnterPrivateCodeDialogController::closeDialog() { gameObject().SetActive(false); }

}  // namespace td
