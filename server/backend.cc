/*
 * Answers the game's account calls: logins, registration, password recovery, player records,
 * statistics, friends and room tokens. Arguments that need no lookup are mostly checked first; the
 * work on the store then runs inside guarded(), which turns a StoreError into an error result.
 * Successful logins end in finishLogin, which issues the session ticket, and signed-in calls hand
 * that ticket to sessionAccount to learn whose data they may touch. Sessions, recovery codes and
 * room tokens are all held by credentials_, so changing a password or signing out can revoke them
 * together.
 */
#include "server/backend.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "server/random_secret.h"
#include "server/social_token_verifier.h"
#include "server/text_checks.h"

namespace td {

namespace {

constexpr int kCreateAttempts = 4;  // player-id collisions (64 random bits) are all but impossible

// Runs a backend step and turns a storage failure into an error result: nothing was acknowledged.
template <class F>
auto guarded(F&& step) -> decltype(step()) {
  // The return type is that of the step, so a step must return a Result that can also hold a
  // ServiceError; this is why the lambdas below spell out their return type. Only StoreError is
  // caught here, and any other exception passes through.
  try {
    return step();
  } catch (const StoreError& e) {
    return serviceError(ServiceErrorCode::StorageFailure, "The backend could not complete the request", e.what());
  }
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The backend's own sanity check of an address; the game applies its stricter pattern before it calls.
std::optional<ServiceError> checkEmail(std::string_view email, std::size_t maxBytes) {
  // Three bytes is the shortest form that can pass, as in "a@b". The first '@' must have something
  // on both sides, so "@ab" and "ab@" are refused, as is an address with a space in it.
  if (auto e = checkText("E-mail address", email, 3, maxBytes)) return e;
  const auto at = email.find('@');
  if (at == 0 || at == std::string_view::npos || at + 1 == email.size() || email.find(' ') != std::string_view::npos)
    return serviceError(ServiceErrorCode::InvalidRequest, "E-mail address is not valid");
  return std::nullopt;
}

// Counts bytes, not characters: a letter that takes two bytes in UTF-8 counts as two.
std::optional<ServiceError> checkPasswordLength(std::string_view password, const BackendLimits& limits) {
  if (password.size() < limits.minPasswordBytes || password.size() > limits.maxPasswordBytes)
    return serviceError(
        ServiceErrorCode::InvalidRequest,
        fmt::format("Password must have {} to {} bytes", limits.minPasswordBytes, limits.maxPasswordBytes));
  return std::nullopt;
}

// A guest's custom id is its only credential: the store keeps its digest, marked so that no clear id is
// ever taken for one. Stores from before hold clear ids; they are replaced by their digest at the next login.
constexpr std::string_view kCustomIdDigestMark = "digest:";

// The digest must come out the same for the same id each time, because accounts are searched by
// this very text. Changing the mark or the digest would cut guests off from their accounts.
std::string customIdDigest(std::string_view customId) {
  return std::string(kCustomIdDigestMark) + secretDigest(customId);
}

// Player ids are 8 random bytes in upper-case hexadecimal (findOrCreate).
constexpr std::size_t kPlayerIdLength = 16;

// True when `name` reads as a player id in any letter case: such a display name would make the friends and
// leaderboard rows, which read a player's record under the display name, show that other player.
bool looksLikePlayerId(std::string_view name) {
  // "00ab00AB00ab00AB" matches, while a name of 15 characters, or one with a 'g' in it, does not.
  // Ids of another shape, which settings_.newPlayerId could supply, are not recognised here; for
  // those updateDisplayName also asks the store.
  return name.size() == kPlayerIdLength &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// An unknown address, an account without a password, a wrong password and an over-long one all get
// this same answer, so it does not reveal which addresses have accounts.
ServiceError invalidLogin() {
  return serviceError(ServiceErrorCode::InvalidCredentials, "Invalid e-mail address or password");
}

}  // namespace

// The settings parameter has been moved from after the second initialiser, so the later ones read
// settings_. Members are initialised in the order of their declaration, so settings_ must stay
// declared ahead of hasher_, throttle_ and leaderboards_, as must store_ and clock_ ahead of the
// members built from them. A null social means that social login is not offered.
Backend::Backend(Store& store, BackendSettings settings, const ServiceClock& clock, SocialTokenVerifier* social)
    : store_(store),
      settings_(std::move(settings)),
      clock_(clock),
      social_(social),
      hasher_(settings_.passwordHash),
      throttle_(clock_, settings_.loginThrottle),
      credentials_(store_, clock_),
      leaderboards_(store_, settings_.limits.maxStatistics) {
  credentials_.purgeExpired();
}

Backend::~Backend() = default;

std::optional<ServiceError> Backend::checkTitle(std::string_view titleId) const {
  // With no title configured, any title id is accepted.
  if (!settings_.titleId.empty() && titleId != settings_.titleId)
    return serviceError(ServiceErrorCode::InvalidRequest, "Unknown title");
  return std::nullopt;
}

// The gate of the signed-in calls. It reads the credentials, so it has to be called inside
// guarded(). An unknown ticket and an expired one get the same error, and either way the player
// has to log in again.
Result<Backend::Account> Backend::sessionAccount(std::string_view session) {
  auto holder = credentials_.check(CredentialKind::Session, session);
  if (!holder) return serviceError(ServiceErrorCode::NotAuthenticated, "Not signed in, or the session has expired");
  return Account{holder->account, holder->playerId};
}

std::string Backend::newPlayerId() const {
  // A generator from the settings takes precedence. Neither source is checked for uniqueness here:
  // createAccount reports a conflict and its callers try again with a new id.
  return settings_.newPlayerId ? settings_.newPlayerId() : randomHex(8, true);
}

// Callers must have proved who the player is before they come here, since this issues a ticket for
// whatever account it is given. The session's scope is left empty; it is room tokens that carry an
// application id there.
Result<LoginResult> Backend::finishLogin(AccountNo no, const std::string& playerId, bool created) {
  LoginResult result;
  result.playerId = playerId;
  result.newlyCreated = created;
  result.sessionTicket = credentials_.issue(CredentialKind::Session, no, playerId, "", settings_.sessionLifetimeMs);
  return result;
}

// The value must be the one already set in the matching member of fields, or a retry could not
// find the account that caused the conflict. Say two logins race with the same new id: both find
// nothing, one creates the account, the other gets no number, finds the row on its second turn and
// returns it with newlyCreated false.
Result<LoginResult> Backend::findOrCreate(AccountKey key, std::string_view value, bool create, AccountRow fields) {
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    if (auto row = store_.findAccount(key, value)) return finishLogin(row->no, row->playerId, false);
    if (!create) return serviceError(ServiceErrorCode::NotFound, "No account exists for this login");
    // Every turn starts from a fresh copy with a new player id, so an id that was already taken is
    // not tried again. The player id also serves as the first display name.
    AccountRow row = fields;
    row.playerId = newPlayerId();
    row.displayName = row.playerId;
    row.createdAtMs = clock_.nowMillis();
    if (auto no = store_.createAccount(row)) return finishLogin(*no, row.playerId, true);
    // A conflict: a racing login created the same account (found on the next turn) or the id was taken.
  }
  return serviceError(ServiceErrorCode::StorageFailure, "The account could not be created");
}

const std::string& Backend::dummyHash() {
  // Computed once, at first need, even when several threads ask together. It comes from the same
  // hasher_ as new password hashes, so that checking against it costs about as much as checking a
  // real one.
  std::call_once(dummyOnce_, [this] { dummyHash_ = hasher_.hash("no account has this address").value_or(""); });
  return dummyHash_;
}

// ---------------------------------------------------------------------------------------------- logins

Result<LoginResult> Backend::loginWithCustomId(std::string_view titleId, std::string_view customId,
                                               bool createAccount) {
  if (auto e = checkTitle(titleId)) return *e;
  if (auto e = checkText("Custom id", customId, 1, settings_.limits.maxCustomIdBytes)) return *e;
  return guarded([&]() -> Result<LoginResult> {
    AccountRow fields;
    fields.customId = customIdDigest(customId);
    // An account still stored under its clear id is rewritten first, so that the search by digest
    // below finds it in this same call. An id that itself starts with the mark is not looked up as
    // it stands, since a stored digest given as an id would otherwise match its own row.
    if (!customId.starts_with(kCustomIdDigestMark))
      if (auto legacy = store_.findAccount(AccountKey::CustomId, customId))
        store_.setCustomId(legacy->no, fields.customId);
    // fields is copied, not moved: the value argument is a view into fields.customId, and moving
    // the row would pull the text from under it.
    return findOrCreate(AccountKey::CustomId, fields.customId, createAccount, fields);
  });
}

Result<LoginResult> Backend::loginWithEmail(std::string_view titleId, std::string_view email,
                                            std::string_view password) {
  if (auto e = checkTitle(titleId)) return *e;
  if (auto e = checkEmail(email, settings_.limits.maxEmailBytes)) return *e;
  // A password above the limit cannot have been set through this class, so it is answered as wrong
  // without the cost of hashing it and without counting as a failure.
  if (password.size() > settings_.limits.maxPasswordBytes) return invalidLogin();
  const std::string throttleKey = lowerAscii(email);
  // The wait is tested before the store or the hasher is used, so a throttled attempt costs
  // little. Seconds are rounded up: 1 ms is reported as 1 s and 1001 ms as 2 s, so the player is
  // not told to come back too early.
  if (int64_t wait = throttle_.waitMillis(throttleKey); wait > 0)
    return serviceError(ServiceErrorCode::TooManyAttempts, "Too many failed logins",
                        fmt::format("Try again in {} s", (wait + 999) / 1000));
  return guarded([&]() -> Result<LoginResult> {
    auto row = store_.findAccount(AccountKey::Email, email);
    bool ok = false;
    if (row && !row->passwordHash.empty()) {
      ok = hasher_.verify(row->passwordHash, password);
    } else {
      // The outcome is dropped on purpose and ok stays false. Without this call an unknown address
      // would be answered noticeably faster than a wrong password.
      hasher_.verify(dummyHash(), password);  // same cost as a real check
    }
    if (!ok) {
      throttle_.recordFailure(throttleKey);
      return invalidLogin();
    }
    throttle_.recordSuccess(throttleKey);
    // The clear password is at hand only during a login, so this is the moment to renew a hash
    // that the hasher considers outdated. If the new hash cannot be made, the old one stays and
    // the login still succeeds.
    if (hasher_.needsRehash(row->passwordHash))
      if (auto renewed = hasher_.hash(password)) store_.setPasswordHash(row->no, *renewed);
    return finishLogin(row->no, row->playerId, false);
  });
}

Result<LoginResult> Backend::loginWithSocialToken(std::string_view titleId, std::string_view accessToken,
                                                  bool createAccount) {
  if (auto e = checkTitle(titleId)) return *e;
  if (auto e = checkText("Access token", accessToken, 1, 4096)) return *e;
  if (!social_) return serviceError(ServiceErrorCode::NotConfigured, "Social login is not available");
  auto socialId = social_->socialUserIdFor(accessToken);
  // An empty id counts as a refusal; used as a key, it would be shared by everyone for whom the
  // verifier returned none.
  if (!socialId || socialId->empty())
    return serviceError(ServiceErrorCode::InvalidCredentials, "The social network refused the access token");
  return guarded([&]() -> Result<LoginResult> {
    AccountRow fields;
    fields.socialId = *socialId;
    // Moving fields is fine here, unlike in loginWithCustomId, because the value passed is
    // socialId's own string and not a part of the row.
    return findOrCreate(AccountKey::SocialId, *socialId, createAccount, std::move(fields));
  });
}

Result<LoginResult> Backend::registerUser(std::string_view titleId, std::string_view email, std::string_view password) {
  if (auto e = checkTitle(titleId)) return *e;
  if (auto e = checkEmail(email, settings_.limits.maxEmailBytes)) return *e;
  if (auto e = checkPasswordLength(password, settings_.limits)) return *e;
  const auto taken = [] { return serviceError(ServiceErrorCode::AlreadyExists, "Email address already exists"); };
  return guarded([&]() -> Result<LoginResult> {
    if (store_.findAccount(AccountKey::Email, email)) return taken();  // before paying for a hash
    auto hash = hasher_.hash(password);
    if (!hash) return serviceError(ServiceErrorCode::StorageFailure, "The password could not be hashed");
    // The hash is made once, before the loop, because it is costly and does not depend on the
    // player id. When createAccount reports a conflict and the address is still free, the id must
    // have been taken and the next turn draws another. An existing account is never signed in to
    // from here, unlike in findOrCreate.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
      AccountRow row;
      row.email = std::string(email);
      row.passwordHash = *hash;
      row.playerId = newPlayerId();
      row.displayName = row.playerId;
      row.createdAtMs = clock_.nowMillis();
      if (auto no = store_.createAccount(row)) return finishLogin(*no, row.playerId, true);
      if (store_.findAccount(AccountKey::Email, email)) return taken();  // a racing registration won
    }
    return serviceError(ServiceErrorCode::StorageFailure, "The account could not be created");
  });
}

Result<> Backend::sendRecoveryEmail(std::string_view titleId, std::string_view email) {
  if (auto e = checkTitle(titleId)) return *e;
  if (auto e = checkEmail(email, settings_.limits.maxEmailBytes)) return *e;
  // Known and unknown addresses are answered alike, and cost alike (one mail, one commit), so that the
  // answer does not tell which addresses have accounts; only the mailbox's owner learns it.
  return guarded([&]() -> Result<> {
    auto row = store_.findAccount(AccountKey::Email, email);
    OutboxMessage mail;
    // For a known account the mail goes to the address on record, not to the one typed in, should
    // the two be spelled differently.
    mail.recipient = row ? row->email : std::string(email);
    mail.subject = "Tumbledash password reset";
    mail.createdAtMs = clock_.nowMillis();
    // The code and the mail that carries it are stored as one unit: a failure leaves neither a
    // code nobody receives nor a mail whose code does not work.
    store_.transaction([&] {
      if (row) {
        const std::string code = credentials_.issue(CredentialKind::RecoveryCode, row->no, row->playerId, email,
                                                    settings_.recoveryCodeLifetimeMs);
        // The lifetime is divided in whole minutes, so 900000 ms reads as 15 and 90000 ms as 1; a
        // lifetime below one minute would read as 0.
        mail.body = fmt::format(
            "Someone asked to reset the password of the Tumbledash account of this address.\n"
            "Your reset code: {}\nIt is valid for {} minutes. If it was not you, ignore this message.\n",
            code, settings_.recoveryCodeLifetimeMs / 60000);
      } else {
        mail.body =
            "Someone asked to reset the password of a Tumbledash account of this address, but no account uses "
            "this address. If it was not you, ignore this message.\n";
      }
      store_.appendOutbox(mail);
    });
    return {};
  });
}

Result<> Backend::resetPasswordWithCode(std::string_view code, std::string_view newPassword) {
  // Needs no session: the recovery code itself names the account. The length is checked first, so
  // a password of unsuitable length ends the call before the code is even looked up.
  if (auto e = checkPasswordLength(newPassword, settings_.limits)) return *e;
  return guarded([&]() -> Result<> {
    auto holder = credentials_.check(CredentialKind::RecoveryCode, code);
    if (!holder) return serviceError(ServiceErrorCode::InvalidCredentials, "The recovery code is unknown or expired");
    auto hash = hasher_.hash(newPassword);
    if (!hash) return serviceError(ServiceErrorCode::StorageFailure, "The password could not be hashed");
    // Whoever held a session or token of the old password holds nothing now (the code goes with them), on
    // every node (CredentialRegistry).
    credentials_.revokeAccount(holder->account, {}, [&] { store_.setPasswordHash(holder->account, *hash); });
    return {};
  });
}

// ------------------------------------------------------------------------------------ signed-in calls

Result<> Backend::linkSocialAccount(std::string_view session, std::string_view accessToken, bool force) {
  if (auto e = checkText("Access token", accessToken, 1, 4096)) return *e;
  return guarded([&]() -> Result<> {
    // The session is checked before the verifier is asked, so the social network is not bothered
    // for callers who are not signed in.
    auto account = sessionAccount(session);
    if (!account) return account.error();
    if (!social_) return serviceError(ServiceErrorCode::NotConfigured, "Social login is not available");
    auto socialId = social_->socialUserIdFor(accessToken);
    if (!socialId || socialId->empty())
      return serviceError(ServiceErrorCode::InvalidCredentials, "The social network refused the access token");
    // Linking the id that the account already holds passes and binds it again. An id held by
    // another player is refused unless force is set; with force, bindSocialId is called while the
    // other account still holds the id, so it has to cope with that.
    auto holder = store_.findAccount(AccountKey::SocialId, *socialId);
    if (holder && holder->no != account->no && !force)
      return serviceError(ServiceErrorCode::AlreadyExists, "This social account is linked to another player");
    store_.bindSocialId(account->no, *socialId);
    return {};
  });
}

Result<std::string> Backend::updateDisplayName(std::string_view session, std::string_view name) {
  if (auto e = checkText("Display name", name, 1, settings_.limits.maxDisplayNameBytes)) return *e;
  return guarded([&]() -> Result<std::string> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    // A display name is the player's own id or a name that no player id can be: another account's id (or
    // anything shaped like one, so a later account cannot be named either) is refused.
    if (name != account->playerId) {
      // Two tests, because each catches what the other may miss: the lookup finds ids in use
      // whatever their shape, and the pattern also refuses ids that nobody has yet. The comparison
      // above is exact, so a player's own hexadecimal id typed in lower case is refused too.
      const auto holder = store_.findAccount(AccountKey::PlayerId, name);
      if ((holder && holder->no != account->no) || looksLikePlayerId(name))
        return serviceError(ServiceErrorCode::InvalidRequest, "Display name must not be a player id");
    }
    // The store comes first: if it throws, the leaderboards are not told of a name that was not
    // saved. They must be told, since leaderboard rows take their display names from them.
    store_.setDisplayName(account->no, name);
    leaderboards_.renamed(account->no, name);
    return std::string(name);
  });
}

