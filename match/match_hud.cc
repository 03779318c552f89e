#include "match/match_hud.h"

#include <algorithm>
#include <string>

#include "match/chat_window_controller.h"
#include "match/game_finish_window_controller.h"
#include "match/leave_confirm_dialog.h"
#include "match/match_note.h"
#include "match/player_avatar_controller.h"
#include "match/update_player_timer.h"
#include "platform/engine/animator.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/widgets.h"

namespace td {

namespace {

// Layout, in reference units (canvas centre at 0,0, y up). The board takes the middle 700 x 700; each screen
// position's die sits outside its corner at (±190, ±430) and is drawn below this HUD, so a seat's panel keeps
// clear of it: the avatar stands on the outer side of the die and the name on a plate beyond it.
constexpr std::array<Vec2, 4> kPanelAt = {Vec2{-250, -455}, Vec2{-250, 455}, Vec2{250, 455}, Vec2{250, -455}};
constexpr Vec2 kPanelSize{220, 170};
constexpr float kAvatarSize = 92;
constexpr float kTopBarY = 590;

const Color kInk = Color::rgb(0x26304A);          // dark text on light plates
const Color kMutedInk = Color::rgb(0x5B6682);
const Color kGoldInk = Color::rgb(0x4A2E00);      // on the gold prize pill
const Color kSilverInk = Color::rgb(0x263238);    // on the silver prize pill
const Color kWhiteText = Color::rgb(0xFFFFFF);
const Color kTimerColour = Color::rgb(0x7CFF6B);  // bright against both the background and the avatar

SceneObject& child(SceneObject& parent, const std::string& name, Vec2 at, Vec2 size) {
  SceneObject& o = parent.AddChild(name);
  o.rect().anchoredPosition = at;
  o.rect().size = size;
  return o;
}

Text& textOn(SceneObject& o, const std::string& text, float size, Color colour, bool bold = false,
             TextAlign align = TextAlign::Center) {
  auto& t = o.AddComponent<Text>(text, size);
  t.color = colour;
  t.bold = bold;
  t.alignment = align;
  return t;
}

SceneObject& textObject(SceneObject& parent, const std::string& name, const std::string& text, Vec2 at, Vec2 size,
                        float fontSize, Color colour, bool bold = false, TextAlign align = TextAlign::Center) {
  SceneObject& o = child(parent, name, at, size);
  textOn(o, text, fontSize, colour, bold, align);
  return o;
}

Image& picture(SceneObject& o, const char* art, Color tint = {1, 1, 1, 1}) {
  return o.AddComponent<Image>(namedPicture(art), tint);
}

SceneObject& button(SceneObject& parent, const std::string& name, const std::string& label, const char* art, Vec2 at,
                    Vec2 size, float fontSize) {
  SceneObject& o = child(parent, name, at, size);
  picture(o, art);
  o.AddComponent<Button>();
  // The label sits a little above the middle: the button's lower lip is its pressed depth.
  textObject(o, "Text", label, {0, size.y * 0.04f}, {size.x - 16, size.y - 12}, fontSize, kWhiteText, true);
  return o;
}

// A prize pill: the coin is painted at its left end, so the amount sits to the right of it.
SceneObject& prizePill(SceneObject& parent, const std::string& name, const char* art, Vec2 at, Vec2 size, Color ink,
                       float fontSize, SceneObject** text) {
  SceneObject& o = child(parent, name, at, size);
  picture(o, art);
  const float coin = size.y * 0.92f;
  *text = &textObject(o, "Text", "", {coin / 2, 0}, {size.x - coin - 12, size.y - 8}, fontSize, ink, true);
  return o;
}

// Lays out the chat window's phrase and emoji buttons (the chat controller adds them as plain children) in
// rows of equal cells, and dresses them: phrases as light buttons with dark text, emoji on round plates.
class ChatCellLayout : public Component {
 public:
  ChatCellLayout(int columns, float maxCellHeight, bool phrases)
      : columns_(columns), maxCellHeight_(maxCellHeight), phrases_(phrases) {}

