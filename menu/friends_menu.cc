/*
 * Fills two paged lists, friends and leaderboard, in two steps: the add calls discard the old rows
 * and build new ones, then the update calls find a row by its index and give it a name. A row's
 * active flag says whether it belongs among the shown rows, and its scale says whether it is on
 * the current page; layout reads the first and writes the second. Replies from the backend, the
 * social network and the buttons may come after the menu or a row is gone, so their callbacks hold
 * Ref handles and test them before touching either.
 */
#include "menu/friends_menu.h"

#include <algorithm>
#include <cctype>

#include "contract/chat_types.h"
#include "core/game_manager.h"
#include "core/my_player_data.h"
#include "core/static_game_variables_controller.h"
#include "core/static_strings.h"
#include "online/opponent_record.h"
#include "online/session_manager.h"
#include "platform/engine/app.h"
#include "platform/engine/log.h"
#include "platform/engine/platform_services.h"
#include "platform/services/backend_service.h"
#include "platform/services/social_sdk.h"

namespace td {

namespace {

const Color kOnlineColor = Color::rgb(0x2ecc40);
const Color kOfflineColor = Color::rgb(0xe53935);

// Null covers both a missing child and a child without a Text, so callers need one test and a
// template may leave a label out.
Text* textOf(SceneObject& row, const char* child) {
  SceneObject* o = row.Find(child);
  return o ? o->GetComponent<Text>() : nullptr;
}

std::string lower(std::string text) {
  // std::tolower is undefined for negative values, which bytes above 0x7F become where char is
  // signed, hence the cast. In the default C locale only ASCII letters change, so accented letters
  // match only in the same case.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Byte offset after the first `count` code points of UTF-8 `text` (its size when shorter).
std::size_t codePointOffset(const std::string& text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < count; ++n) {
    // Steps over a lead byte, then over its continuation bytes (10xxxxxx), so a cut never splits a
    // character. For "éa" and a count of 1, i goes to 1, then to 2, which is where "a" begins.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

// Counts the bytes that are not continuation bytes, one per code point: "é" is two bytes but
// counts once.
std::size_t codePoints(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string FriendsMenu::shortened(const std::string& name) {
  // The limit is in code points and substr works in bytes, so the cut goes through
  // codePointOffset. Thirteen two-byte letters take 26 bytes and still come back whole.
  if (codePoints(name) <= kShortNameLimit) return name;
  return name.substr(0, codePointOffset(name, kShortNameLimit - 1)) + "...";
}

void FriendsMenu::Start() {
  GameManager& gm = GameManager::Instance();
  gm.friendsMenu = this;
  // The session manager has to exist by now for presence changes to reach this menu through the
  // listener. Without one, statusListener_ stays 0, which OnDestroy takes as nothing to remove.
  if (SessionManager* session = gm.sessionManager.get()) {
    session->friendsMenu = this;
    Ref<FriendsMenu> self(this);
    statusListener_ = session->friendStatusUpdated.AddListener([self](int status, const std::string& id) {
      if (self) self->updateFriendStatus(status, id);
    });
  }
  takeAvatars();
}

void FriendsMenu::OnDestroy() {
  GameManager& gm = GameManager::Instance();
  // The session manager is looked up again because it can be gone before the menu is.
  if (SessionManager* session = gm.sessionManager.get(); session && statusListener_)
    session->friendStatusUpdated.RemoveListener(statusListener_);
}

void FriendsMenu::takeAvatars() {
  // Runs again before each list is built, so avatars that became available after Start are picked
  // up. When no controller is found the previous set stays.
  if (auto* statics = StaticGameVariablesController::Find()) playersAvatars = statics->avatars;
}

void FriendsMenu::clearRows(std::vector<Ref<SceneObject>>& rows) {
  // A row may already have been destroyed elsewhere; its Ref is then empty and is just dropped
  // with the rest.
  for (Ref<SceneObject>& row : rows)
    if (SceneObject* o = row.get()) SceneObject::Destroy(o);
  rows.clear();
}

int FriendsMenu::pageRows(const std::vector<Ref<SceneObject>>& rows) {
  SceneObject* container = rows.empty() || !rows.front() ? nullptr : rows.front()->parent();
  // Truncation keeps whole rows only: a list 500 high holds 500 / 104 = 4. The minimum of 1 in the
  // return matters because layout divides by this result.
  const int fit = container ? static_cast<int>(container->rect().size.y / rowHeight) : 1;
  return std::max(1, fit);
}

int FriendsMenu::shownCount(const std::vector<Ref<SceneObject>>& rows) {
  // Rows off the page count too, since they stay active and differ only in scale.
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const Ref<SceneObject>& r) {
    return r.get() && r->activeSelf();
  }));
}

void FriendsMenu::layout(std::vector<Ref<SceneObject>>& rows, int& first) {
  SceneObject* container = rows.empty() || !rows.front() ? nullptr : rows.front()->parent();
  // Centre of the first slot, measured up from the middle of the container: a height of 520 gives
  // 260 - 52 = 208, and the next row sits at 104.
  const float top = container ? container->rect().size.y / 2 - rowHeight / 2 : 0;
  const int page = pageRows(rows);
  const int shown = shownCount(rows);
  // Limits first to the start of the last page and writes it back to the caller's field. With 10
  // rows shown and 4 to a page the limit is 9 / 4 * 4 = 8. With none shown and a page of 1 the
  // product is -1, which the inner max lifts to 0.
  first = std::clamp(first, 0, std::max(0, (shown - 1) / page * page));
  int k = 0;
  for (Ref<SceneObject>& row : rows) {
    SceneObject* o = row.get();
    if (!o || !o->activeSelf()) continue;
    const bool onPage = k >= first && k < first + page;
    // k counts shown rows only, so a hidden row leaves no gap. Rows off the page are parked in the
    // first slot and made invisible by scale, because deactivating them would take them out of the
    // count.
    o->rect().anchoredPosition = {0, top - rowHeight * static_cast<float>(onPage ? k - first : 0)};
    o->rect().scale = onPage ? Vec3{1, 1, 1} : Vec3{0, 0, 1};
    ++k;
  }
}

void FriendsMenu::layout(bool leaderboard) {
  if (leaderboard) layout(LeaderboardsObjects, firstLeader_);
  else layout(friendsObjects, firstFriend_);
}

void FriendsMenu::scrollFriends(int pages) {
  // May run past either end; layout brings it back. From row 4, with 4 to a page and 10 shown,
  // five pages forward gives 24, which becomes 8.
  firstFriend_ += pages * pageRows(friendsObjects);
  layout(false);
}

void FriendsMenu::scrollLeaderboards(int pages) {
  firstLeader_ += pages * pageRows(LeaderboardsObjects);
  layout(true);
}

std::vector<SceneObject*> FriendsMenu::rowsOnPage(bool leaderboard) {
  std::vector<SceneObject*> out;
  // A positive scale is the mark layout leaves on rows of the current page, so the answer is as
  // fresh as the last layout. New rows start at scale 1.
  for (Ref<SceneObject>& row : leaderboard ? LeaderboardsObjects : friendsObjects)
    if (SceneObject* o = row.get(); o && o->activeSelf() && o->rect().scale.x > 0) out.push_back(o);
  return out;
}

// ------------------------------------------------------------------ friends

void FriendsMenu::addBackendFriends(const std::vector<std::string>& playerIds,
                                    const std::vector<std::string>& names, const std::vector<std::string>&) {
  takeAvatars();
  clearRows(friendsObjects);
  firstFriend_ = 0;
  if (SceneObject* m = friendsMenu.get()) m->SetActive(true);
  SceneObject* container = list.get();
  // The old rows are gone and the menu is open by now, so this exit leaves an empty list on
  // screen.
  if (!container || !friendRow) return app().log().error("FriendsMenu: no friends list or row template");
  if (Text* n = notice.get()) {
    // The text is set again each time because ChallengeFriend writes its own message into the same
    // label.
    n->text = kNoFriendsText;
    n->gameObject().SetActive(playerIds.empty());
  }
  const auto& statuses = GameManager::Instance().friendsStatuses;
  for (std::size_t i = 0; i < playerIds.size(); ++i) {
    // names may be shorter than playerIds; a missing name counts as empty and the row starts
    // hidden.
    const std::string name = i < names.size() ? names[i] : std::string();
    const std::string id = playerIds[i];
    SceneObject& row = friendRow(*container);
    row.setName("Friend" + std::to_string(i));
    if (Text* t = textOf(row, "FriendName")) t->text = shortened(name);
    auto* state = row.GetComponent<FriendRowState>();
    // A state added here has no marks attached, so showStatus finds the row but draws nothing on
    // it. The id is still kept for matching.
    if (!state) state = &row.AddComponent<FriendRowState>();
    state->playerId = id;
    Ref<SceneObject> rowRef(&row);
    Ref<FriendsMenu> self(this);
    if (SceneObject* b = row.Find("InviteFriendButton"))
      if (auto* button = b->GetComponent<Button>()) {
        // Clears whatever the template brought along, so a click runs this handler alone. The id
        // is captured by value because the loop's variables are gone by the time of the click.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self, id] { if (self) self->ChallengeFriend(id); });
      }
    if (SceneObject* b = row.Find("DeleteFriend"))
      if (auto* button = b->GetComponent<Button>()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self, id, rowRef] { if (self) self->RemoveFriend(id, "", rowRef.get()); });
      }
    SceneObject* avatar = row.Find("Avatar/FriendAvatar");
    getFriendImageUrl(id, avatar ? avatar->GetComponent<Image>() : nullptr, avatar);
    row.rect().scale = {1, 1, 1};
    friendsObjects.emplace_back(&row);
    // The presence already known for this friend (it was reported before the list opened).
    int status = static_cast<int>(ChatUserStatus::Offline);
    // Each usable entry is a pair of id and status text. Entries of another size are skipped, the
    // last match wins, and atoi turns text that is not a number into 0.
    for (const auto& pair : statuses)
      if (pair.size() == 2 && pair[0] == id) status = std::atoi(pair[1].c_str());
    // Any status but Online is drawn as offline here, whereas updateFriendStatus ignores statuses
    // it does not know. A stored "1" therefore gives an offline row.
    showStatus(row, status == static_cast<int>(ChatUserStatus::Online) ? status : 0);
    // The row keeps its place in friendsObjects while hidden, because updateName finds it by that
    // index.
    if (name.empty()) row.SetActive(false);
  }
  layout(false);
}