Result<UserData> Backend::getUserData(std::string_view session, std::string_view playerId) {
  if (auto e = checkText("Player id", playerId, 1, 64)) return *e;
  return guarded([&]() -> Result<UserData> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    auto target = store_.findAccount(AccountKey::PlayerId, playerId);
    if (!target) return serviceError(ServiceErrorCode::NotFound, "Player not found");
    // The owner gets the whole record and anyone else just its public keys. Private keys are left
    // out silently, so a caller cannot tell a private key from one that does not exist.
    const bool own = target->no == account->no;
    UserData out;
    for (auto& [key, stored] : store_.readUserData(target->no))
      if (own || stored.isPublic) out.emplace(key, UserDataRecord{std::move(stored.value), stored.isPublic});
    return out;
  });
}

Result<> Backend::updateUserData(std::string_view session, const std::map<std::string, std::string>& data,
                                 UserDataPermission permission) {
  const BackendLimits& limits = settings_.limits;
  if (data.size() > limits.maxKeysPerUpdate)
    return serviceError(ServiceErrorCode::InvalidRequest,
                        fmt::format("At most {} keys can be written at once", limits.maxKeysPerUpdate));
  // The whole batch is checked before anything is written, so one bad key or value refuses all of
  // it. The permission applies to every key in the call; public and private keys therefore need
  // separate calls.
  std::vector<UserDataWrite> writes;
  writes.reserve(data.size());
  for (const auto& [key, value] : data) {
    if (auto e = checkText("Record key", key, 1, limits.maxKeyBytes)) return *e;
    if (auto e = checkText(fmt::format("Value of {}", key), value, 0, limits.maxValueBytes, true)) return *e;
    writes.push_back(UserDataWrite{key, value, permission == UserDataPermission::Public});
  }
  return guarded([&]() -> Result<> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    // Comes after the session check on purpose: an empty update is a success for a signed-in
    // player and still an error for anyone else.
    if (writes.empty()) return {};
    // Only the store can apply the limit per player, as it depends on the keys already in the
    // record; the checks above see just this batch.
    if (store_.writeUserData(account->no, writes, clock_.nowMillis(), limits.maxKeysPerPlayer) ==
        WriteOutcome::LimitExceeded)
      return serviceError(ServiceErrorCode::LimitExceeded,
                          fmt::format("A record holds at most {} keys", limits.maxKeysPerPlayer));
    return {};
  });
}