  double nextUpdateAt() const override { return kWhenWoken; }  // cells are added by other work
  void Update() override {
    auto& cells = gameObject().children();
    if (cells.size() == laidOut_) return;
    laidOut_ = cells.size();
    const Vec2 area = gameObject().rect().size;
    const int n = static_cast<int>(cells.size());
    const int columns = std::max(1, std::min(columns_, n));
    const int rows = std::max(1, (n + columns - 1) / columns);
    const float gap = 8;
    const float cellW = (area.x - gap * (columns - 1)) / columns;
    const float cellH = std::min(maxCellHeight_, (area.y - gap * (rows - 1)) / rows);
    const float top = (rows * cellH + (rows - 1) * gap) / 2 - cellH / 2;
    for (int i = 0; i < n; ++i) {
      SceneObject& cell = *cells[i];
      const int r = i / columns, c = i % columns;
      cell.rect().anchoredPosition = {-area.x / 2 + cellW / 2 + c * (cellW + gap), top - r * (cellH + gap)};
      if (phrases_) {
        cell.rect().size = {cellW, cellH};
        if (auto* image = cell.GetComponent<Image>(); image && !image->sprite) image->sprite = namedPicture("panel");
        if (SceneObject* label = cell.Find("Text")) {
          label->rect().size = {cellW - 12, cellH - 8};
          if (auto* t = label->GetComponent<Text>()) {
            t->color = kInk;
            t->fontSize = std::min(t->fontSize, cellH * 0.42f);
          }
        }
      } else {
        const float side = std::min(cellW, cellH);
        cell.rect().size = {side, side};
      }
    }
  }