void FriendsMenu::updateName(int i, const std::string& text, const std::string&) {
  // A name can arrive after the list was cleared or rebuilt shorter, so an index out of range or
  // an empty Ref is ignored.
  if (i < 0 || static_cast<std::size_t>(i) >= friendsObjects.size()) return;
  SceneObject* row = friendsObjects[i].get();
  if (!row) return;
  row->SetActive(true);
  // The name is written as given; shortened applies only to names known when the row is built.
  if (Text* t = textOf(*row, "FriendName")) t->text = text;
  layout(false);
}

void FriendsMenu::showStatus(SceneObject& row, int status) {
  auto* state = row.GetComponent<FriendRowState>();
  if (!state) return;
  const bool online = status == static_cast<int>(ChatUserStatus::Online);
  if (Text* t = state->statusIndicatorText.get()) t->text = online ? "Online" : "Offline";
  if (Image* i = state->statusIndicator.get()) i->color = online ? kOnlineColor : kOfflineColor;
}

void FriendsMenu::updateFriendStatus(int status, const std::string& id) {
  if (status != static_cast<int>(ChatUserStatus::Offline) && status != static_cast<int>(ChatUserStatus::Online))
    return;
  // Goes on after a match, so duplicate ids are all updated. Hidden rows are included, and their
  // marks are right once they appear.
  for (Ref<SceneObject>& row : friendsObjects) {
    SceneObject* o = row.get();
    auto* state = o ? o->GetComponent<FriendRowState>() : nullptr;
    if (state && state->playerId == id) showStatus(*o, status);
  }
}