Result<std::string> Backend::checkStatisticName(std::string_view statistic) const {
  if (statistic.empty() || statistic.size() > settings_.limits.maxStatisticNameBytes)
    return serviceError(ServiceErrorCode::InvalidRequest,
                        fmt::format("Statistic name must have 1 to {} bytes", settings_.limits.maxStatisticNameBytes));
  // For example, "wins.2v2" passes while "wins/2" and "total wins" do not. The cast keeps
  // std::isalnum defined for bytes above 127.
  for (char c : statistic)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
      return serviceError(ServiceErrorCode::InvalidRequest,
                          "Statistic name may hold only letters, digits, '_', '-' and '.'");
  return std::string(statistic);
}

Result<> Backend::updateStatistics(std::string_view session, const std::vector<StatisticUpdate>& statistics) {
  if (statistics.size() > settings_.limits.maxStatisticsPerUpdate)
    return serviceError(ServiceErrorCode::InvalidRequest, fmt::format("At most {} statistics can be written at once",
                                                                      settings_.limits.maxStatisticsPerUpdate));
  // All names are checked and copied before the session is looked at, so one bad name refuses the
  // whole update with nothing written.
  std::vector<std::pair<std::string, int64_t>> values;
  for (const StatisticUpdate& s : statistics) {
    auto name = checkStatisticName(s.statisticName);
    if (!name) return name.error();
    values.emplace_back(std::move(name.value()), s.value);
  }
  return guarded([&]() -> Result<> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    if (values.empty()) return {};
    // The answer of write is passed on as it is, because the leaderboards apply a limit of their
    // own, maxStatistics, given to them in the constructor.
    return leaderboards_.write(account->no, values);
  });
}

