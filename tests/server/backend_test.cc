// The backend: every login kind, sessions, records, statistics and leaderboards, friends, room tokens,
// password recovery, and everything surviving a restart on the same data folder.
#include "server/backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "server/sqlite_store.h"
#include "server/backend_fixtures.h"

namespace td {
namespace {

using testing::kAppId;
using testing::kTitle;

// Runs each test against a real Backend on a SqliteStore in its own temporary folder, with time
// moved by hand and social tokens answered from a map. A test signs players in, keeps the
// LoginResult they get, and passes its session ticket to later calls. Some tests look into the
// store directly to check what was written. restart() replaces the store and the backend but
// leaves folder, clock and settings alone, so whatever a test still finds afterwards came from
// disk.
class BackendTest : public ::testing::Test {
 protected:
  // The constructor body runs once the members below exist, so open() can already use the folder,
  // the settings, the clock and the verifier.
  BackendTest() { open(); }

  // The store comes first because the backend is built on a reference to it. Called while a
  // backend is still open, this would replace the store under that backend, which is why restart()
  // clears both beforehand.
  void open() {
    SqliteStoreSettings s;
    s.path = SqliteStore::defaultPath(dir.path());
    store = std::make_unique<SqliteStore>(s);
    backend = std::make_unique<Backend>(*store, settings, clock, &social);
  }
  // The backend goes before the store it refers to. The clock keeps its time, so a restart by
  // itself brings no session or token closer to its end.
  void restart() {
    backend.reset();
    store.reset();
    open();
  }

  // Signs in with the create flag set, so the first call for an id makes the account and a later
  // one finds it again. ASSERT macros cannot be used in a function that returns a value; a failure
  // is therefore recorded with EXPECT and an empty LoginResult comes back, whose empty ticket
  // makes the following calls fail too.
  LoginResult guest(const std::string& customId) {
    auto r = backend->loginWithCustomId(kTitle, customId, true);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
    return r.ok() ? r.value() : LoginResult{};
  }
  // Writes the statistic the leaderboard ranks by, not the "Coins" entry of the player's record;
  // the two are separate data. A failed ASSERT leaves this helper alone, and the calling test goes
  // on.
  void setCoins(const LoginResult& who, int32_t coins) {
    ASSERT_TRUE(backend->updateStatistics(who.sessionTicket, {{"coinsLeaderboard", coins}}).ok());
  }

  // Members are destroyed in reverse order: the backend, then the store, then what they were built
  // from, and the folder last, after the database in it is closed. Keep this order when adding
  // members.
  testing::TempDir dir;
  ManualServiceClock clock;
  testing::FakeSocialVerifier social;
  BackendSettings settings = testing::testBackendSettings();
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<Backend> backend;
};

// ------------------------------------------------------------------------------------------- logins

TEST_F(BackendTest, EachLoginKindCreatesOnceThenFindsTheSameAccount) {
  // The verifier knows just the tokens put in this map; for another one it returns nullopt, which
  // the backend reports as a failed login.
  social.socialIdByToken["social-token-1"] = "fb-1001";
  // An e-mail login has no create flag, so its account has to exist before the table runs.
  ASSERT_TRUE(backend->registerUser(kTitle, "ann@example.com", "secret1").ok());
  struct Kind {
    const char* name;
    std::function<Result<LoginResult>()> login;
    bool firstIsNew;  // e-mail accounts are created by registerUser, so the first login finds one
  };
  // The logins are held as callables because the loop runs each of them twice: once to create or
  // find the account, once to find it again.
  const Kind kinds[] = {
      {"custom id", [&] { return backend->loginWithCustomId(kTitle, "install-42", true); }, true},
      {"e-mail", [&] { return backend->loginWithEmail(kTitle, "ann@example.com", "secret1"); }, false},
      {"social", [&] { return backend->loginWithSocialToken(kTitle, "social-token-1", true); }, true},
  };
  for (const Kind& kind : kinds) {
    auto first = kind.login();
    ASSERT_TRUE(first.ok()) << kind.name << ": " << first.error().message;
    EXPECT_EQ(first->newlyCreated, kind.firstIsNew) << kind.name;
    // Player ids are 16 characters long. The display name rule tested further down depends on that
    // shape.
    EXPECT_EQ(first->playerId.size(), 16u) << kind.name;
    EXPECT_FALSE(first->sessionTicket.empty()) << kind.name;
    auto second = kind.login();
    ASSERT_TRUE(second.ok()) << kind.name;
    EXPECT_FALSE(second->newlyCreated) << kind.name;
    EXPECT_EQ(second->playerId, first->playerId) << kind.name;
    // A repeated login opens a session of its own and does not hand out the earlier ticket again.
    EXPECT_NE(second->sessionTicket, first->sessionTicket) << kind.name;
  }
}

TEST_F(BackendTest, TheStoreHoldsOnlyADigestOfAGuestsCustomId) {
  // The id ends in a recognisable "beef", so a clear copy of it in the stored row would show up in
  // the search below.
  auto a = guest("6f1c2a4e-0000-4000-8000-00000000beef");
  auto row = store->findAccount(AccountKey::PlayerId, a.playerId);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->customId.find("beef"), std::string::npos);
  // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
  // check.
  EXPECT_EQ(row->customId.rfind("digest:", 0), 0u);
  // Whoever reads the store cannot sign in with what it holds.
  auto withStored = backend->loginWithCustomId(kTitle, row->customId, false);
  // The create flag is false in this login on purpose. With true, an unknown id would simply get a
  // new account and the login would succeed, hiding the difference this test looks for.
  EXPECT_EQ(withStored.error().code, ServiceErrorCode::NotFound);
  // The original id still leads to the same account, so the stored form is enough to recognise a
  // guest.
  EXPECT_EQ(guest("6f1c2a4e-0000-4000-8000-00000000beef").playerId, a.playerId);
}

TEST_F(BackendTest, AStoreFromBeforeKeepsItsGuestsAndLosesTheirClearIds) {
  AccountRow old;
  old.playerId = "0123456789ABCDEF";
  old.displayName = old.playerId;
  old.customId = "install-from-last-year";  // as an older program stored it
  // Written straight into the store, because the backend's own login would have stored the digest
  // form instead of the clear id.
  ASSERT_TRUE(store->createAccount(old));
  auto again = backend->loginWithCustomId(kTitle, "install-from-last-year", true);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->playerId, old.playerId);
  EXPECT_FALSE(again->newlyCreated);
  // The first login has replaced the clear id in the row: a lookup by it finds nothing any more,
  // while the account itself stays.
  EXPECT_FALSE(store->findAccount(AccountKey::CustomId, "install-from-last-year"));
  // This second login has to match through the replaced form, the clear one being gone. The count
  // below proves that neither login made a second account.
  EXPECT_EQ(guest("install-from-last-year").playerId, old.playerId);
  EXPECT_EQ(store->accountCount(), 1);
}