 private:
  int columns_;
  float maxCellHeight_;
  bool phrases_;
  size_t laidOut_ = 0;
};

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
    const float sx = pos == 0 || pos == 1 ? -1.0f : 1.0f;  // -1: the left side of the board
    const float sy = pos == 1 || pos == 2 ? 1.0f : -1.0f;  // +1: above the board
    const Vec2 avatarAt{sx * 48, -sy * 25};                // level with the die, on its outer side
    const Vec2 nameAt{0, sy * 55};                         // beyond the avatar and the die
    SceneObject& panel = child(root, "Player" + n, kPanelAt[pos], kPanelSize);
    auto& c = panel.AddComponent<PlayerAvatarController>();
    SceneObject& main = child(panel, "Main", {0, 0}, kPanelSize);
    c.MainObject = &main;
    SceneObject& plate = child(main, "NamePlate", nameAt, {216, 42});
    Image& plateImage = picture(plate, "panel_dark");
    plateImage.cornerRadius = 21;
    plateImage.setEnabled(false);  // shown with a name (PlayerAvatarController::setName)
    c.NamePlate = &plateImage;
    SceneObject& frame = child(main, "AvatarPlate", avatarAt, {kAvatarSize + 10, kAvatarSize + 10});
    picture(frame, "circle", Color::rgb(0x1F2A44));
    SceneObject& avatar = child(main, "Avatar", avatarAt, {kAvatarSize, kAvatarSize});
    avatar.AddComponent<Image>(namedPicture("avatar_0"));
    c.Avatar = &avatar;
    c.Name = &textObject(main, "Name", "", nameAt, {200, 36}, 22, kWhiteText, true);
    SceneObject& timer = child(main, "Timer", avatarAt, {kAvatarSize + 26, kAvatarSize + 26});
    auto& fill = picture(timer, "timer_ring", kTimerColour);
    fill.filled = true;
    fill.fillMethod = FillMethod::Radial360;
    auto& t = timer.AddComponent<UpdatePlayerTimer>();
    t.myTimer = pos == 0;  // only the local player's display ends a turn
    // The last seconds, counted over the avatar on a dark disc.
    SceneObject& count = child(timer, "Count", {0, 0}, {kAvatarSize - 16, kAvatarSize - 16});
    picture(count, "circle", Color::rgb(0x101522, 0.72f));
    t.countText = &textOn(count, "", 48, Color::rgb(0xFFD54A), true);
    count.SetActive(false);
    auto& warning = timer.AddComponent<AudioSource>("timer_warning");
    t.audioSources = {Ref<AudioSource>(&warning)};
    timer.SetActive(false);
    c.Timer = &timer;
    SceneObject& left = child(main, "LeftRoom", avatarAt, {kAvatarSize + 8, 36});
    left.AddComponent<Image>(Picture{}, Color::rgb(0x101522, 0.8f)).cornerRadius = 18;
    textOn(left, "LEFT", 22, Color::rgb(0xFF8A80), true);
    left.SetActive(false);
    c.leftRoomObject = &left;
    SceneObject& crown = child(panel, "Crown", avatarAt + Vec2{-34, 40}, {52, 36});
    crown.rect().rotation = 20;
    picture(crown, "crown");
    crown.SetActive(false);
    c.Crown = &crown;
    SceneObject& place = child(panel, "Position", avatarAt + Vec2{36, -34}, {44, 44});
    place.AddComponent<Image>();
    place.SetActive(false);
    c.Position = &place;
    for (int k = 1; k <= 4; ++k) c.PositionSprites.push_back(namedPicture("place_" + std::to_string(k)));
    c.PlayerLeftRoomAudio = &panel.AddComponent<AudioSource>("player_left");
    // The tap area covers the avatar and the name but not the die beside them.
    SceneObject& tap = child(panel, "Tap", {sx * 50, 0}, {120, kPanelSize.y});
    tap.AddComponent<Button>();
    // Speech bubbles open towards the board, over the edge of it.
    // The bubble's tail points at the avatar: above the board it is painted upside down.
    SceneObject& bubble = child(panel, "Bubble", {-sx * 20, -sy * 115}, {240, 84});
    SceneObject& bubbleBack = child(bubble, "Back", {0, 0}, {240, 84});
    picture(bubbleBack, "bubble").raycastTarget = false;
    if (sy > 0) bubbleBack.rect().scale = {1, -1, 1};
    const float bodyY = sy > 0 ? -7.0f : 7.0f;
    auto& anim = bubble.AddComponent<Animator>();
    anim.addState("MessageBubbleAnimation", 2.5f);
    anim.onStateEnd = [&bubble](const std::string&) { bubble.SetActive(false); };
    SceneObject& bubbleText = textObject(bubble, "Text", "", {0, bodyY}, {220, 56}, 22, kInk, true);
    SceneObject& bubbleImage = child(bubble, "Emoji", {0, bodyY}, {56, 56});
    bubbleImage.AddComponent<Image>();
    bubble.SetActive(false);
    SceneObject& diceBack = child(panel, "DiceBackground", {-sx * 60, -sy * 25}, {80, 80});
    picture(diceBack, "dice_back");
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

  // The top bar: leave on the left, the prizes in the middle (first above second; with two seats the first
  // takes the second's place), TIP on the right once the local player has finished.
  SceneObject& prizes = child(root, "Prizes", {0, kTopBarY}, {190, 92});
  SceneObject *firstText = nullptr, *secondText = nullptr;
  SceneObject& first = prizePill(prizes, "FirstPrize", "prize_first", {0, 23}, {180, 44}, kGoldInk, 24, &firstText);
  SceneObject& second =
      prizePill(prizes, "SecondPrize", "prize_second", {0, -23}, {180, 44}, kSilverInk, 24, &secondText);

  SceneObject& tipButton = button(root, "TIPButton", "TIP", "button_blue", {282, kTopBarY}, {130, 60}, 24);
  tipButton.SetActive(false);
  SceneObject& tipPanel = child(root, "TIP", {0, 0}, {600, 260});
  picture(tipPanel, "panel_dark");
  textObject(tipPanel, "Text", "You finished! Wait for the others or leave.", {0, 0}, {540, 200}, 32, kWhiteText, true);
  tipPanel.SetActive(false);
  SceneObject& leave = button(root, "LeaveButton", "LEAVE", "button_red", {-282, kTopBarY}, {130, 60}, 24);