Result<std::vector<LeaderboardEntry>> Backend::named(const std::vector<RankedValue>& ranked) {
  std::vector<AccountNo> numbers;
  numbers.reserve(ranked.size());
  // The names are fetched in one call for all rows. The loop below pairs them by index, so names()
  // must return one entry per number, in the same order. A row left out does not renumber the
  // others, as each carries its own position.
  for (const RankedValue& r : ranked) numbers.push_back(r.account);
  auto names = leaderboards_.names(numbers);
  std::vector<LeaderboardEntry> out;
  out.reserve(ranked.size());
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    if (!names[i]) continue;  // accounts are never deleted; kept for safety
    out.push_back(LeaderboardEntry{names[i]->playerId, names[i]->displayName, static_cast<int>(ranked[i].position),
                                   static_cast<int32_t>(ranked[i].value)});
  }
  return out;
}

Result<std::vector<LeaderboardEntry>> Backend::leaderboardQuery(
    std::string_view session, std::string_view statistic, int maxCount,
    const std::function<std::vector<RankedValue>(const std::string&, const Account&, std::size_t)>& rows) {
  // The frame shared by both leaderboard calls: it checks the name, the count and the session, and
  // leaves to rows which part of the ranking is read. rows runs inside guarded(), so a StoreError
  // thrown there also becomes an error result.
  auto name = checkStatisticName(statistic);
  if (!name) return name.error();
  // Testing for less than 1 first keeps a negative count away from the conversion to an unsigned
  // type, where -1 would become a huge number.
  if (maxCount < 1 || static_cast<std::size_t>(maxCount) > settings_.limits.maxLeaderboardCount)
    return serviceError(ServiceErrorCode::InvalidRequest,
                        fmt::format("Leaderboard count must be 1 to {}", settings_.limits.maxLeaderboardCount));
  return guarded([&]() -> Result<std::vector<LeaderboardEntry>> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    return named(rows(name.value(), account.value(), static_cast<std::size_t>(maxCount)));
  });
}