TEST_F(BackendTest, EmailAddressesDifferingOnlyInCaseAreOneAccount) {
  auto fay = backend->registerUser(kTitle, "Fay@Example.com", "fay-password");
  ASSERT_TRUE(fay.ok());
  // The address counts as taken although its letter case differs from the registered one.
  EXPECT_EQ(backend->registerUser(kTitle, "fay@example.com", "other-password").error().code,
            ServiceErrorCode::AlreadyExists);
  // A third spelling signs in to the same account, so the lookup ignores case as well, not just
  // the check at registration.
  auto login = backend->loginWithEmail(kTitle, "FAY@EXAMPLE.COM", "fay-password");
  ASSERT_TRUE(login.ok());
  EXPECT_EQ(login->playerId, fay->playerId);
  ASSERT_TRUE(backend->sendRecoveryEmail(kTitle, "fay@example.com").ok());
  EXPECT_EQ(backend->outbox().back().recipient, "Fay@Example.com");  // the address as typed
  EXPECT_NE(backend->outbox().back().body.find("Your reset code: "), std::string::npos);
}

TEST_F(BackendTest, RegistrationReturnsANewPlayerAndRefusesATakenAddress) {
  auto reg = backend->registerUser(kTitle, "bob@example.com", "hunter22");
  ASSERT_TRUE(reg.ok());
  EXPECT_TRUE(reg->newlyCreated);
  auto again = backend->registerUser(kTitle, "bob@example.com", "other-pass");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().code, ServiceErrorCode::AlreadyExists);
  // Five characters are too few for a password. The address is a new one, so that the refusal can
  // come only from the password.
  auto shortPassword = backend->registerUser(kTitle, "carl@example.com", "12345");
  ASSERT_FALSE(shortPassword.ok());
  EXPECT_EQ(shortPassword.error().code, ServiceErrorCode::InvalidRequest);
}

TEST_F(BackendTest, WrongPasswordAndUnknownAddressFailAlikeWithoutEchoingThePassword) {
  ASSERT_TRUE(backend->registerUser(kTitle, "dora@example.com", "right-pass").ok());
  auto wrong = backend->loginWithEmail(kTitle, "dora@example.com", "wrong-pass");
  auto unknown = backend->loginWithEmail(kTitle, "nobody@example.com", "wrong-pass");
  ASSERT_FALSE(wrong.ok());
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(wrong.error().code, ServiceErrorCode::InvalidCredentials);
  // Equal messages keep a caller from learning which addresses have an account.
  EXPECT_EQ(wrong.error().message, unknown.error().message);
  EXPECT_EQ(wrong.error().message.find("wrong-pass"), std::string::npos);
  // An error carries its text in two places, message and details; the password must turn up in
  // neither.
  EXPECT_EQ(wrong.error().details.find("wrong-pass"), std::string::npos);
  // The password is only stored hashed.
  auto row = store->findAccount(AccountKey::Email, "dora@example.com");
  ASSERT_TRUE(row);
  // The stored text starts with the name of the hash algorithm, as the usual encoded form of an
  // Argon2 hash does.
  EXPECT_EQ(row->passwordHash.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(row->passwordHash.find("right-pass"), std::string::npos);
}

TEST_F(BackendTest, RepeatedFailedLoginsAreSlowedDown) {
  ASSERT_TRUE(backend->registerUser(kTitle, "eve@example.com", "right-pass").ok());
  // These failures are free: each is answered as a plain wrong password and causes no delay.
  for (int i = 0; i < settings.loginThrottle.freeFailures; ++i)
    EXPECT_EQ(backend->loginWithEmail(kTitle, "eve@example.com", "guess").error().code,
              ServiceErrorCode::InvalidCredentials);
  // One failure beyond the free ones is still answered as a wrong password, but it starts the
  // first delay, so the block shows only from the next attempt on.
  EXPECT_EQ(backend->loginWithEmail(kTitle, "eve@example.com", "guess").error().code,
            ServiceErrorCode::InvalidCredentials);
  // Blocked now: even the right password is refused until the delay has passed.
  EXPECT_EQ(backend->loginWithEmail(kTitle, "eve@example.com", "right-pass").error().code,
            ServiceErrorCode::TooManyAttempts);
  // Another letter case of the address does not get round the delay, since failures are counted
  // for the address without regard to case.
  EXPECT_EQ(backend->loginWithEmail(kTitle, "EVE@example.com", "right-pass").error().code,
            ServiceErrorCode::TooManyAttempts);
  // Advancing by exactly the base delay is enough. The two attempts refused meanwhile have not
  // lengthened it.
  clock.advanceMillis(settings.loginThrottle.baseDelayMs);
  // The next failure doubles the delay.
  EXPECT_EQ(backend->loginWithEmail(kTitle, "eve@example.com", "guess").error().code,
            ServiceErrorCode::InvalidCredentials);
  // The delay is now twice the base. After one base delay the right password is still refused;
  // after the second one, below, it is accepted.
  clock.advanceMillis(settings.loginThrottle.baseDelayMs);
  EXPECT_EQ(backend->loginWithEmail(kTitle, "eve@example.com", "right-pass").error().code,
            ServiceErrorCode::TooManyAttempts);
  clock.advanceMillis(settings.loginThrottle.baseDelayMs);
  EXPECT_TRUE(backend->loginWithEmail(kTitle, "eve@example.com", "right-pass").ok());
  // A success starts afresh.
  EXPECT_EQ(backend->loginWithEmail(kTitle, "eve@example.com", "guess").error().code,
            ServiceErrorCode::InvalidCredentials);
  // Had the success not cleared the count, the single failure just before would have started
  // another delay and this login would be refused.
  EXPECT_TRUE(backend->loginWithEmail(kTitle, "eve@example.com", "right-pass").ok());
}

TEST_F(BackendTest, LoginsRefuseBadRequests) {
  // One row for each bad request: a label for failure messages, the call, and the error code it
  // must give.
  struct Case {
    const char* what;
    std::function<Result<LoginResult>()> call;
    ServiceErrorCode code;
  };
  // Apart from the unknown id, the custom id rows ask for creation, so a missing check would show
  // as a successful login. The bytes in the last row, 0xff and 0xfe, never occur in valid UTF-8.
  const Case cases[] = {
      {"other title", [&] { return backend->loginWithCustomId("FFFFF", "x", true); }, ServiceErrorCode::InvalidRequest},
      {"empty custom id", [&] { return backend->loginWithCustomId(kTitle, "", true); },
       ServiceErrorCode::InvalidRequest},
      {"huge custom id", [&] { return backend->loginWithCustomId(kTitle, std::string(500, 'x'), true); },
       ServiceErrorCode::InvalidRequest},
      {"unknown id without create", [&] { return backend->loginWithCustomId(kTitle, "never-seen", false); },
       ServiceErrorCode::NotFound},
      {"address without @", [&] { return backend->loginWithEmail(kTitle, "plainaddress", "secret1"); },
       ServiceErrorCode::InvalidRequest},
      {"refused social token", [&] { return backend->loginWithSocialToken(kTitle, "forged", true); },
       ServiceErrorCode::InvalidCredentials},
      {"invalid UTF-8", [&] { return backend->loginWithCustomId(kTitle, "\xff\xfe", true); },
       ServiceErrorCode::InvalidRequest},
  };
  for (const Case& c : cases) {
    auto r = c.call();
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().code, c.code) << c.what;
  }
  // A backend without a social verifier says that the feature is not configured, which callers can
  // tell from the InvalidCredentials given for a refused token.
  Backend noSocial(*store, settings, clock, nullptr);
  EXPECT_EQ(noSocial.loginWithSocialToken(kTitle, "any", true).error().code, ServiceErrorCode::NotConfigured);
}

