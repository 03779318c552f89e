// The backend under any sequence of calls a client can make (logins of every kind, records, statistics,
// leaderboards, friends, tokens, recovery and reset), on a fresh store per input: it never fails hard, and
// after each call its promises hold: a session acts only while valid and only for its own account, a reset
// ends every earlier session of the account, leaderboards come in rank order around the caller.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_input.h"
#include "server/backend.h"
#include "server/social_token_verifier.h"
#include "server/sqlite_store.h"

namespace {

using namespace td;

constexpr const char* kTitle = "AB12C";
// The backend issues room tokens for this application; case 16 checks one against this id and
// against a different one.
constexpr const char* kApp = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
constexpr const char* kStatistic = "coinsLeaderboard";

// Accepts exactly three bytes starting with "fb": "fb1" becomes "social-fb1", while "fb" and
// "fb12" are refused. Raw texts from the fuzzer can therefore also hit a valid token such as
// "fb9".
struct Social : SocialTokenVerifier {
  std::optional<std::string> socialUserIdFor(std::string_view token) override {
    if (token.size() == 3 && token.substr(0, 2) == "fb") return "social-" + std::string(token);
    return std::nullopt;
  }
};

// The harness's own model of a login, compared with what the backend answers. Entries stay in the
// list after they end, so dead tickets keep being tried.
struct Session {
  std::string ticket;
  std::string playerId;
  bool ended = false;  // a reset, a password change or a sign-out of its account ended it
};

// Reads at most 64 bytes after the marker in the newest mail. Without a mail, or without the
// marker in it, the answer is an empty text.
std::string codeOfLastMail(Backend& backend) {
  const auto mails = backend.outbox();
  const std::string marker = "Your reset code: ";
  const auto at = mails.empty() ? std::string::npos : mails.back().body.find(marker);
  return at == std::string::npos ? std::string() : mails.back().body.substr(at + marker.size(), 64);
}

// A refused request passes. Positions are compared with the previous entry only, so a board may
// start anywhere: 4, 5, 6 passes and 4, 6 fails. Equal values are allowed but still need
// consecutive positions.
void checkBoard(const Result<std::vector<LeaderboardEntry>>& board, const Session* around) {
  if (!board.ok()) return;
  int mine = 0;
  for (size_t i = 0; i < board->size(); ++i) {
    const LeaderboardEntry& e = (*board)[i];
    if (i > 0) {
      FUZZ_CHECK(e.position == (*board)[i - 1].position + 1);
      FUZZ_CHECK(e.value <= (*board)[i - 1].value);
    }
    if (around && e.playerId == around->playerId) ++mine;
  }
  // The caller has to be listed exactly once, neither missing nor repeated; a null `around` skips
  // this.
  if (around) FUZZ_CHECK(mine == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  td::fuzz::FuzzInput in(data, size);
  // Emptied before the store opens its file there, so accounts of an earlier input cannot leak
  // into this run.
  const auto& folder = td::fuzz::emptyScratchFolder();
  SqliteStoreSettings storeSettings;
  storeSettings.path = SqliteStore::defaultPath(folder.string());
  storeSettings.checkpointIntervalMs = 0;
  SqliteStore store(storeSettings);
  ManualServiceClock clock;
  Social social;
  BackendSettings settings;
  settings.titleId = kTitle;
  settings.roomAppId = kApp;
  settings.passwordHash = PasswordHashSettings::minimum();
  // Low enough to be crossed within 40 steps: case 9 sends up to three keys a call, so three calls
  // with distinct keys name nine, one more than 8.
  settings.limits.maxKeysPerPlayer = 8;
  settings.limits.maxFriends = 3;
  settings.limits.maxStatistics = 3;
  // Store, clock and social check are declared earlier, so they are destroyed after the backend
  // that was given them.
  Backend backend(store, settings, clock, &social);
  std::vector<Session> sessions;
  // Growing the vector can move its elements, so the step's `s` must not be used after this call;
  // cases 0 to 3 don't touch it again.
  auto addSession = [&](const Result<LoginResult>& r) {
    if (r.ok()) sessions.push_back({r->sessionTicket, r->playerId});
  };
  auto pick = [&]() -> Session* { return sessions.empty() ? nullptr : &sessions[in.below(sessions.size())]; };
  auto ticketOf = [&](Session* s) { return s ? s->ticket : in.text(8); };

  for (int step = 0; step < 40 && !in.empty(); ++step) {
    // Email, password, session and verb are read in this order on each step, even when the verb
    // ignores some. Adding or moving a read changes what the later bytes of every saved input
    // mean.
    const std::string email = in.oneOf({"fay@example.com", "FAY@Example.com", "gil@example.com"}, 20);
    const std::string password = in.oneOf({"secret1", "secret2", "short"}, 20);
    Session* s = pick();
    const std::string ticket = ticketOf(s);
    // True means only that no verb known to end the session has succeeded. Expiry through the
    // clock isn't modelled, so a valid session may still be refused; the checks demand refusal
    // when this is false, never success when it is true on its own.
    const bool valid = s && !s->ended;
    switch (in.below(20)) {
      case 0: addSession(backend.loginWithCustomId(in.oneOf({kTitle}, 6), in.oneOf({"g1", "g2"}, 70), in.flag())); break;
      case 1: addSession(backend.loginWithEmail(kTitle, email, password)); break;
      case 2: addSession(backend.registerUser(kTitle, email, password)); break;
      case 3: addSession(backend.loginWithSocialToken(kTitle, in.oneOf({"fb1", "fb2"}, 4), in.flag())); break;
      case 4: {  // known and unknown addresses alike
        const bool wellFormed = email == "fay@example.com" || email == "FAY@Example.com" || email == "gil@example.com";
        FUZZ_CHECK(backend.sendRecoveryEmail(kTitle, email).ok() || !wellFormed);
        break;
      }
      case 5: {
        const std::string code = in.flag() ? codeOfLastMail(backend) : in.text(64);
        // Copied before the reset, so back() is the same mail that codeOfLastMail has just read.
        const auto mails = backend.outbox();
        if (backend.resetPasswordWithCode(code, password).ok()) {
          // Every session opened before, of the account the mail went to, is over.
          auto row = store.findAccount(AccountKey::Email, mails.back().recipient);
          FUZZ_CHECK(row.has_value());
          for (Session& old : sessions)
            if (old.playerId == row->playerId) old.ended = true;
        }
        break;
      }
      case 6: (void)backend.linkSocialAccount(ticket, in.oneOf({"fb1", "fb2"}, 4), in.flag()); break;
      case 7: (void)backend.updateDisplayName(ticket, in.text(20)); break;
      case 8: {
        // With a session, half the flags choose its own account; otherwise any known player is
        // taken, possibly the same one.
        const std::string who = s && in.flag() ? s->playerId : (sessions.empty() ? in.text(16) : pick()->playerId);
        auto r = backend.getUserData(ticket, who);
        if (!valid) FUZZ_CHECK(!r.ok());
        break;
      }
      case 9: {
        std::map<std::string, std::string> changes;
        const size_t n = in.below(4);
        // A repeated key keeps the later text, so the map may hold fewer than n entries. The
        // value's bytes are read before the key's, because an assignment evaluates its right side
        // first.
        for (size_t i = 0; i < n; ++i) changes[in.oneOf({"Coins", "PlayerName", "Chats"}, 12)] = in.text(16);
        auto r = backend.updateUserData(ticket, changes, in.flag() ? UserDataPermission::Public : UserDataPermission::Private);
        if (!valid) FUZZ_CHECK(!r.ok());
        if (r.ok() && valid) {
          auto back = backend.getUserData(ticket, s->playerId);
          FUZZ_CHECK(back.ok());
          // Empty values must come back too; a missing key makes at() throw, which also stops the
          // run.
          for (const auto& [k, v] : changes) FUZZ_CHECK(back->at(k).value == v);
        }
        break;
      }
      case 10: (void)backend.updateStatistics(ticket, {{in.oneOf({kStatistic, "other"}, 10), in.int32()}}); break;
      case 11: checkBoard(backend.getLeaderboard(ticket, kStatistic, static_cast<int>(in.below(12))), nullptr); break;
      case 12: {
        auto board = backend.getLeaderboardAroundPlayer(ticket, kStatistic, static_cast<int>(in.below(12)));
        // An ended session passes null, so its place isn't demanded. For a valid one even a
        // successful answer to size 0 must contain the caller.
        checkBoard(board, valid ? s : nullptr);
        break;
      }
      case 13: (void)backend.addFriend(ticket, sessions.empty() ? in.text(16) : pick()->playerId); break;
      case 14: (void)backend.removeFriend(ticket, sessions.empty() ? in.text(16) : pick()->playerId); break;
      case 15: (void)backend.getFriendsList(ticket, true); break;
      case 16: {
        auto token = backend.getRoomServiceToken(ticket, in.oneOf({kApp}, 40));
        if (token.ok()) {
          // Has to come before the next two checks: it aborts when there is no session, and they
          // dereference `s`.
          FUZZ_CHECK(valid);
          FUZZ_CHECK(backend.verifyAccessToken(s->playerId, *token, kApp));
          FUZZ_CHECK(!backend.verifyAccessToken(s->playerId, *token, "another-application"));
        }
        break;
      }
      case 17: {
        const std::string next = in.oneOf({"secret1", "secret2", "short"}, 20);
        if (backend.changePassword(ticket, password, next).ok()) {
          // The caller's session stays; the account's other sessions are over.
          FUZZ_CHECK(valid);
          // Matching by player reaches sessions opened by any kind of login; comparing tickets
          // spares the caller's own.
          for (Session& other : sessions)
            if (other.playerId == s->playerId && other.ticket != s->ticket) other.ended = true;
          FUZZ_CHECK(backend.getUserData(ticket, s->playerId).ok());
        }
        break;
      }
      case 18:
        if (backend.signOut(ticket).ok()) {
          FUZZ_CHECK(valid);
          // Unlike a password change, this ends the caller's session as well, which the check
          // below confirms.
          for (Session& other : sessions)
            if (other.playerId == s->playerId) other.ended = true;
          FUZZ_CHECK(!backend.getUserData(ticket, s->playerId).ok());
        }
        break;
      // Moves time by 0 to 3 hours; a byte of 2 gives 7,200,000 ms. No session is marked as ended
      // here.
      default: clock.advanceMillis(static_cast<int64_t>(in.below(4)) * 3600 * 1000); break;
    }
  }
  return 0;
}