Result<std::vector<LeaderboardEntry>> Backend::getLeaderboard(std::string_view session, std::string_view statistic,
                                                              int maxCount) {
  // The account goes unused because the top of the list is the same for everyone, but the caller
  // still needs a valid session.
  return leaderboardQuery(session, statistic, maxCount, [&](const std::string& name, const Account&, std::size_t n) {
    return leaderboards_.top(name, n);
  });
}

Result<std::vector<LeaderboardEntry>> Backend::getLeaderboardAroundPlayer(std::string_view session,
                                                                          std::string_view statistic, int maxCount) {
  return leaderboardQuery(session, statistic, maxCount,
                          [&](const std::string& name, const Account& account, std::size_t n) {
                            return leaderboards_.around(name, account.no, n);
                          });
}

Result<std::vector<FriendInfo>> Backend::getFriendsList(std::string_view session, bool /*includeSocialFriends*/) {
  return guarded([&]() -> Result<std::vector<FriendInfo>> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    std::vector<FriendInfo> out;
    for (AccountName& f : store_.friends(account->no))
      out.push_back(FriendInfo{std::move(f.playerId), std::move(f.displayName)});
    return out;
  });
}

Result<> Backend::addFriend(std::string_view session, std::string_view friendPlayerId) {
  if (auto e = checkText("Friend's player id", friendPlayerId, 1, 64)) return *e;
  return guarded([&]() -> Result<> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    auto target = store_.findAccount(AccountKey::PlayerId, friendPlayerId);
    if (!target) return serviceError(ServiceErrorCode::NotFound, "Player not found");
    // Compares account numbers after the lookup, not the id texts, so it holds however the id was
    // written.
    if (target->no == account->no) return serviceError(ServiceErrorCode::InvalidRequest, "A player cannot add itself");
    // Every outcome is named and there is no default, so a compiler can warn when a new one is
    // added. LimitExceeded leaves the switch for the return below, which also gives the function a
    // result on every path.
    switch (store_.addFriend(account->no, target->no, settings_.limits.maxFriends)) {
      case FriendAddOutcome::Added: return {};
      case FriendAddOutcome::AlreadyFriend: return serviceError(ServiceErrorCode::AlreadyExists, "Already a friend");
      case FriendAddOutcome::LimitExceeded: break;
    }
    return serviceError(ServiceErrorCode::LimitExceeded,
                        fmt::format("A friends list holds at most {} players", settings_.limits.maxFriends));
  });
}