void FriendsMenu::showFriends() {
  if (SceneObject* m = friendsMenu.get()) {
    m->SetActive(true);
    m->SetAsLastSibling();
  }
}

void FriendsMenu::hideFriends() {
  // Emptied so that the next list does not open with an old search in the field.
  if (InputField* f = filterInputField.get()) f->setText("");
  clearRows(friendsObjects);
  if (Text* n = notice.get()) n->gameObject().SetActive(false);
  if (SceneObject* m = friendsMenu.get()) m->SetActive(false);
}

void FriendsMenu::FilterFriends() {
  const std::string filter = lower(filterInputField ? filterInputField->text() : std::string());
  for (Ref<SceneObject>& row : friendsObjects) {
    SceneObject* o = row.get();
    if (!o) continue;
    Text* name = textOf(*o, "FriendName");
    // The search runs on the text the label shows, so a name cut at creation matches by its
    // visible part only.
    const std::string text = name ? name->text : std::string();
    // Only named rows are switched on, which keeps rows still waiting for a name hidden. An empty
    // filter is found at position 0 of any text, so it brings back every named row.
    if (!text.empty()) o->SetActive(true);
    if (lower(text).find(filter) == std::string::npos) o->SetActive(false);
  }
  layout(false);
}

void FriendsMenu::RemoveFriend(const std::string& id, const std::string&, SceneObject* row) {
  app().log().info("click");
  Text* name = row ? textOf(*row, "FriendName") : nullptr;
  // The name comes from the row's label; the name argument is unused, and the row button passes an
  // empty one.
  if (Text* t = confirmDialogText.get()) t->text = "Remove " + (name ? name->text : std::string()) + " from your friends?";
  if (SceneObject* d = confirmDialog.get()) {
    d->SetActive(true);
    d->SetAsLastSibling();
  }
  if (Button* b = confirmDialogButton.get()) {
    // All rows share this one confirm button. Without the clearing, confirming one removal would
    // also carry out an earlier one that was asked for but not confirmed.
    b->onClick.RemoveAllListeners();
    Ref<FriendsMenu> self(this);
    Ref<SceneObject> rowRef(row);
    b->onClick.AddListener([self, id, rowRef] {
      if (!self) return;
      // The request depends on the id alone, so it is still sent if the row has gone in the
      // meantime; rowRef.get() is then null.
      self->removeFriendRequest(id, rowRef.get());
      if (SceneObject* d = self->confirmDialog.get()) d->SetActive(false);
    });
  }
}

