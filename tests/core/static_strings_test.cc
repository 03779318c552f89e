// StaticStrings and the settings behind its operator identifiers: the tables that must stay paired, texts
// that must survive storage, and how the configuration file and the environment override the defaults.
#include "core/static_strings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "core/game_settings.h"
#include "core/gdpr_strings.h"
#include "platform/engine/engine.h"
#include "test_support.h"

namespace td {
namespace {

// Counts start positions, resuming one character after each hit, so overlapping hits count too:
// "aa" in "aaa" gives 2. The result is unsigned, which is why the expected counts below carry a u.
size_t occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(StaticStringsTest, TablesAndTextsHoldTheirFixedValues) {
  // Stakes: number and label always describe the same stake.
  const std::pair<int, const char*> stakes[] = {{500, "500"},     {2000, "2000"},  {10000, "10k"},  {50000, "50k"},
                                                {250000, "250k"}, {1000000, "1M"}, {2000000, "2M"}, {5000000, "5M"}};
  // The loop is bounded by kBidCount, not by the table above, so stakes needs a row for each
  // stake: when one is added, extend the table together with the constant.
  for (int i = 0; i < StaticStrings::kBidCount; ++i) {
    EXPECT_EQ(StaticStrings::bidValues[i], stakes[i].first) << i;
    EXPECT_EQ(StaticStrings::bidValuesStrings[i], stakes[i].second) << i;
  }
  // One more chat pack than emoji packs; the prices of the packs they share are equal.
  EXPECT_EQ(StaticStrings::chatPrices.size(), StaticStrings::emojisPrices.size() + 1);
  // back() reads whatever stands last, so appending a pack to either list changes what these two
  // lines compare.
  EXPECT_EQ(StaticStrings::chatPrices.back(), 250000);
  EXPECT_EQ(StaticStrings::emojisPrices.back(), 100000);
  // Chat: six packs of six phrases; the colon-bar emoticon and the apostrophes survive.
  EXPECT_EQ(StaticStrings::chatNames[1], "Emoticons");
  // Indexes are pack first, then phrase, both from zero: [1][5] is the last phrase of the second
  // pack, the one chatNames[1] calls "Emoticons".
  EXPECT_EQ(StaticStrings::chatMessagesExtended[1][5], ":|");
  EXPECT_EQ(StaticStrings::chatMessagesExtended[3][3], "O'RLY?!");
  EXPECT_EQ(StaticStrings::chatMessagesExtended[5][5], "Of course");
  EXPECT_EQ(StaticStrings::chatMessages.front(), "Please don't kill");
  EXPECT_EQ(StaticStrings::chatMessages[10], "Remove Blockade");
  EXPECT_EQ(StaticStrings::chatMessages.back(), "Nice move");
  // The product title stands in each shared text, twice in the screenshot text.
  EXPECT_EQ(occurrences(StaticStrings::socialShareLinkTitle, "Tumbledash"), 1u);
  // An exact count catches a title that was dropped as well as one that was pasted in twice.
  EXPECT_EQ(occurrences(StaticStrings::SharePrivateLinkMessage, "Tumbledash"), 1u);
  EXPECT_EQ(occurrences(StaticStrings::SharePrivateLinkMessage2, "Tumbledash"), 1u);
  EXPECT_EQ(occurrences(StaticStrings::ShareScreenShotText, "Tumbledash"), 2u);
  // Local settings keys are what Prefs already holds on installed devices.
  EXPECT_EQ(StaticStrings::FriendsRequestesKey, "EnableFriendsRequestes");
  // The spelling "Requestes" is part of the key. Correcting it would look up another key, and a
  // value stored under this one would no longer be found.
  EXPECT_EQ(StaticStrings::PrivateRoomKey, "EnablePrivateRoomRequestes");
  EXPECT_EQ(GDPR_Strings::playerPrefsKey, "GDPR_Dialog_Key");
  EXPECT_EQ(StaticStrings::leaderboardName, "coinsLeaderboard");
}

// Answers null for each name, so variables set on the machine that runs the tests can't change a
// result.
const GameSettings::EnvReader kNoEnv = [](const char*) -> const char* { return nullptr; };

TEST(GameSettingsTest, DefaultsHaveTheFormOfRealIdentifiers) {
  // No folder, no log and no variables: this call is how the tests here obtain the plain defaults.
  const GameSettings s = GameSettings::load({}, nullptr, kNoEnv);
  // regex_match must cover the whole text, so this means exactly five upper-case hex digits:
  // "A1B2C" fits, while "a1b2c" or a sixth digit would fail.
  EXPECT_TRUE(std::regex_match(s.BackendTitleId, std::regex("[0-9A-F]{5}")));
  const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(s.RoomServiceAppId, guid));
  EXPECT_EQ(s.ChatServiceAppId, s.RoomServiceAppId);
  EXPECT_TRUE(std::regex_match(s.adUnitId, std::regex(R"(ca-app-pub-\d{16}/\d{10})")));
  EXPECT_EQ(s.addCoinsHackString, "Trick:PutMoney");
}

class GameSettingsFileTest : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of the statement, so the text is on disk before load()
  // reads it. Opening truncates, so a second call replaces the earlier file.
  void writeFile(const std::string& text) { std::ofstream(dir.path() / GameSettings::kFileName) << text; }
  testing::TempDir dir;
  Log log;
  // Attached to log and therefore declared after it: members end in reverse order, so the sink
  // goes before the log it listens to.
  MemoryLogSink lines{log};
};