  // The line that says why a turn was lost, or what a padlock means: across the board's upper half.
  SceneObject& noteObject = child(root, "MatchNote", {0, 250}, {600, 84});
  auto& note = noteObject.AddComponent<MatchNote>();
  SceneObject& notePlate = child(noteObject, "Plate", {0, 0}, {600, 84});
  picture(notePlate, "panel_dark").cornerRadius = 24;
  note.text = textObject(notePlate, "Text", "", {0, 0}, {560, 72}, 28, kWhiteText, true).GetComponent<Text>();
  notePlate.SetActive(false);
  note.panel = &notePlate;

  // Chat window and its button.
  SceneObject& chatButton = button(root, "ChatButton", "CHAT", "button_purple", {0, -590}, {150, 62}, 24);
  SceneObject& chatWindow = child(root, "ChatWindow", {0, -250}, {680, 520});
  picture(chatWindow, "panel_dark").cornerRadius = 24;
  SceneObject& grid = child(chatWindow, "Phrases", {0, 60}, {650, 360});
  grid.AddComponent<ChatCellLayout>(3, 56.0f, true);
  SceneObject& emojiRow = child(chatWindow, "Emoji", {0, -195}, {650, 90});
  emojiRow.AddComponent<ChatCellLayout>(12, 52.0f, false);
  auto& chat = chatWindow.AddComponent<ChatWindowController>();
  chat.gridView = &grid;
  chat.horizontalEmojiView = &emojiRow;
  chat.ChatButton = chatButton.Find("Text");
  chat.chatWindow = &chatWindow;
  chat.myChatBubble = bubbles[0];
  chat.myChatBubbleText = bubbleTexts[0];
  chat.myChatBubbleImage = bubbleImages[0];
  chatWindow.SetActive(false);