void FriendsMenu::removeFriendRequest(const std::string& id, SceneObject* row) {
  app().log().info("REMOVE CLICK");
  BackendService* backend = app().get<BackendService>();
  if (!backend) return app().log().error("Error removing friend: no backend");
  App* appPtr = &app();
  Ref<SceneObject> rowRef(row);
  Ref<FriendsMenu> self(this);
  // The row is touched only on success, so a failed request leaves the friend in the list.
  backend->removeFriend(
      id,
      [appPtr, rowRef, self] {
        appPtr->log().info("Removed friend successfully");
        // Hidden rather than erased from friendsObjects, since erasing would shift the indexes
        // that updateName relies on. The layout after it closes the gap.
        if (SceneObject* r = rowRef.get()) r->SetActive(false);
        if (self) self->layout(false);
      },
      [appPtr](const ServiceError& e) {
        appPtr->log().error("Error removing friend: " + std::string(serviceErrorCodeName(e.code)));
      });
}

void FriendsMenu::ChallengeFriend(const std::string& id) {
  GameManager& gm = GameManager::Instance();
  app().log().info("Challenge friend: " + id);
  if (gm.privateRoomID.empty()) {
    app().log().info("Challenge friend: no private room to invite to");
    // The menu stays open on this path, so the player can read the message.
    if (Text* n = notice.get()) {
      n->text = kNoRoomText;
      n->gameObject().SetActive(true);
    }
    return;
  }
  if (FriendsMenu* shared = gm.friendsMenu.get()) shared->hideFriends();
  // The invitation text is the payout, a semicolon and the room id, in that order.
  if (SessionManager* session = gm.sessionManager.get())
    session->challengeFriend(id, std::to_string(gm.payoutCoins) + ";" + gm.privateRoomID);
}