Result<> Backend::removeFriend(std::string_view session, std::string_view friendPlayerId) {
  if (auto e = checkText("Friend's player id", friendPlayerId, 1, 64)) return *e;
  return guarded([&]() -> Result<> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    auto target = store_.findAccount(AccountKey::PlayerId, friendPlayerId);
    // An unknown player and a player who is not on the list get the same answer. The order of the
    // test matters too: without a target there is no number to remove.
    if (!target || !store_.removeFriend(account->no, target->no))
      return serviceError(ServiceErrorCode::NotFound, "Not a friend");
    return {};
  });
}

Result<std::string> Backend::getRoomServiceToken(std::string_view session, std::string_view appId) {
  if (auto e = checkText("Application id", appId, 1, settings_.limits.maxAppIdBytes)) return *e;
  if (!settings_.roomAppId.empty() && appId != settings_.roomAppId)
    return serviceError(ServiceErrorCode::InvalidRequest, "Unknown application id");
  return guarded([&]() -> Result<std::string> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    // The application id is stored as the token's scope, which verifyAccessToken compares later.
    // The token has a lifetime of its own, separate from that of the session it was asked with.
    return credentials_.issue(CredentialKind::RoomToken, account->no, account->playerId, appId,
                              settings_.roomTokenLifetimeMs);
  });
}