TEST_F(BackendTest, SessionsExpire) {
  auto a = guest("a");
  EXPECT_TRUE(backend->updateDisplayName(a.sessionTicket, a.playerId).ok());
  // A session is over once its full lifetime has passed: at exactly that moment the ticket is
  // already refused.
  clock.advanceMillis(settings.sessionLifetimeMs);
  auto r = backend->updateDisplayName(a.sessionTicket, a.playerId);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ServiceErrorCode::NotAuthenticated);
  // A ticket that never existed gets the same code as one that has run out.
  EXPECT_EQ(backend->getUserData("made-up-ticket", a.playerId).error().code, ServiceErrorCode::NotAuthenticated);
}

// ------------------------------------------------------------------------------------------ records

TEST_F(BackendTest, RecordsAreReadableByOthersButWrittenOnlyByTheirOwner) {
  auto a = guest("a");
  auto b = guest("b");
  ASSERT_TRUE(
      backend->updateUserData(a.sessionTicket, {{"PlayerName", "Ann"}, {"Coins", "5000"}}, UserDataPermission::Public)
          .ok());
  // The permission applies to a whole update, so the private entry needs a call of its own.
  ASSERT_TRUE(backend->updateUserData(a.sessionTicket, {{"Secret", "mine"}}, UserDataPermission::Private).ok());

  auto seenByB = backend->getUserData(b.sessionTicket, a.playerId);
  ASSERT_TRUE(seenByB.ok());
  EXPECT_EQ(seenByB->at("PlayerName").value, "Ann");
  EXPECT_EQ(seenByB->at("Coins").value, "5000");
  // An entry the reader may not see is left out without an error, just as one that was never
  // written.
  EXPECT_FALSE(seenByB->contains("Secret"));
  EXPECT_FALSE(seenByB->contains("Emoji"));  // never written: absent
  EXPECT_EQ(backend->getUserData(a.sessionTicket, a.playerId)->at("Secret").value, "mine");

  // B's session can only ever write B's record: A's stays as it was.
  ASSERT_TRUE(backend->updateUserData(b.sessionTicket, {{"Coins", "1"}}, UserDataPermission::Public).ok());
  // An update names no target player; the ticket alone decides whose record is written. B's
  // "Coins" of 1 lands in B's record and A's 5000 stays.
  EXPECT_EQ(backend->getUserData(b.sessionTicket, a.playerId)->at("Coins").value, "5000");
  EXPECT_EQ(backend->getUserData(a.sessionTicket, b.playerId)->at("Coins").value, "1");
  // Without a valid session nothing is written.
  EXPECT_EQ(backend->updateUserData("", {{"Coins", "9"}}, UserDataPermission::Public).error().code,
            ServiceErrorCode::NotAuthenticated);
  // An unknown player is an error, unlike a known one with nothing written, whose record is simply
  // empty.
  EXPECT_EQ(backend->getUserData(b.sessionTicket, "NO-SUCH-PLAYER").error().code, ServiceErrorCode::NotFound);
}

TEST_F(BackendTest, RecordWritesAreBounded) {
  auto a = guest("a");
  const auto& limits = settings.limits;
  std::map<std::string, std::string> manyKeys;
  // The loop runs up to and including the limit, which makes one key more than an update may
  // carry.
  for (std::size_t i = 0; i <= limits.maxKeysPerUpdate; ++i) manyKeys["k" + std::to_string(i)] = "v";
  struct Case {
    const char* what;
    std::map<std::string, std::string> data;
    ServiceErrorCode code;
  };
  // The lengths are built from the configured limits, one byte above each, so the rows stay right
  // when the limits change.
  const Case cases[] = {
      {"value too long", {{"Coins", std::string(limits.maxValueBytes + 1, '1')}}, ServiceErrorCode::InvalidRequest},
      {"key too long", {{std::string(limits.maxKeyBytes + 1, 'k'), "1"}}, ServiceErrorCode::InvalidRequest},
      {"empty key", {{"", "1"}}, ServiceErrorCode::InvalidRequest},
      {"too many keys at once", manyKeys, ServiceErrorCode::InvalidRequest},
  };
  for (const Case& c : cases) {
    auto r = backend->updateUserData(a.sessionTicket, c.data, UserDataPermission::Public);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().code, c.code) << c.what;
  }
  // None of the refused updates left anything behind.
  EXPECT_TRUE(backend->getUserData(a.sessionTicket, a.playerId)->empty());
  // The per-player key limit refuses the write that would pass it, whole.
  std::size_t written = 0;
  // Fills the record to exactly its limit, in batches no larger than one update allows. With
  // limits of 10 for an update and 25 for a player, say, the batches would hold 10, 10 and 5 keys.
  while (written < limits.maxKeysPerPlayer) {
    std::map<std::string, std::string> batch;
    for (std::size_t i = 0; i < limits.maxKeysPerUpdate && written < limits.maxKeysPerPlayer; ++i, ++written)
      batch["key" + std::to_string(written)] = "v";
    ASSERT_TRUE(backend->updateUserData(a.sessionTicket, batch, UserDataPermission::Public).ok());
  }
  // Mixes a key that exists with one that would pass the limit. If the backend wrote entry by
  // entry, "key0" could change before the refusal; the next check shows that it did not.
  EXPECT_EQ(backend->updateUserData(a.sessionTicket, {{"key0", "again"}, {"one-more", "v"}}, UserDataPermission::Public)
                .error()
                .code,
            ServiceErrorCode::LimitExceeded);
  EXPECT_EQ(backend->getUserData(a.sessionTicket, a.playerId)->at("key0").value, "v");
}