void FriendsMenu::InviteFriend(const std::string& id) {
  SocialSdk* social = app().get<SocialSdk>();
  if (!social) return app().log().info("Social network not available");
  App* appPtr = &app();
  social->appRequest(StaticStrings::socialInviteMessage, std::vector<std::string>{id},
                     [appPtr](const AppRequestResult& r) {
                       // The reply may run after the caller's scope has ended, so the app's scope
                       // is opened before GameManager::Instance is used.
                       App::Scope scope(*appPtr);
                       appPtr->log().info(std::string("RESULT: Cancelled - ") + (r.cancelled ? "True" : "False"));
                       // The reward needs a request that was neither cancelled nor in error; the
                       // other outcomes are just logged.
                       if (!r.cancelled && r.error.empty())
                         if (SessionManager* s = GameManager::Instance().sessionManager.get())
                           s->addCoinsRequest(StaticStrings::rewardCoinsForFriendInvite);
                       appPtr->log().info("REQUEST RESULT: " + r.rawResult);
                     });
}

// ------------------------------------------------------------------ pictures

void FriendsMenu::getFriendImageUrl(const std::string& id, Ref<Image> image, Ref<SceneObject> imageObject) {
  BackendService* backend = app().get<BackendService>();
  if (!backend) return;
  App* appPtr = &app();
  Ref<FriendsMenu> self(this);
  backend->getUserData(
      id,
      [appPtr, self, image, imageObject](const UserData& record) {
        if (!self) return;
        // Shown before the picture is known, so the template's picture is visible until another
        // replaces it.
        setActive(imageObject, true);
        // A missing key and an empty value both give an empty string, so one test handles them.
        auto value = [&](const std::string& key) {
          auto it = record.find(key);
          return it == record.end() ? std::string() : it->second.value;
        };
        const std::string index = value(MyPlayerData::AvatarIndexKey);
        if (index != "fb") {
          // A decimal index of a built-in avatar; anything else keeps the template's picture.
          char* end = nullptr;
          const long n = index.empty() ? -1 : std::strtol(index.c_str(), &end, 10);
          // The whole text has to be a number within the avatar list. "7x" stops at the x and
          // fails, an overflowing number is clamped by strtol and fails the size test, and an
          // empty text leaves end null.
          if (end && *end == '\0' && n >= 0 && static_cast<std::size_t>(n) < self->playersAvatars.size()) {
            if (Image* i = image.get()) i->sprite = self->playersAvatars[n];
          } else if (!index.empty()) {
            appPtr->log().info("Row picture: unusable AvatarIndex " + index);
          }
          return;
        }
        const std::string url = value("PlayerAvatarUrl");
        if (url.empty()) return;
        if (!online::isDownloadableAddress(url)) return appPtr->log().info("Row picture: not an http(s) address");
        appPtr->platform().downloadPicture(url, [image](Picture picture) {
          // The row may be destroyed during the download, and the picture may come back empty; in
          // both cases nothing is changed.
          if (Image* i = image.get(); i && picture) i->sprite = std::move(picture);
        });
      },
      [appPtr](const ServiceError& e) { appPtr->log().error("Data updated error " + e.message); });
}