Result<> Backend::changePassword(std::string_view session, std::string_view currentPassword,
                                 std::string_view newPassword) {
  // As in loginWithEmail, an over-long password is answered as wrong before any hashing.
  if (currentPassword.size() > settings_.limits.maxPasswordBytes)
    return serviceError(ServiceErrorCode::InvalidCredentials, "The current password is wrong");
  if (auto e = checkPasswordLength(newPassword, settings_.limits)) return *e;
  return guarded([&]() -> Result<> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    // The session yields only the account number and player id, so the row is read for its hash
    // and address. Accounts made by a guest or social login have no password and are turned away
    // here.
    auto row = store_.accountByNo(account->no);
    if (!row || row->passwordHash.empty())
      return serviceError(ServiceErrorCode::InvalidRequest, "This account has no password");
    // This is the key that loginWithEmail uses, so failures in both places count together, and
    // guessing here cannot go around the wait imposed on logins.
    const std::string throttleKey = lowerAscii(row->email);
    if (int64_t wait = throttle_.waitMillis(throttleKey); wait > 0)
      return serviceError(ServiceErrorCode::TooManyAttempts, "Too many failed attempts",
                          fmt::format("Try again in {} s", (wait + 999) / 1000));
    if (!hasher_.verify(row->passwordHash, currentPassword)) {
      throttle_.recordFailure(throttleKey);
      return serviceError(ServiceErrorCode::InvalidCredentials, "The current password is wrong");
    }
    throttle_.recordSuccess(throttleKey);
    // Hashing happens before anything is revoked, so if it fails the old password and the sessions
    // stay as they were.
    auto hash = hasher_.hash(newPassword);
    if (!hash) return serviceError(ServiceErrorCode::StorageFailure, "The password could not be hashed");
    // One unit: the new password never lives beside sessions of the old one. The room tokens are the
    // account's, not a session's, so they all go: the caller asks for a new one.
    credentials_.revokeAccount(account->no, session, [&] { store_.setPasswordHash(account->no, *hash); });
    return {};
  });
}

Result<> Backend::signOut(std::string_view session) {
  return guarded([&]() -> Result<> {
    auto account = sessionAccount(session);
    if (!account) return account.error();
    // Revokes by account number and not by the ticket given, so the account's sessions on other
    // devices end as well.
    credentials_.revokeAccount(account->no);
    return {};
  });
}

// The hubs need a plain yes or no, so a storage failure counts as no. The token must belong to
// exactly this user: one issued for application "a" passes when asked for "a" or for no
// application at all, and fails for "b". An empty user id is refused before the comparison.
bool Backend::verifyAccessToken(std::string_view userId, std::string_view token, std::string_view appId) {
  try {
    auto holder = credentials_.check(CredentialKind::RoomToken, token);
    return holder && !userId.empty() && holder->playerId == userId && (appId.empty() || holder->scope == appId);
  } catch (const StoreError&) {
    return false;
  }
}

// A storage failure also gives an empty list, so an empty result does not prove that no mail is
// waiting.
std::vector<OutboxMessage> Backend::outbox() {
  try {
    return store_.outbox();
  } catch (const StoreError&) {
    return {};
  }
}

}  // namespace td
