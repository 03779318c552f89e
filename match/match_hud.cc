#include "match/match_hud.h"

#include <string>

#include "match/chat_window_controller.h"
#include "match/game_finish_window_controller.h"
#include "match/player_avatar_controller.h"
#include "match/update_player_timer.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/widgets.h"

namespace td {

namespace {

// Panel centres of the four screen positions, in reference units (canvas centre at 0,0).
constexpr std::array<Vec2, 4> kPanelAt = {Vec2{-250, -470}, Vec2{-250, 470}, Vec2{250, 470}, Vec2{250, -470}};

SceneObject& child(SceneObject& parent, const std::string& name, Vec2 at, Vec2 size) {
  SceneObject& o = parent.AddChild(name);
  o.rect().anchoredPosition = at;
  o.rect().size = size;
  return o;
}

SceneObject& textObject(SceneObject& parent, const std::string& name, const std::string& text, Vec2 at, float size = 24) {
  SceneObject& o = child(parent, name, at, {200, 40});
  o.AddComponent<Text>(text, size);
  return o;
}

SceneObject& button(SceneObject& parent, const std::string& name, const std::string& label, Vec2 at) {
  SceneObject& o = child(parent, name, at, {160, 64});
  o.AddComponent<Image>().cornerRadius = 12;
  o.AddComponent<Button>();
  textObject(o, "Text", label, {0, 0});
  return o;
}

}  // namespace

MatchHud buildMatchHud(SceneObject& parent, const MatchHudParts& parts) {
  MatchHud hud;
  SceneObject& root = parent.AddChild("GameGUI");
  hud.root = &root;
  // Objects first, the controller last: its Awake may look at the scene.
  std::array<PlayerAvatarController*, 4> panels{};
  std::vector<Ref<SceneObject>> players, timers, bubbles, bubbleTexts, bubbleImages, taps, diceBackgrounds;
  for (int pos = 0; pos < 4; ++pos) {
    const std::string n = std::to_string(pos);
    SceneObject& panel = child(root, "Player" + n, kPanelAt[pos], {200, 120});
    auto& c = panel.AddComponent<PlayerAvatarController>();
    SceneObject& main = child(panel, "Main", {0, 0}, {200, 120});
    main.AddComponent<Image>().cornerRadius = 16;
    c.MainObject = &main;
    SceneObject& avatar = child(main, "Avatar", {-60, 0}, {80, 80});
    avatar.AddComponent<Image>(namedPicture("avatar_0"));
    c.Avatar = &avatar;
    c.Name = &textObject(main, "Name", "", {40, 30}, 20);
    SceneObject& timer = child(main, "Timer", {-60, 0}, {96, 96});
    auto& fill = timer.AddComponent<Image>(namedPicture("timer_ring"));
    fill.filled = true;
    fill.fillMethod = FillMethod::Radial360;
    auto& t = timer.AddComponent<UpdatePlayerTimer>();
    t.myTimer = pos == 0;  // only the local player's display ends a turn
    auto& warning = timer.AddComponent<AudioSource>("timer_warning");
    t.audioSources = {Ref<AudioSource>(&warning)};
    timer.SetActive(false);
    c.Timer = &timer;
    SceneObject& left = child(main, "LeftRoom", {40, -20}, {120, 30});
    left.AddComponent<Text>("LEFT", 20);
    left.SetActive(false);
    c.leftRoomObject = &left;
    SceneObject& crown = child(panel, "Crown", {-60, 60}, {48, 32});
    crown.AddComponent<Image>(namedPicture("crown"));
    crown.SetActive(false);
    c.Crown = &crown;
    SceneObject& place = child(panel, "Position", {80, 50}, {40, 40});
    place.AddComponent<Image>();
    place.SetActive(false);
    c.Position = &place;
    for (int k = 1; k <= 4; ++k) c.PositionSprites.push_back(namedPicture("place_" + std::to_string(k)));
    c.PlayerLeftRoomAudio = &panel.AddComponent<AudioSource>("player_left");
    SceneObject& tap = child(panel, "Tap", {0, 0}, {200, 120});
    tap.AddComponent<Button>();
    SceneObject& bubble = child(panel, "Bubble", {0, pos == 0 || pos == 3 ? 110.0f : -110.0f}, {220, 70});
    bubble.AddComponent<Image>().cornerRadius = 20;
    auto& anim = bubble.AddComponent<Animator>();
    anim.addState("MessageBubbleAnimation", 2.5f);
    anim.onStateEnd = [&bubble](const std::string&) { bubble.SetActive(false); };
    SceneObject& bubbleText = textObject(bubble, "Text", "", {0, 0}, 20);
    SceneObject& bubbleImage = child(bubble, "Emoji", {0, 0}, {56, 56});
    bubbleImage.AddComponent<Image>();
    bubble.SetActive(false);
    SceneObject& diceBack = child(panel, "DiceBackground", {110, 0}, {80, 80});
    diceBack.AddComponent<Image>().cornerRadius = 10;
    panels[pos] = &c;
    players.emplace_back(&panel);
    timers.emplace_back(&timer);
    bubbles.emplace_back(&bubble);
    bubbleTexts.emplace_back(&bubbleText);
    bubbleImages.emplace_back(&bubbleImage);
    taps.emplace_back(&tap);
    diceBackgrounds.emplace_back(parts.diceBackgrounds[pos] ? parts.diceBackgrounds[pos].get() : &diceBack);
    if (parts.diceBackgrounds[pos]) diceBack.SetActive(false);
  }

  SceneObject& prizes = child(root, "Prizes", {0, 560}, {400, 60});
  SceneObject& first = child(prizes, "FirstPrize", {-90, 0}, {170, 50});
  first.AddComponent<Image>(namedPicture("prize_first"));
  SceneObject& firstText = textObject(first, "Text", "", {0, 0});
  SceneObject& second = child(prizes, "SecondPrize", {90, 0}, {170, 50});
  second.AddComponent<Image>(namedPicture("prize_second"));
  SceneObject& secondText = textObject(second, "Text", "", {0, 0});

  SceneObject& tipButton = button(root, "TIPButton", "TIP", {300, 600});
  tipButton.SetActive(false);
  SceneObject& tipPanel = child(root, "TIP", {0, 0}, {600, 300});
  tipPanel.AddComponent<Image>().cornerRadius = 20;
  textObject(tipPanel, "Text", "You finished! Wait for the others or leave.", {0, 0});
  tipPanel.SetActive(false);
  SceneObject& leave = button(root, "LeaveButton", "LEAVE", {-300, 600});

  // Chat window and its button.
  SceneObject& chatButton = button(root, "ChatButton", "CHAT", {0, -600});
  SceneObject& chatWindow = child(root, "ChatWindow", {0, -250}, {680, 520});
  chatWindow.AddComponent<Image>().cornerRadius = 20;
  SceneObject& grid = child(chatWindow, "Phrases", {0, 60}, {660, 360});
  SceneObject& emojiRow = child(chatWindow, "Emoji", {0, -200}, {660, 90});
  auto& chat = chatWindow.AddComponent<ChatWindowController>();
  chat.gridView = &grid;
  chat.horizontalEmojiView = &emojiRow;
  chat.ChatButton = chatButton.Find("Text");
  chat.chatWindow = &chatWindow;
  chat.myChatBubble = bubbles[0];
  chat.myChatBubbleText = bubbleTexts[0];
  chat.myChatBubbleImage = bubbleImages[0];
  chatWindow.SetActive(false);

  // Result window: four rows.
  SceneObject& finish = child(root, "GameFinishWindow", {0, 0}, {680, 900});
  auto& window = finish.AddComponent<GameFinishWindowController>();
  SceneObject& body = child(finish, "Window", {0, 0}, {680, 900});
  body.AddComponent<Image>().cornerRadius = 24;
  window.Window = &body;
  for (int row = 0; row < 4; ++row) {
    const std::string n = std::to_string(row);
    SceneObject& r = child(body, "Row" + n, {0, 260.0f - 150.0f * row}, {620, 130});
    SceneObject& back = child(r, "Highlight", {0, 0}, {620, 130});
    back.AddComponent<Image>().color = Color{1, 0.9f, 0.4f, 0.5f};
    back.SetActive(false);
    SceneObject& img = child(r, "Avatar", {-220, 0}, {100, 100});
    img.AddComponent<Image>(namedPicture("avatar_0"));
    SceneObject& name = textObject(r, "Name", "", {0, 0});
    SceneObject& placeNo = textObject(r, "Place", std::to_string(row + 1), {-290, 0}, 32);
    window.AvatarsMain.emplace_back(&r);
    window.AvatarsImage.emplace_back(&img);
    window.Names.emplace_back(&name);
    window.Backgrounds.emplace_back(&back);
    window.placeIndicators.emplace_back(&placeNo);
    if (row < 2) {
      SceneObject& prize = child(r, "Prize", {220, 0}, {150, 50});
      prize.AddComponent<Image>(namedPicture(row == 0 ? "prize_first" : "prize_second"));
      SceneObject& prizeText = textObject(prize, "Text", "", {0, 0});
      window.PrizeMainObjects.emplace_back(&prize);
      window.prizeText.emplace_back(&prizeText);
    }
  }
  SceneObject& finishLeave = button(body, "LeaveButton", "LEAVE", {0, -380});
  // The controller's object stays active so that it starts (and hides the rows) with the scene; the window
  // itself is shown when the match ends.
  body.SetActive(false);

  // The controller.
  auto& gui = root.AddComponent<GameGUIController>();
  gui.Players = players;
  gui.PlayersTimers = timers;
  gui.PlayersChatBubbles = bubbles;
  gui.PlayersChatBubblesText = bubbleTexts;
  gui.PlayersChatBubblesImage = bubbleImages;
  gui.PlayersAvatarsButton = taps;
  gui.diceBackgrounds = diceBackgrounds;
  for (int pos = 0; pos < 4; ++pos) {
    gui.PlayersDices.push_back(parts.dice[pos]);
    gui.HomeLockObjects.push_back(parts.homeLocks[pos]);
    gui.PlayersPawns.push_back(parts.pawns[pos]);
    gui.playersPawnsColors.push_back(parts.pawnColors[pos]);
    gui.playersPawnsMultiple.push_back(parts.pawnMultiples[pos]);
    if (auto* t = timers[pos]->GetComponent<UpdatePlayerTimer>()) t->GUIController = &root;
  }
  gui.ludoBoard = parts.board;
  gui.oppoTurnSource = &root.AddComponent<AudioSource>("opponent_turn");
  gui.myTurnSource = &root.AddComponent<AudioSource>("my_turn");
  gui.WinSound = &root.AddComponent<AudioSource>("win");
  gui.firstPrizeObject = &first;
  gui.SecondPrizeObject = &second;
  gui.firstPrizeText = &firstText;
  gui.secondPrizeText = &secondText;
  gui.TIPButtonObject = &tipButton;
  gui.TIPObject = &tipPanel;
  gui.GameFinishWindow = &finish;
  gui.chatWindow = &chatWindow;
  gui.ChatButtonText = chatButton.Find("Text");

  GameGUIController* g = &gui;
  chatButton.GetComponent<Button>()->onClick.AddListener([g] { g->ShowHideChatWindow(); });
  leave.GetComponent<Button>()->onClick.AddListener([g] { g->LeaveGame(false); });
  finishLeave.GetComponent<Button>()->onClick.AddListener([g] { g->LeaveGame(true); });
  tipButton.GetComponent<Button>()->onClick.AddListener([g] { g->TIPButton(); });

  hud.gui = &gui;
  hud.chat = &chat;
  hud.finishWindow = &window;
  hud.chatButton = &chatButton;
  hud.leaveButton = &leave;
  hud.tipButton = &tipButton;
  hud.finishLeaveButton = &finishLeave;
  return hud;
}

}  // namespace td