// ------------------------------------------------------------------------------------- leaderboard

TEST_F(BackendTest, LeaderboardIsInRankOrderWithPositionsFromZero) {
  std::vector<LoginResult> players;
  // The order of creation matters here, because equal values are ranked by the age of the account.
  for (int i = 0; i < 30; ++i) players.push_back(guest("p" + std::to_string(i)));
  // Values 0, 10, ..., 290 in creation order, and one tie: player 29 equals player 28.
  for (int i = 0; i < 30; ++i) setCoins(players[i], i == 29 ? 280 : i * 10);
  auto top = backend->getLeaderboard(players[0].sessionTicket, "coinsLeaderboard", 5);
  ASSERT_TRUE(top.ok());
  ASSERT_EQ(top->size(), 5u);
  // Players 28 and 29 share 280, then come 27 with 270, 26 with 260 and 25 with 250.
  const int expectedPlayers[] = {28, 29, 27, 26, 25};  // the tie goes to the older account
  for (int n = 0; n < 5; ++n) {
    // Tied players still get positions of their own: 28 stands at 0 and 29 at 1.
    EXPECT_EQ((*top)[n].position, n);
    EXPECT_EQ((*top)[n].playerId, players[expectedPlayers[n]].playerId);
    EXPECT_EQ((*top)[n].displayName, players[expectedPlayers[n]].playerId);  // display name = player id
  }
  EXPECT_EQ((*top)[0].value, 280);
  EXPECT_EQ((*top)[2].value, 270);

  // The 12th best (position 11) is player 18 (value 180): 28 and 29 come first, then 27 down to 18.
  auto mine = backend->getLeaderboardAroundPlayer(players[18].sessionTicket, "coinsLeaderboard", 1);
  ASSERT_TRUE(mine.ok());
  ASSERT_EQ(mine->size(), 1u);
  EXPECT_EQ((*mine)[0].playerId, players[18].playerId);
  EXPECT_EQ((*mine)[0].position, 11);
  EXPECT_EQ((*mine)[0].value, 180);
  auto window = backend->getLeaderboardAroundPlayer(players[18].sessionTicket, "coinsLeaderboard", 5);
  ASSERT_EQ(window->size(), 5u);
  // A window of five puts the caller in the middle, with two rows on either side: positions 9 to
  // 13 are players 20, 19, 18, 17 and 16.
  EXPECT_EQ(window->front().position, 9);
  EXPECT_EQ(window->back().position, 13);
  EXPECT_EQ((*window)[2].playerId, players[18].playerId);

  // A new value moves the player: 1000 coins is the top now.
  setCoins(players[0], 1000);
  // Player 0 was last, at position 29 with value 0. Its move to the top pushes the players it
  // passed down by one, so player 18 goes from 11 to 12.
  EXPECT_EQ(backend->getLeaderboardAroundPlayer(players[0].sessionTicket, "coinsLeaderboard", 1)->front().position, 0);
  EXPECT_EQ(backend->getLeaderboardAroundPlayer(players[18].sessionTicket, "coinsLeaderboard", 1)->front().position,
            12);
}

TEST_F(BackendTest, AroundPlayerWithoutAValueStandsWhereZeroRanks) {
  auto a = guest("a");
  auto b = guest("b");
  // This account never gets a statistic in this test; its row in the results is made up for the
  // caller, with value 0.
  auto fresh = guest("fresh");
  setCoins(a, 50);
  setCoins(b, 70);
  auto mine = backend->getLeaderboardAroundPlayer(fresh.sessionTicket, "coinsLeaderboard", 1);
  ASSERT_TRUE(mine.ok());
  ASSERT_EQ(mine->size(), 1u);
  EXPECT_EQ((*mine)[0].playerId, fresh.playerId);
  // Behind b with 70 at position 0 and a with 50 at position 1.
  EXPECT_EQ((*mine)[0].position, 2);
  EXPECT_EQ((*mine)[0].value, 0);
  auto window = backend->getLeaderboardAroundPlayer(fresh.sessionTicket, "coinsLeaderboard", 3);
  ASSERT_EQ(window->size(), 3u);
  EXPECT_EQ((*window)[0].playerId, b.playerId);
  EXPECT_EQ((*window)[2].playerId, fresh.playerId);
  // A statistic nobody has written gives an empty list, not an error.
  EXPECT_TRUE(backend->getLeaderboard(a.sessionTicket, "neverWritten", 10)->empty());

  // Below zero there are players too: the caller without a value stands above them, as a 0 would.
  auto c = guest("c");
  auto d = guest("d");
  // The ranking is now b 70, a 50, fresh without a value, d 0, c -5.
  setCoins(c, -5);
  setCoins(d, 0);  // d's account is newer than fresh's: behind it at equal value
  struct Case {
    int count;
    std::vector<std::pair<std::string, int>> expected;  // player id and position
  };
  // Counts 1, 3 and 5 centre on the caller at position 2. A count of 10 asks for more rows than
  // there are and gets the same five.
  const Case cases[] = {
      {1, {{fresh.playerId, 2}}},
      {3, {{a.playerId, 1}, {fresh.playerId, 2}, {d.playerId, 3}}},
      {5, {{b.playerId, 0}, {a.playerId, 1}, {fresh.playerId, 2}, {d.playerId, 3}, {c.playerId, 4}}},
      {10, {{b.playerId, 0}, {a.playerId, 1}, {fresh.playerId, 2}, {d.playerId, 3}, {c.playerId, 4}}},
  };
  for (const Case& k : cases) {
    auto got = backend->getLeaderboardAroundPlayer(fresh.sessionTicket, "coinsLeaderboard", k.count);
    ASSERT_TRUE(got.ok());
    std::vector<std::pair<std::string, int>> seen;
    // Reduces the rows to id and position, so that one comparison covers length, order and
    // numbering.
    for (const auto& e : *got) seen.emplace_back(e.playerId, e.position);
    EXPECT_EQ(seen, k.expected) << "count " << k.count;
  }
}

