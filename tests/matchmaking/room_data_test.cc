// The data of matchmaking rooms: match keys, private room codes, the room properties a creator writes and a
// device reads back (with what another device may have put there), and the opponent records.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/rule_variant.h"
#include "online/match_key.h"
#include "online/opponent_record.h"
#include "online/private_room_code.h"
#include "online/room_properties.h"
#include "platform/engine/random.h"

namespace td::online {
namespace {

// A key is the mode's name, the type's name and the stake in decimal, joined directly. Public
// rooms carry it as property "m" and are searched by it, so two different choices with equal keys
// would seat players at the wrong table.
TEST(MatchKey, NamesModeTypeAndStakeWithNothingBetween) {
  struct Case {
    MyGameMode mode;
    MyGameType type;
    int stake;
    const char* key;
  };
  const std::vector<Case> cases = {
      {MyGameMode::Classic, MyGameType::TwoPlayer, 1000, "ClassicTwoPlayer1000"},
      {MyGameMode::Master, MyGameType::FourPlayer, 500, "MasterFourPlayer500"},
      {MyGameMode::Quick, MyGameType::TwoPlayer, 5000000, "QuickTwoPlayer5000000"},
      {MyGameMode::Classic, MyGameType::Private, 0, "ClassicPrivate0"},
  };
  for (auto& c : cases) EXPECT_EQ(matchKey(c.mode, c.type, c.stake), c.key);
  // Keys that must never meet: every variant of the table, both public kinds, the listed stakes.
  std::set<std::string> distinct;
  // Walks the variant table itself, so a variant added there is covered here without a change. Its
  // row name must equal the mode's name, as the key is built from that name.
  for (const board::RuleVariantRow& row : board::kRuleVariants) {
    EXPECT_EQ(modeName(row.mode), row.name);
    for (auto type : {MyGameType::TwoPlayer, MyGameType::FourPlayer})
      for (int stake : {500, 2000, 10000, 50000}) distinct.insert(matchKey(row.mode, type, stake));
  }
  // A set drops duplicates, so the size matches only if no two combinations share a key. With
  // three variants, for example, 3 * 2 * 4 = 24 keys must remain.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(board::kRuleVariantCount) * 2u * 4u);
}

// The fixed seed makes every run draw the same codes, so the statistical bounds below cannot fail
// now and then.
TEST(PrivateRoomCode, EightUniformDigits) {
  Random random(42);
  std::vector<int> perDigit(10, 0);
  // One row of ten counters for each position, so that a bias at a single position is not evened
  // out by the others.
  std::vector<std::vector<int>> perPosition(kPrivateRoomCodeLength, std::vector<int>(10, 0));
  // Each digit is expected 5000 / 10 = 500 times at a position, give or take 5000 / 25 = 200, so
  // 300 to 700 pass. Codes drawn as plain numbers without leading zeros would leave the count of 0
  // at the first position at nothing and fail.
  const int codes = 5000;
  for (int i = 0; i < codes; ++i) {
    const std::string code = drawPrivateRoomCode(random);
    // Must stop the test on failure: the characters are used as indexes just below, and a short
    // code or a non-digit would reach outside the counters.
    ASSERT_TRUE(isPrivateRoomCode(code)) << code;
    for (int p = 0; p < kPrivateRoomCodeLength; ++p) ++perPosition[p][code[p] - '0'];
  }
  // Every digit at every position, leading zeros included, about a tenth of the time.
  for (int p = 0; p < kPrivateRoomCodeLength; ++p)
    for (int d = 0; d < 10; ++d) EXPECT_NEAR(perPosition[p][d], codes / 10, codes / 25) << "position " << p << " digit " << d;
}

TEST(PrivateRoomCode, Recognition) {
  for (const char* good : {"00000000", "12345678", "99999999"}) EXPECT_TRUE(isPrivateRoomCode(good)) << good;
  // Several of these are eight characters long, such as the ones with a minus sign or a space, so
  // length alone does not decide. A number parser might accept some of them, but each character
  // has to be a digit.
  for (const char* bad : {"", "1234567", "123456789", "1234567a", " 1234567", "-1234567", "1234 678"})
    EXPECT_FALSE(isPrivateRoomCode(bad)) << bad;
}

TEST(RoomProperties, PublicRoomAsCreated) {
  const RoomOptions o = publicRoomOptions("ClassicFourPlayer500", "1,2;2.0,2.1", 3, 4);
  EXPECT_EQ(o.maxPlayers, 4);
  EXPECT_TRUE(o.isOpen);
  EXPECT_TRUE(o.isVisible);
  // These are the properties the lobby is told about. The bot plan and the first player are left
  // out and are read only from the room's own properties.
  EXPECT_EQ(o.lobbyProperties, (std::vector<std::string>{"m", "v"}));
  EXPECT_EQ(o.customProperties.at("m"), PropertyValue(std::string("ClassicFourPlayer500")));
  EXPECT_EQ(o.customProperties.at("bt"), PropertyValue(std::string("1,2;2.0,2.1")));
  // The comparison includes the stored type, so the number has to be written as a 64-bit integer,
  // the type the readers expect.
  EXPECT_EQ(o.customProperties.at("fp"), PropertyValue(int64_t{3}));
  EXPECT_EQ(o.customProperties.count("v"), 0u);  // listed, never given a value
  // The search names the match key alone. Adding the plan or the first player would keep apart
  // rooms that ought to meet.
  EXPECT_EQ(publicSearchProperties("X"), (Properties{{"m", std::string("X")}}));
}

TEST(RoomProperties, PrivateRoomAsCreated) {
  const RoomOptions o = privateRoomOptions(2000, MyGameMode::Quick);
  EXPECT_EQ(o.maxPlayers, 4);
  // Stake and mode are listed for the lobby because a joiner needs them before entering: the stake
  // is held against its coins first.
  EXPECT_EQ(o.lobbyProperties, (std::vector<std::string>{"pc", "rt"}));
  EXPECT_EQ(o.customProperties.at("pc"), PropertyValue(int64_t{2000}));
  // The mode travels as its number, 2 for Quick.
  EXPECT_EQ(o.customProperties.at("rt"), PropertyValue(int64_t{2}));
  // What is written reads back the same.
  const PrivateListing l = readPrivateListing(o.customProperties);
  EXPECT_EQ(l.stake, 2000);
  EXPECT_EQ(l.mode, MyGameMode::Quick);
  EXPECT_TRUE(l.problems.empty());
}

// A private room of every variant reads back as that variant, whether looked up by its code or entered.
TEST(RoomProperties, EveryVariantsPrivateRoomReadsBack) {
  for (const board::RuleVariantRow& row : board::kRuleVariants) {
    const RoomOptions o = privateRoomOptions(500, row.mode);
    // Two readers take the same properties: this one serves the lookup by code and gives stake and
    // mode, while the entry reader below serves a device already going in. Both must agree on the
    // mode.
    const PrivateListing l = readPrivateListing(o.customProperties);
    EXPECT_EQ(l.mode, row.mode) << row.name;
    EXPECT_EQ(l.stake, 500) << row.name;
    EXPECT_TRUE(l.problems.empty()) << row.name << ": " << (l.problems.empty() ? "" : l.problems[0]);
    const RoomEntry e = readRoomEntry(o.customProperties);
    EXPECT_EQ(e.mode, row.mode) << row.name;
    EXPECT_TRUE(e.problems.empty()) << row.name << ": " << (e.problems.empty() ? "" : e.problems[0]);
  }
  // Just outside the table: no mode, and the log line names the range of the table's mode numbers.
  const int64_t last = board::kRuleVariantCount - 1;
  // The nearest values on either side: with three variants the last number is 2, so -1 and 3 are
  // tried.
  for (int64_t outside : {int64_t{-1}, last + 1}) {
    // The stake is absent here as well, yet only one problem is expected below: a missing property
    // is not reported, only an unusable one.
    const PrivateListing l = readPrivateListing({{"rt", outside}});
    EXPECT_EQ(l.mode, std::nullopt) << outside;
    ASSERT_EQ(l.problems.size(), 1u) << outside;
    EXPECT_EQ(l.problems[0], "Room property \"rt\" = \"" + std::to_string(outside) +
                                 "\" is not a number from 0 to " + std::to_string(last) + ": ignored");
  }
}

// What a device entering a room reads, including what a foreign or damaged room may hold.
TEST(RoomProperties, EntryReadsOnlyUsableValues) {
  // An empty mode means that the room names none, which is normal for a public table, so it does
  // not count as a problem by itself.
  struct Case {
    const char* what;
    Properties props;
    std::optional<MyGameMode> mode;
    bool hasPlan;
    int firstPlayer;
    size_t problems;
  };
  // A bad value costs only its own field and adds one problem. Seats run from 0 to 3, so a first
  // player of 4 falls back to 0 with a problem, while an absent one gives 0 silently. Decimal text
  // is accepted as a number: "3" reads as 3.
  const std::vector<Case> cases = {
      {"public room", {{"m", std::string("k")}, {"bt", std::string("1;2.0")}, {"fp", int64_t{2}}}, std::nullopt, true, 2, 0},
      {"fp absent", {{"bt", std::string("1;2.0")}}, std::nullopt, true, 0, 0},
      {"fp as decimal text", {{"fp", std::string("3")}}, std::nullopt, false, 3, 0},
      {"fp negative", {{"fp", int64_t{-1}}}, std::nullopt, false, 0, 1},
      {"fp past the seats", {{"fp", int64_t{4}}}, std::nullopt, false, 0, 1},
      {"fp not a number", {{"fp", std::string("two")}}, std::nullopt, false, 0, 1},
      {"private room", {{"pc", int64_t{500}}, {"rt", int64_t{1}}}, MyGameMode::Master, false, 0, 0},
      {"rt unknown mode", {{"rt", int64_t{7}}}, std::nullopt, false, 0, 1},
      {"bt not a text", {{"bt", int64_t{5}}}, std::nullopt, false, 0, 1},
      {"nothing", {}, std::nullopt, false, 0, 0},
  };
  for (auto& c : cases) {
    const RoomEntry e = readRoomEntry(c.props);
    EXPECT_EQ(e.mode, c.mode) << c.what;
    // Only the presence of a plan is compared, not its contents. A number under "bt" gives no plan
    // at all.
    EXPECT_EQ(e.botPlan.has_value(), c.hasPlan) << c.what;
    EXPECT_EQ(e.firstPlayer, c.firstPlayer) << c.what;
    EXPECT_EQ(e.problems.size(), c.problems) << c.what;
  }
}

// A stake another device put in its room decides what this device pays: a negative or unreadable one must
// never pass as a stake.
TEST(RoomProperties, PrivateListingStake) {
  // The stake is optional so that "none readable" stays apart from 0, which is a valid stake.
  struct Case {
    Properties props;
    std::optional<int> stake;
  };
  // 2147483647 is the largest 32-bit int. One more has to be refused before narrowing, as it would
  // typically wrap to a negative stake. Text that is a plain number is accepted, so "2000" reads
  // as 2000.
  const std::vector<Case> cases = {
      {{{"pc", int64_t{0}}}, 0},
      {{{"pc", int64_t{5000000}}}, 5000000},
      {{{"pc", std::string("2000")}}, 2000},
      {{{"pc", int64_t{2147483647}}}, 2147483647},
      {{{"pc", int64_t{2147483648}}}, std::nullopt},
      {{{"pc", int64_t{-500}}}, std::nullopt},
      {{{"pc", std::string("lots")}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(readPrivateListing(cases[i].props).stake, cases[i].stake) << "case " << i;
}

// Builds a record from just the listed keys, so a key left out of a case is really absent and not
// an empty value.
UserData record(std::initializer_list<std::pair<const char*, const char*>> values) {
  UserData r;
  for (auto& [k, v] : values) r[k] = UserDataRecord{v, true};
  return r;
}

TEST(OpponentRecord, WhoIsShownAndHow) {
  // The fields after the shown flag matter only when that flag is true; for a refused record they
  // are fillers and are not compared.
  struct Case {
    const char* what;
    UserData rec;
    bool shown;
    std::string name;
    bool social;
    int avatarIndex;
    bool download;
  };
  // A record without a login type is refused, and so is a guest without a name; other logins
  // without one get the fallback name. The index must be a whole non-negative number, so "9x"
  // gives 0 and not 9. The index "fb" selects the social picture, but it is downloaded only with a
  // usable web address: a local file path is not fetched, and an address beside a built-in avatar
  // is ignored.
  const std::vector<Case> cases = {
      {"guest", record({{"LoggedType", "Guest"}, {"PlayerName", "Guest123456"}, {"AvatarIndex", "5"}}), true, "Guest123456", false, 5, false},
      {"no LoggedType", record({{"PlayerName", "Ann"}, {"AvatarIndex", "1"}}), false, "", false, 0, false},
      {"guest without name", record({{"LoggedType", "Guest"}, {"AvatarIndex", "1"}}), false, "", false, 0, false},
      {"social without name", record({{"LoggedType", "Facebook"}, {"AvatarIndex", "2"}}), true, kUnnamedOpponent, false, 2, false},
      {"social picture", record({{"LoggedType", "Facebook"}, {"PlayerName", "Bo"}, {"AvatarIndex", "fb"}, {"PlayerAvatarUrl", "https://pics.example/bo.png"}}), true, "Bo", true, 0, true},
      {"social picture, no address", record({{"LoggedType", "Facebook"}, {"PlayerName", "Bo"}, {"AvatarIndex", "fb"}}), true, "Bo", true, 0, false},
      {"local file as picture", record({{"LoggedType", "Facebook"}, {"PlayerName", "Bo"}, {"AvatarIndex", "fb"}, {"PlayerAvatarUrl", "file:///etc/passwd"}}), true, "Bo", true, 0, false},
      {"address but built-in avatar", record({{"LoggedType", "Facebook"}, {"PlayerName", "Bo"}, {"AvatarIndex", "3"}, {"PlayerAvatarUrl", "https://x/y.png"}}), true, "Bo", false, 3, false},
      {"avatar index garbage", record({{"LoggedType", "EmailAccount"}, {"PlayerName", "Cy"}, {"AvatarIndex", "9x"}}), true, "Cy", false, 0, false},
      {"avatar index negative", record({{"LoggedType", "EmailAccount"}, {"PlayerName", "Cy"}, {"AvatarIndex", "-3"}}), true, "Cy", false, 0, false},
      {"no avatar index", record({{"LoggedType", "EmailAccount"}, {"PlayerName", "Cy"}}), true, "Cy", false, 0, false},
  };
  for (auto& c : cases) {
    auto p = readOpponentRecord(c.rec);
    ASSERT_EQ(p.has_value(), c.shown) << c.what;
    // A refused record has nothing to compare, and reading through an empty optional is undefined.
    if (!p) continue;
    EXPECT_EQ(p->name, c.name) << c.what;
    EXPECT_EQ(p->socialAvatar, c.social) << c.what;
    EXPECT_EQ(p->avatarIndex, c.avatarIndex) << c.what;
    // Whether to download is asked of the record and not stored in a case-like flag: it has to
    // hold back both for a missing address and for a built-in avatar.
    EXPECT_EQ(p->downloadAvatar(), c.download) << c.what;
  }
}

}  // namespace
}  // namespace td::online