  // Result window: a dimmed screen with a panel, a title ribbon, four rows and the leave button.
  SceneObject& finish = child(root, "GameFinishWindow", {0, 0}, kCanvasSize);
  auto& window = finish.AddComponent<GameFinishWindowController>();
  SceneObject& body = child(finish, "Window", {0, 0}, kCanvasSize);
  body.AddComponent<Image>(Picture{}, Color::rgb(0x0B0F1A, 0.72f));
  window.Window = &body;
  SceneObject& card = child(body, "Panel", {0, -20}, {650, 860});
  picture(card, "panel").cornerRadius = 32;
  SceneObject& title = child(body, "Title", {0, 400}, {540, 120});
  picture(title, "title");
  textObject(title, "Text", "RESULTS", {0, 10}, {380, 70}, 44, kWhiteText, true);
  textObject(body, "Subtitle", "Final placings", {0, 305}, {560, 40}, 24, kMutedInk);
  constexpr std::array<uint32_t, 4> kPlaceColours = {0xFFB300, 0x90A4AE, 0xC77B3A, 0x5C6BC0};
  for (int row = 0; row < 4; ++row) {
    const std::string n = std::to_string(row);
    SceneObject& r = child(body, "Row" + n, {0, 210.0f - 138.0f * row}, {590, 124});
    r.AddComponent<Image>(Picture{}, Color::rgb(0xE4E9F3)).cornerRadius = 22;
    SceneObject& back = child(r, "Highlight", {0, 0}, {590, 124});
    back.AddComponent<Image>(Picture{}, Color::rgb(0xFFE7A0)).cornerRadius = 22;
    back.SetActive(false);
    SceneObject& placeNo = child(r, "Place", {-250, 0}, {60, 60});
    placeNo.AddComponent<Image>(namedPicture("circle"), Color::rgb(kPlaceColours[row]));
    textOn(placeNo, std::to_string(row + 1), 32, kWhiteText, true);
    SceneObject& frame = child(r, "AvatarPlate", {-160, 0}, {104, 104});
    picture(frame, "circle", Color::rgb(0xFFFFFF));
    SceneObject& img = child(r, "Avatar", {-160, 0}, {96, 96});
    img.AddComponent<Image>(namedPicture("avatar_0"));
    SceneObject& name =
        textObject(r, "Name", "", {row < 2 ? 0.0f : 60.0f, 0}, {row < 2 ? 200.0f : 320.0f, 60}, 28, kInk, true,
                   TextAlign::Left);
    window.AvatarsMain.emplace_back(&r);
    window.AvatarsImage.emplace_back(&img);
    window.Names.emplace_back(&name);
    window.Backgrounds.emplace_back(&back);
    window.placeIndicators.emplace_back(&placeNo);
    if (row < 2) {
      SceneObject* prizeText = nullptr;
      SceneObject& prize = prizePill(r, "Prize", row == 0 ? "prize_first" : "prize_second", {195, 0}, {170, 54},
                                     row == 0 ? kGoldInk : kSilverInk, 26, &prizeText);
      window.PrizeMainObjects.emplace_back(&prize);
      window.prizeText.emplace_back(prizeText);
    }
  }
  // Each seat's count of every face of the match, under the rows.
  window.DiceCounts = &textObject(body, "DiceCounts", "", {0, -300}, {600, 66}, 14, kMutedInk);
  SceneObject& finishLeave = button(body, "LeaveButton", "LEAVE", "button_green", {0, -375}, {280, 84}, 32);
  // The controller's object stays active so that it starts (and hides the rows) with the scene; the window
  // itself is shown when the match ends.
  body.SetActive(false);
  // The question LEAVE asks while the local player still plays: above everything else of the match.
  SceneObject& confirm = child(root, "LeaveConfirm", {0, 0}, {0, 0});
  auto& leaveConfirm = confirm.AddComponent<LeaveConfirmDialog>();
  SceneObject& confirmWindow = child(confirm, "Window", {0, 0}, kCanvasSize);
  confirmWindow.AddComponent<Image>(Picture{}, Color::rgb(0x0B0F1A, 0.72f));
  SceneObject& confirmCard = child(confirmWindow, "Panel", {0, 0}, {600, 400});
  picture(confirmCard, "panel").cornerRadius = 32;
  textObject(confirmCard, "Title", "Leave the match?", {0, 120}, {540, 70}, 40, kInk, true);
  leaveConfirm.message =
      textObject(confirmCard, "Message", "", {0, 30}, {540, 100}, 30, kMutedInk).GetComponent<Text>();
  SceneObject& stay = button(confirmCard, "StayButton", "STAY", "button_green", {-140, -120}, {230, 84}, 30);
  SceneObject& leaveNow = button(confirmCard, "LeaveButton", "LEAVE", "button_red", {140, -120}, {230, 84}, 30);
  confirmWindow.SetActive(false);
  leaveConfirm.window = &confirmWindow;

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
  gui.firstPrizeText = firstText;
  gui.secondPrizeText = secondText;
  gui.TIPButtonObject = &tipButton;
  gui.TIPObject = &tipPanel;
  gui.GameFinishWindow = &finish;
  gui.chatWindow = &chatWindow;
  gui.ChatButtonText = chatButton.Find("Text");

  GameGUIController* g = &gui;
  chatButton.GetComponent<Button>()->onClick.AddListener([g] { g->ShowHideChatWindow(); });
  gui.note = &note;
  leaveConfirm.gui = &gui;
  LeaveConfirmDialog* ask = &leaveConfirm;
  leave.GetComponent<Button>()->onClick.AddListener([ask] { ask->LeavePressed(); });
  stay.GetComponent<Button>()->onClick.AddListener([ask] { ask->Stay(); });
  leaveNow.GetComponent<Button>()->onClick.AddListener([ask] { ask->Leave(); });
  finishLeave.GetComponent<Button>()->onClick.AddListener([g] { g->LeaveGame(true); });
  tipButton.GetComponent<Button>()->onClick.AddListener([g] { g->TIPButton(); });

  hud.gui = &gui;
  hud.chat = &chat;
  hud.finishWindow = &window;
  hud.chatButton = &chatButton;
  hud.leaveButton = &leave;
  hud.leaveConfirm = &leaveConfirm;
  hud.note = &note;
  hud.tipButton = &tipButton;
  hud.finishLeaveButton = &finishLeave;
  return hud;
}

}  // namespace td