TEST_F(BackendTest, StatisticAndLeaderboardRequestsAreBounded) {
  auto a = guest("a");
  // Zero rows and 101 rows both lie outside what a single request may ask for.
  EXPECT_EQ(backend->getLeaderboard(a.sessionTicket, "coinsLeaderboard", 0).error().code,
            ServiceErrorCode::InvalidRequest);
  EXPECT_EQ(backend->getLeaderboard(a.sessionTicket, "coinsLeaderboard", 101).error().code,
            ServiceErrorCode::InvalidRequest);
  EXPECT_EQ(backend->updateStatistics(a.sessionTicket, {{"bad name!", 1}}).error().code,
            ServiceErrorCode::InvalidRequest);
  // Uses up the allowed number of different statistic names, one name for each call, so that the
  // next new name is refused.
  for (std::size_t i = 0; i < settings.limits.maxStatistics; ++i)
    ASSERT_TRUE(backend->updateStatistics(a.sessionTicket, {{"stat" + std::to_string(i), 1}}).ok());
  EXPECT_EQ(backend->updateStatistics(a.sessionTicket, {{"oneTooMany", 1}}).error().code,
            ServiceErrorCode::LimitExceeded);
  EXPECT_TRUE(backend->updateStatistics(a.sessionTicket, {{"stat0", 2}}).ok());  // known names still work
}

// ------------------------------------------------------------------------------------------ friends

TEST_F(BackendTest, FriendsAreAddedListedWithDisplayNamesAndRemoved) {
  auto me = guest("me");
  auto x = guest("x");
  auto y = guest("y");
  ASSERT_TRUE(backend->updateDisplayName(y.sessionTicket, "Yolanda").ok());
  // y is added before x although x's account is older, so the order checked below can come only
  // from the adding, not from the age of the accounts.
  ASSERT_TRUE(backend->addFriend(me.sessionTicket, y.playerId).ok());
  ASSERT_TRUE(backend->addFriend(me.sessionTicket, x.playerId).ok());
  auto list = backend->getFriendsList(me.sessionTicket, true);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].playerId, y.playerId);  // order of adding
  EXPECT_EQ((*list)[0].displayName, "Yolanda");
  EXPECT_EQ((*list)[1].displayName, x.playerId);
  // Adding x to one's own list puts nothing in x's list.
  EXPECT_TRUE(backend->getFriendsList(x.sessionTicket, true)->empty());  // one-way

  // Three ways to fail, each with its own code: a friend already on the list, oneself, and a
  // player who does not exist.
  EXPECT_EQ(backend->addFriend(me.sessionTicket, x.playerId).error().code, ServiceErrorCode::AlreadyExists);
  EXPECT_EQ(backend->addFriend(me.sessionTicket, me.playerId).error().code, ServiceErrorCode::InvalidRequest);
  EXPECT_EQ(backend->addFriend(me.sessionTicket, "NOBODY").error().code, ServiceErrorCode::NotFound);
  ASSERT_TRUE(backend->removeFriend(me.sessionTicket, y.playerId).ok());
  // Removing someone who is no longer on the list is reported, not passed over.
  EXPECT_EQ(backend->removeFriend(me.sessionTicket, y.playerId).error().code, ServiceErrorCode::NotFound);
  ASSERT_EQ(backend->getFriendsList(me.sessionTicket, true)->size(), 1u);
}

// ------------------------------------------------------------------------------------- room tokens

TEST_F(BackendTest, RoomTokenIsBoundToItsPlayer) {
  auto a = guest("a");
  auto b = guest("b");
  auto token = backend->getRoomServiceToken(a.sessionTicket, kAppId);
  ASSERT_TRUE(token.ok());
  EXPECT_TRUE(backend->verifyAccessToken(a.playerId, *token, kAppId));
  // The token is real but shown for another player: the player id has to match too.
  EXPECT_FALSE(backend->verifyAccessToken(b.playerId, *token, kAppId));
  EXPECT_FALSE(backend->verifyAccessToken(a.playerId, "not-a-token", kAppId));
  EXPECT_FALSE(backend->verifyAccessToken(a.playerId, a.sessionTicket, kAppId));  // a session ticket is no room token
  EXPECT_EQ(backend->getRoomServiceToken(a.sessionTicket, "some-other-app").error().code,
            ServiceErrorCode::InvalidRequest);
  // The token opens the services of its own application only (a hub that names none takes any).
  EXPECT_FALSE(backend->verifyAccessToken(a.playerId, *token, "some-other-app"));
  EXPECT_TRUE(backend->verifyAccessToken(a.playerId, *token, ""));
  // As with sessions, the token is refused as soon as its full lifetime has passed.
  clock.advanceMillis(settings.roomTokenLifetimeMs);
  EXPECT_FALSE(backend->verifyAccessToken(a.playerId, *token, kAppId));
}

// ------------------------------------------------------------------------------------------ recovery

// The code of the last recovery mail in the outbox.
std::string lastResetCode(Backend& backend) {
  // The outbox is tested for being empty before back() is called, which is undefined on an empty
  // container.
  const auto mails = backend.outbox();
  const std::string marker = "Your reset code: ";
  const auto at = mails.empty() ? std::string::npos : mails.back().body.find(marker);
  // Takes at most 64 characters after the marker and gives an empty string when there is no mail
  // or no marker. A code that is too short comes back short, so a caller's check of the length
  // means something.
  return at == std::string::npos ? std::string() : mails.back().body.substr(at + marker.size(), 64);
}