TEST_F(GameSettingsFileTest, FileThenEnvironmentOverrideTheDefaults) {
  // The keys in the file differ from the member names: PlayFabTitleID fills BackendTitleId and
  // PhotonAppID fills RoomServiceAppId. Renaming a member must leave the key alone, or existing
  // files stop working.
  writeFile(R"({"PlayFabTitleID": "A1B2C", "PhotonAppID": "0f0e0d0c-0b0a-0908-0706-050403020100",
                "addCoinsHackString": "Secret:Coins", "unknownKey": "x"})");
  GameSettings s = GameSettings::load(dir.path(), &log, kNoEnv);
  EXPECT_EQ(s.BackendTitleId, "A1B2C");
  EXPECT_EQ(s.RoomServiceAppId, "0f0e0d0c-0b0a-0908-0706-050403020100");
  EXPECT_EQ(s.ChatServiceAppId, s.RoomServiceAppId);  // follows the room application unless set
  EXPECT_EQ(s.adUnitId, GameSettings::kPlaceholderAdUnitId);
  EXPECT_EQ(s.addCoinsHackString, "Secret:Coins");
  const std::string file = (dir.path() / GameSettings::kFileName).string();
  EXPECT_TRUE(lines.contains("Settings file " + file + ": unknown field \"unknownKey\" ignored"));
  EXPECT_TRUE(lines.containsPrefix("Settings read from "));

  const std::map<std::string, std::string> env = {{"TUMBLEDASH_BACKEND_TITLE_ID", "FFFFF"},
                                                  {"TUMBLEDASH_CHAT_APP_ID", "11111111-2222-3333-4444-555555555555"},
                                                  {"TUMBLEDASH_AD_UNIT_ID", ""}};  // empty: ignored
  // The second load starts afresh from the same file. The returned pointer refers to text owned by
  // env, which stays unchanged and outlives the call.
  s = GameSettings::load(dir.path(), &log, [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
  // One case per layer: the title is in both and the environment wins over "A1B2C"; the room
  // application is only in the file and keeps that value; the chat application has its own
  // variable and stops following the room.
  EXPECT_EQ(s.BackendTitleId, "FFFFF");
  EXPECT_EQ(s.RoomServiceAppId, "0f0e0d0c-0b0a-0908-0706-050403020100");
  EXPECT_EQ(s.ChatServiceAppId, "11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(s.adUnitId, GameSettings::kPlaceholderAdUnitId);
}

TEST_F(GameSettingsFileTest, BadFilesAndFieldsAreLoggedAndDefaultsUsed) {
  const GameSettings defaults = GameSettings::load({}, nullptr, kNoEnv);
  // A truncated object, an array, an empty file and a bare string. The first holds a complete
  // title before it breaks off, yet that title must not be used: a file that can't be parsed
  // counts for nothing.
  for (const char* text : {"{ \"PlayFabTitleID\": \"A1B2C\", ", "[\"A1B2C\"]", "", "\"text\""}) {
    SCOPED_TRACE(text);
    writeFile(text);
    lines.clear();
    const GameSettings s = GameSettings::load(dir.path(), &log, kNoEnv);
    EXPECT_EQ(s.BackendTitleId, defaults.BackendTitleId);
    // Exactly one line also means that no "Settings read from" line follows the error. It is an
    // ASSERT because the next line reads element 0.
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_EQ(lines.lines()[0].level, LogLevel::Error);
  }
  // A field of the wrong type keeps its default; the others still count.
  writeFile(R"({"PlayFabTitleID": 12345, "PhotonAppID": null, "adMobAndroidID": "ca-app-pub-1/2"})");
  lines.clear();
  const GameSettings s = GameSettings::load(dir.path(), &log, kNoEnv);
  EXPECT_EQ(s.BackendTitleId, defaults.BackendTitleId);
  EXPECT_EQ(s.RoomServiceAppId, defaults.RoomServiceAppId);
  // This value lacks the digits that the default's form has and is still taken: a text field is
  // accepted without a check of its form.
  EXPECT_EQ(s.adUnitId, "ca-app-pub-1/2");
  EXPECT_TRUE(lines.contains("Settings file " + (dir.path() / GameSettings::kFileName).string() +
                             ": PlayFabTitleID is not a text; default kept"));
}

TEST(StaticStringsSettingsTest, IdentifiersComeFromTheDevicesDataFolder) {
  testing::TempDir dirA, dirB;
  std::ofstream(dirA.path() / GameSettings::kFileName) << R"({"PlayFabTitleID": "AAAAA", "addCoinsHackString": "a"})";
  std::ofstream(dirB.path() / GameSettings::kFileName) << R"({"PlayFabTitleID": "BBBBB"})";
  App a{App::Options{.dataDir = dirA.path()}};
  App b{App::Options{.dataDir = dirB.path()}};
  {
    // The StaticStrings functions take no App; they answer for the current one, which the Scope
    // sets until the end of its block.
    App::Scope scope(a);
    EXPECT_EQ(StaticStrings::BackendTitleId(), "AAAAA");
    EXPECT_EQ(StaticStrings::addCoinsHackString(), "a");
  }
  {
    App::Scope scope(b);
    EXPECT_EQ(StaticStrings::BackendTitleId(), "BBBBB");
    EXPECT_EQ(StaticStrings::ChatServiceAppId(), StaticStrings::RoomServiceAppId());
  }
  // Settings provided before first use win over the file.
  App c{App::Options{.dataDir = dirA.path()}};
  GameSettings given;
  given.adUnitId = "ca-app-pub-1234567890123456/1234567890";
  c.provide(std::make_shared<GameSettings>(given));
  App::Scope scope(c);
  EXPECT_EQ(StaticStrings::adUnitId(), "ca-app-pub-1234567890123456/1234567890");
  // Provided settings replace the file as a whole and aren't merged with it: the file in dirA says
  // "AAAAA", but given left the title at its default, and that is what counts.
  EXPECT_EQ(StaticStrings::BackendTitleId(), GameSettings::kPlaceholderTitleId);
}

}  // namespace
}  // namespace td