// ------------------------------------------------------------------ leaderboard

void FriendsMenu::addLeaderboardsToMenu(const std::vector<std::string>& playerIds,
                                        const std::vector<std::string>& names, const std::vector<std::string>&,
                                        int position) {
  takeAvatars();
  clearRows(LeaderboardsObjects);
  firstLeader_ = 0;
  if (SceneObject* m = leaderboardsMenu.get()) m->SetActive(true);
  SceneObject* container = listLeaderboards.get();
  if (!container || !leaderboardRow) return app().log().error("FriendsMenu: no leaderboard list or row template");
  // a is the place counted from 1, so lists are read at a - 1. The number of rows follows names,
  // and a missing id becomes empty.
  for (std::size_t a = 1; a <= names.size(); ++a) {
    SceneObject& row = leaderboardRow(*container);
    row.setName("Leader" + std::to_string(a - 1));
    if (Text* t = textOf(row, "FriendName")) t->text = shortened(names[a - 1]);
    // With position -1 each row shows its own place, "1." for the first. Any other value is
    // written on every row as it is.
    if (Text* t = textOf(row, "Position")) t->text = std::to_string(position == -1 ? static_cast<int>(a) : position) + ".";
    auto* state = row.GetComponent<FriendRowState>();
    if (!state) state = &row.AddComponent<FriendRowState>();
    const std::string id = a - 1 < playerIds.size() ? playerIds[a - 1] : std::string();
    state->playerId = id;
    SceneObject* avatar = row.Find("Avatar/FriendAvatar");
    getFriendImageUrl(id, avatar ? avatar->GetComponent<Image>() : nullptr, avatar);
    row.rect().scale = {1, 1, 1};
    LeaderboardsObjects.emplace_back(&row);
    // Leaderboard rows start hidden even when the name is known, and updateNameLeaderboards shows
    // them. No layout is needed here because nothing is shown yet.
    row.SetActive(false);
  }
}

void FriendsMenu::updateNameLeaderboards(int i, const std::string& text, const std::string&, const std::string& coins) {
  if (i < 0 || static_cast<std::size_t>(i) >= LeaderboardsObjects.size()) return;
  SceneObject* row = LeaderboardsObjects[i].get();
  if (!row) return;
  row->SetActive(true);
  if (Text* t = textOf(*row, "FriendName")) t->text = text;
  if (Text* t = textOf(*row, "CoinsCount")) t->text = coins;
  // Names may arrive out of order. If row 2 comes first it takes the top slot, and when row 0
  // follows, this call moves row 2 to the second.
  layout(true);
}

void FriendsMenu::updateMyLeaderboardObject(const std::string& position) {
  GameManager& gm = GameManager::Instance();
  // Until the player's own avatar is loaded, the scene's sprite stays.
  if (gm.avatarMy)
    if (Image* i = myLeaderboardAvatar.get()) i->sprite = gm.avatarMy;
  if (Text* t = myLeaderboardName.get()) t->text = gm.nameMy;
  if (Text* t = myLeaderboardCoins.get()) t->text = std::to_string(gm.myPlayerData.GetCoins());
  if (Text* t = myLeaderboardPosition.get()) t->text = position + ".";
}

void FriendsMenu::showLeaderboards() {
  // Raises the window without building rows; after hideLeaderboards has destroyed them,
  // addLeaderboardsToMenu must run again.
  if (SceneObject* m = leaderboardsMenu.get()) {
    m->SetActive(true);
    m->SetAsLastSibling();
  }
}

void FriendsMenu::hideLeaderboards() {
  clearRows(LeaderboardsObjects);
  if (SceneObject* m = leaderboardsMenu.get()) m->SetActive(false);
}

}  // namespace td