TEST_F(BackendTest, RecoveryMailGoesToTheOutboxAndItsCodeResetsThePassword) {
  ASSERT_TRUE(backend->registerUser(kTitle, "fay@example.com", "old-password").ok());
  // An unknown address is answered as a known one; its mail carries no code.
  ASSERT_TRUE(backend->sendRecoveryEmail(kTitle, "nobody@example.com").ok());
  // The mail to the unknown address is in the outbox as well; only its text differs, which the
  // caller of sendRecoveryEmail does not see.
  ASSERT_EQ(backend->outbox().size(), 1u);
  EXPECT_EQ(backend->outbox()[0].recipient, "nobody@example.com");
  EXPECT_EQ(lastResetCode(*backend), "");
  ASSERT_TRUE(backend->sendRecoveryEmail(kTitle, "fay@example.com").ok());
  auto mails = backend->outbox();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[1].recipient, "fay@example.com");
  const std::string code = lastResetCode(*backend);
  ASSERT_EQ(code.size(), 64u);

  ASSERT_TRUE(backend->resetPasswordWithCode(code, "new-password").ok());
  EXPECT_FALSE(backend->loginWithEmail(kTitle, "fay@example.com", "old-password").ok());
  EXPECT_TRUE(backend->loginWithEmail(kTitle, "fay@example.com", "new-password").ok());
  // A code works once: after the reset it is refused like a wrong one.
  EXPECT_EQ(backend->resetPasswordWithCode(code, "third-password").error().code, ServiceErrorCode::InvalidCredentials);
}

// A reset, a password change and a sign-out each end the account's sessions and tokens (those opened with
// the old password included): in the store, not only in the cache, and for no other account. A change keeps
// the session that asked for it; the others keep none.
TEST_F(BackendTest, AResetAChangeAndASignOutEndTheAccountsSessionsAndTokens) {
  // `end` is the action under test and gets the ticket of fay's own session. The other fields say
  // whether that session must survive it and which password is valid afterwards.
  struct Case {
    const char* name;
    std::function<Result<>(Backend&, const std::string& faySession)> end;
    bool callerKeepsSession;
    const char* passwordAfter;
  };
  const Case cases[] = {
      {"reset",
       [](Backend& b, const std::string&) -> Result<> {
         // Asks for a fresh code of its own. The one the loop requested earlier stays unused, so
         // the loop can check that it no longer works.
         EXPECT_TRUE(b.sendRecoveryEmail(kTitle, "fay@example.com").ok());
         return b.resetPasswordWithCode(lastResetCode(b), "new-password");
       },
       false, "new-password"},
      {"change", [](Backend& b, const std::string& s) { return b.changePassword(s, "old-password", "new-password"); },
       true, "new-password"},
      {"sign-out", [](Backend& b, const std::string& s) { return b.signOut(s); }, false, "old-password"},
  };
  // The cases share one store and one account, so each has to start with "old-password" in force;
  // the end of the loop body restores it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string email = "fay@example.com";
    auto fay = backend->registerUser(kTitle, email, "old-password");
    // The first case registers the account. In later ones the address is taken, so a login gives
    // the session instead.
    if (!fay.ok()) fay = backend->loginWithEmail(kTitle, email, "old-password");
    ASSERT_TRUE(fay.ok());
    // A second session on the same account, open before the action. None of the three cases may
    // leave it working.
    auto thief = backend->loginWithEmail(kTitle, email, "old-password");
    ASSERT_TRUE(thief.ok());
    auto token = backend->getRoomServiceToken(thief->sessionTicket, kAppId);
    ASSERT_TRUE(token.ok());
    // The case name in the id gives each round a guest account of its own, unaffected by the
    // rounds before.
    auto other = guest(std::string("someone-else-") + c.name);
    auto otherToken = backend->getRoomServiceToken(other.sessionTicket, kAppId);
    ASSERT_TRUE(backend->sendRecoveryEmail(kTitle, email).ok());
    // Fetched before the action, so that this is a code still waiting to be used when the sessions
    // end.
    const std::string pendingCode = lastResetCode(*backend);

    ASSERT_TRUE(c.end(*backend, fay->sessionTicket).ok());

    // A small write serves as the test of a ticket: it succeeds with a valid session and fails
    // with NotAuthenticated otherwise.
    auto writes = [&](const std::string& ticket) {
      return backend->updateUserData(ticket, {{"Coins", "1"}}, UserDataPermission::Public);
    };
    EXPECT_EQ(writes(thief->sessionTicket).error().code, ServiceErrorCode::NotAuthenticated);
    EXPECT_EQ(writes(fay->sessionTicket).ok(), c.callerKeepsSession);
    EXPECT_FALSE(backend->verifyAccessToken(fay->playerId, *token, kAppId));
    EXPECT_EQ(backend->resetPasswordWithCode(pendingCode, "third-password").error().code,
              ServiceErrorCode::InvalidCredentials);
    EXPECT_TRUE(writes(other.sessionTicket).ok());  // other accounts keep theirs
    EXPECT_TRUE(backend->verifyAccessToken(other.playerId, *otherToken, kAppId));
    // The store forgot them, not only the cache.
    restart();
    // The same checks again on a backend with an empty cache, which can answer only from what the
    // store holds.
    EXPECT_EQ(writes(thief->sessionTicket).error().code, ServiceErrorCode::NotAuthenticated);
    EXPECT_EQ(writes(fay->sessionTicket).ok(), c.callerKeepsSession);
    EXPECT_TRUE(writes(other.sessionTicket).ok());
    EXPECT_TRUE(backend->loginWithEmail(kTitle, email, c.passwordAfter).ok());
    // Converted to std::string because comparing two const char* would compare addresses, not
    // text.
    if (std::string(c.passwordAfter) != "old-password") {
      EXPECT_FALSE(backend->loginWithEmail(kTitle, email, "old-password").ok());
      // Back to the first password for the next case.
      auto again = backend->loginWithEmail(kTitle, email, c.passwordAfter);
      ASSERT_TRUE(again.ok());
      ASSERT_TRUE(backend->changePassword(again->sessionTicket, c.passwordAfter, "old-password").ok());
    }
  }
}

TEST_F(BackendTest, APasswordChangeIsRefusedWithoutTheCurrentPasswordAndChangesNothing) {
  auto fay = backend->registerUser(kTitle, "fay@example.com", "old-password");
  ASSERT_TRUE(fay.ok());
  // A second session on the account, to show at the end that a refused change signs nobody out.
  auto other = backend->loginWithEmail(kTitle, "fay@example.com", "old-password");
  ASSERT_TRUE(other.ok());
  const LoginResult gus = guest("gus");
  struct Case {
    const char* name;
    std::string session, current, next;
    ServiceErrorCode code;
  };
  // Each row has one thing wrong and the rest right, so its code belongs to that fault alone. The
  // guest's session is valid, but its account has no password to change.
  const Case cases[] = {
      {"wrong current password", fay->sessionTicket, "not-the-password", "new-password",
       ServiceErrorCode::InvalidCredentials},
      {"new password too short", fay->sessionTicket, "old-password", "abc", ServiceErrorCode::InvalidRequest},
      {"a guest has no password", gus.sessionTicket, "old-password", "new-password", ServiceErrorCode::InvalidRequest},
      {"no session", "no-such-session", "old-password", "new-password", ServiceErrorCode::NotAuthenticated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = backend->changePassword(c.session, c.current, c.next);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, c.code);
  }
  // The old password still works, so none of the refused calls replaced it.
  EXPECT_TRUE(backend->loginWithEmail(kTitle, "fay@example.com", "old-password").ok());
  EXPECT_TRUE(backend->getUserData(other->sessionTicket, fay->playerId).ok());  // nobody was signed out

  // Guessing the current password through a stolen session is slowed down as logins are.
  bool throttled = false;
  // Stops at the first TooManyAttempts. The bound of 50 makes a missing delay fail the test
  // instead of looping for ever; how many guesses are free is not checked here.
  for (int i = 0; i < 50 && !throttled; ++i) {
    auto guess = backend->changePassword(fay->sessionTicket, "guess-" + std::to_string(i), "new-password");
    throttled = !guess.ok() && guess.error().code == ServiceErrorCode::TooManyAttempts;
  }
  EXPECT_TRUE(throttled);
}

// Two backends on one store, as two nodes without a message between them: a withdrawal on one is honoured by
// the other once its cached copy is older than the recheck bound, never later.
TEST_F(BackendTest, AnotherBackendOnTheSameStoreDropsAWithdrawnSessionWithinTheRecheckBound) {
  // Shares the store and the clock with the fixture's backend but has its own cache, and learns of
  // changes only through the store.
  Backend second(*store, settings, clock, &social);
  auto fay = backend->registerUser(kTitle, "fay@example.com", "old-password");
  ASSERT_TRUE(fay.ok());
  auto token = backend->getRoomServiceToken(fay->sessionTicket, kAppId);
  ASSERT_TRUE(token.ok());
  // This read and the token check after it fill the second backend's cache. Without them it would
  // first look up the credentials after the sign-out, and the test would not show that a cached
  // copy is dropped.
  ASSERT_TRUE(second.getUserData(fay->sessionTicket, fay->playerId).ok());  // cached on the second one now
  ASSERT_TRUE(second.verifyAccessToken(fay->playerId, *token, kAppId));
  ASSERT_TRUE(backend->signOut(fay->sessionTicket).ok());
  // Both backends read this one clock, so the cached copies reach the recheck bound without any
  // real waiting.
  clock.advanceMillis(CredentialRegistry::kDefaultRecheckMs);
  EXPECT_EQ(second.getUserData(fay->sessionTicket, fay->playerId).error().code, ServiceErrorCode::NotAuthenticated);
  EXPECT_FALSE(second.verifyAccessToken(fay->playerId, *token, kAppId));
}

// ----------------------------------------------------------------------------------- social linking

TEST_F(BackendTest, LinkingASocialAccountNeedsForceToTakeItFromAnotherPlayer) {
  social.socialIdByToken["tok"] = "fb-7";
  auto a = guest("a");
  auto b = guest("b");
  ASSERT_TRUE(backend->linkSocialAccount(a.sessionTicket, "tok", false).ok());
  // The create flag is set, yet no account is made: the link already leads from the social id to
  // a.
  auto viaSocial = backend->loginWithSocialToken(kTitle, "tok", true);
  ASSERT_TRUE(viaSocial.ok());
  EXPECT_EQ(viaSocial->playerId, a.playerId);
  EXPECT_FALSE(viaSocial->newlyCreated);
  // Without force the link stays with a, and b is told that it exists.
  EXPECT_EQ(backend->linkSocialAccount(b.sessionTicket, "tok", false).error().code, ServiceErrorCode::AlreadyExists);
  ASSERT_TRUE(backend->linkSocialAccount(b.sessionTicket, "tok", true).ok());
  // Forcing moves the link, it does not share it: the same token now signs in as b.
  EXPECT_EQ(backend->loginWithSocialToken(kTitle, "tok", true)->playerId, b.playerId);
}

// ------------------------------------------------------------------------------------------ restart

TEST_F(BackendTest, EverythingIsStillThereAfterARestart) {
  auto a = guest("install-a");
  auto b = guest("install-b");
  ASSERT_TRUE(backend->registerUser(kTitle, "gil@example.com", "gil-password").ok());
  ASSERT_TRUE(
      backend->updateUserData(a.sessionTicket, {{"Coins", "750"}, {"PlayerName", "Ann"}}, UserDataPermission::Public)
          .ok());
  setCoins(a, 750);
  setCoins(b, 900);
  ASSERT_TRUE(backend->addFriend(a.sessionTicket, b.playerId).ok());
  ASSERT_TRUE(backend->updateDisplayName(b.sessionTicket, "Bea").ok());
  // Taken before the restart, to check later that the token can be verified from stored data.
  auto token = backend->getRoomServiceToken(a.sessionTicket, kAppId);
  ASSERT_TRUE(token.ok());
  ASSERT_TRUE(backend->sendRecoveryEmail(kTitle, "gil@example.com").ok());

  restart();

  auto again = backend->loginWithCustomId(kTitle, "install-a", true);
  ASSERT_TRUE(again.ok());
  // With the create flag set, a lost account would not fail the login but come back as a new one;
  // the id and newlyCreated tell the two apart.
  EXPECT_EQ(again->playerId, a.playerId);
  EXPECT_FALSE(again->newlyCreated);
  EXPECT_TRUE(backend->loginWithEmail(kTitle, "gil@example.com", "gil-password").ok());
  // Old sessions and tokens remain valid until they expire.
  auto record = backend->getUserData(a.sessionTicket, a.playerId);
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(record->at("Coins").value, "750");
  EXPECT_TRUE(backend->verifyAccessToken(a.playerId, *token, kAppId));
  auto top = backend->getLeaderboard(a.sessionTicket, "coinsLeaderboard", 10);
  ASSERT_EQ(top->size(), 2u);
  // b leads with 900 against 750. Its name in the row is the one set after its value was written.
  EXPECT_EQ((*top)[0].playerId, b.playerId);
  EXPECT_EQ((*top)[0].displayName, "Bea");
  EXPECT_EQ(backend->getLeaderboardAroundPlayer(a.sessionTicket, "coinsLeaderboard", 1)->front().position, 1);
  auto friends = backend->getFriendsList(a.sessionTicket, true);
  ASSERT_EQ(friends->size(), 1u);
  EXPECT_EQ((*friends)[0].playerId, b.playerId);
  // The recovery mail was kept as well: the outbox is read back from the store.
  EXPECT_EQ(backend->outbox().size(), 1u);
}

// A leaderboard row's names are kept beside the ranks: a read shows what this backend was told (a rename
// through it at once), not what the store holds now, which a restart loads again with the ranks.
// Leaderboard and friend rows read a player's record under its display name, so a display name must never
// name another player: another account's id, in any letter case, or any text shaped like a player id.
TEST_F(BackendTest, ADisplayNameThatIsAPlayerIdOtherThanOnesOwnIsRefused) {
  auto a = guest("install-a");
  auto b = guest("install-b");
  setCoins(a, 500);
  setCoins(b, 700);
  std::string lowerB = b.playerId;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& c : lowerB) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Case {
    std::string name;
    bool accepted;
  };
  // The order counts: "Ann" comes last, so it is the name the checks after the loop expect to
  // find.
  const Case cases[] = {
      {a.playerId, true},           // its own id: what every account is named by the game
      {b.playerId, false},          // another player's id
      {lowerB, false},              // the same in lower case
      {"0123456789ABCDEF", false},  // shaped like an id nobody holds yet
      {"0123456789ABCDE", true},    // one character short of an id
      {"Ann", true},
  };
  for (const Case& c : cases) {
    auto r = backend->updateDisplayName(a.sessionTicket, c.name);
    EXPECT_EQ(r.ok(), c.accepted) << c.name;
    if (!c.accepted) {
      EXPECT_EQ(r.error().code, ServiceErrorCode::InvalidRequest) << c.name;
    }
  }
  // The refused names left the last accepted one in place: b's row is still b, a's is "Ann".
  auto rows = backend->getLeaderboard(a.sessionTicket, "coinsLeaderboard", 10);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 2u);
  // Id and name are joined into one string, so that a failure shows both at once.
  EXPECT_EQ((*rows)[0].playerId + "=" + (*rows)[0].displayName, b.playerId + "=" + b.playerId);
  EXPECT_EQ((*rows)[1].playerId + "=" + (*rows)[1].displayName, a.playerId + "=Ann");
  // Friend lists show display names too, so the accepted name is checked there as well.
  ASSERT_TRUE(backend->addFriend(b.sessionTicket, a.playerId).ok());
  auto friends = backend->getFriendsList(b.sessionTicket, true);
  ASSERT_TRUE(friends.ok());
  ASSERT_EQ(friends->size(), 1u);
  EXPECT_EQ(friends->front().displayName, "Ann");
}

TEST_F(BackendTest, LeaderboardNamesComeFromMemoryAndFollowRenames) {
  auto a = guest("install-a");
  auto b = guest("install-b");
  setCoins(a, 500);
  setCoins(b, 300);
  ASSERT_TRUE(backend->updateDisplayName(a.sessionTicket, "Ann").ok());
  // Returns the board as "id=name" strings in rank order, read through the given player's session.
  auto names = [&](const LoginResult& reader) {
    std::vector<std::string> out;
    auto rows = backend->getLeaderboard(reader.sessionTicket, "coinsLeaderboard", 10);
    EXPECT_TRUE(rows.ok());
    for (auto& e : rows.value()) out.push_back(e.playerId + "=" + e.displayName);
    return out;
  };
  EXPECT_EQ(names(a), (std::vector<std::string>{a.playerId + "=Ann", b.playerId + "=" + b.playerId}));
  // Changed in the store behind the backend's back: the rows are not read from there.
  store->setDisplayName(store->findAccount(AccountKey::PlayerId, b.playerId)->no, "Changed in the file");
  // Still the id as b's name, so the row came from the backend's memory and not from the changed
  // store.
  EXPECT_EQ(names(a)[1], b.playerId + "=" + b.playerId);
  restart();
  // The new backend loads ranks and names from the store, so the direct change shows now. The
  // ticket of a still works because sessions are stored too.
  EXPECT_EQ(names(a), (std::vector<std::string>{a.playerId + "=Ann", b.playerId + "=Changed in the file"}));
  // A first value brings its account's name along; a newcomer without one is named from the store.
  auto c = guest("install-c");
  ASSERT_TRUE(backend->updateDisplayName(c.sessionTicket, "Cid").ok());
  // c was renamed before it had a value, so its name enters the board with this first one; 900
  // puts it on top.
  setCoins(c, 900);
  EXPECT_EQ(names(a).front(), c.playerId + "=Cid");
  ASSERT_TRUE(backend->updateDisplayName(c.sessionTicket, "Cid 2").ok());
  // Read by b this time: a rename reaches the row for other readers as well.
  EXPECT_EQ(names(b).front(), c.playerId + "=Cid 2");
  auto d = guest("install-d");
  ASSERT_TRUE(backend->updateDisplayName(d.sessionTicket, "Dee").ok());
  // d has no value and so no row on the board with a name beside it; the row made for the caller
  // must still carry "Dee".
  auto around = backend->getLeaderboardAroundPlayer(d.sessionTicket, "coinsLeaderboard", 1);
  ASSERT_TRUE(around.ok());
  ASSERT_EQ(around->size(), 1u);
  EXPECT_EQ(around->front().playerId, d.playerId);
  EXPECT_EQ(around->front().displayName, "Dee");
}

}  // namespace
}  // namespace td
