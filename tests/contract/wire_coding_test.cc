// The protocol's value coding: every value survives its trip, and decoding refuses what a broken or hostile
// peer may send (missing fields, other JSON types, fractions and out-of-range numbers, unknown enumeration
// values) with a WireError naming the field, never a crash or a silently changed value.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "contract/backend_operations.h"
#include "contract/wire_coding.h"

namespace td {
namespace {

// Sends values through toWire and fromWire and compares what comes back, then feeds fromWire and
// argumentsFromWire JSON that does not fit the target type. roundTrip is the shared path for the
// good values; the refusals are a table of small decoders that must each throw WireError. Two
// further rules are checked apart from these: a login's ticket stays off the wire in both
// directions, and backend operation names are unique.
template <class T>
T roundTrip(const T& v) {
  T out{};
  // Dumping to text and parsing again puts string escapes and number formatting to the test, which
  // handing over the Json tree directly would skip.
  fromWire(Json::parse(toWire(v).dump()), out, "value");
  return out;
}

TEST(WireCoding, EveryValueSurvivesItsTrip) {
  RoomSnapshot room;
  room.name = "12345678";
  room.maxPlayers = 4;
  room.isOpen = false;
  // "gone" is a key that is present with an empty value; it has to come back as such and not
  // vanish from the map. "big" needs all 64 bits.
  room.customProperties = {{"m", int64_t{1}}, {"bt", std::string("0,1;2")}, {"gone", std::monostate{}},
                           {"big", std::numeric_limits<int64_t>::min()}};
  room.lobbyProperties = {"m", "v"};
  room.players = {{1, "A1", "A1"}, {2, "B2", "B2"}};
  room.masterActorId = 2;
  const RoomSnapshot back = roundTrip(room);
  EXPECT_EQ(back.name, room.name);
  EXPECT_EQ(back.customProperties, room.customProperties);
  EXPECT_EQ(back.players, room.players);
  EXPECT_EQ(back.masterActorId, 2);
  EXPECT_FALSE(back.isOpen);

  // Covers empty content, a negative number, and a text whose newline and quote must be escaped in
  // JSON.
  for (const EventContent& c : {EventContent{}, EventContent{int32_t{-7}}, EventContent{std::string("a;b\n\"c")}})
    EXPECT_EQ(roundTrip(c), c);
  const UserData data{{"Coins", {"5000", true}}, {"secret", {"x", false}}};
  const UserData dataBack = roundTrip(data);
  ASSERT_EQ(dataBack.size(), 2u);
  EXPECT_EQ(dataBack.at("secret").value, "x");
  EXPECT_FALSE(dataBack.at("secret").isPublic);
  // std::vector<bool> hands out proxy objects instead of bool references, so decoding straight
  // into its elements does not work as it does for other vectors.
  EXPECT_EQ(roundTrip(std::vector<bool>{true, false, true}), (std::vector<bool>{true, false, true}));
}

TEST(WireCoding, ALoginResultNeverCarriesItsTicket) {
  const LoginResult login{"ABC", true, "secret-ticket"};
  // Searches the whole text, so the ticket would be found under any field name.
  EXPECT_EQ(toWire(login).dump().find("secret-ticket"), std::string::npos);
  Json withTicket = toWire(login);
  // The extra field must be ignored, not refused: an exception from fromWire would fail this test
  // too.
  withTicket["sessionTicket"] = "planted";
  LoginResult back;
  fromWire(withTicket, back, "answer");
  EXPECT_TRUE(back.sessionTicket.empty()) << "a ticket sent by a peer is not taken";
}

TEST(WireCoding, DecodingRefusesWhatDoesNotFit) {
  // Several inputs would pass unnoticed with a plain cast: 1 << 40 and 1 << 33 cut to 32 bits both
  // give 0, as does 256 cut to a byte. The object given for a list is empty, so a decoder that
  // merely looped over it would return an empty list.
  struct Case {
    const char* name;
    std::function<void()> decode;
  } cases[] = {
      {"a missing field", [] { RoomPlayer p; fromWire(Json{{"actorId", 1}, {"nickName", "a"}}, p, "player"); }},
      {"a text for a number", [] { int v; fromWire(Json("7"), v, "count"); }},
      {"a fraction for an integer", [] { int v; fromWire(Json(1.5), v, "count"); }},
      {"an integer out of range", [] { int v; fromWire(Json(int64_t{1} << 40), v, "count"); }},
      {"an event content beyond 32 bits", [] { EventContent c; fromWire(Json(int64_t{1} << 33), c, "content"); }},
      {"a number for a bool", [] { bool b; fromWire(Json(1), b, "flag"); }},
      {"an unknown error code", [] { RoomErrorCode c; fromWire(Json(99), c, "code"); }},
      {"an unknown disconnect cause", [] { DisconnectCause c; fromWire(Json(-1), c, "cause"); }},
      {"an event code over a byte", [] { uint8_t c; fromWire(Json(256), c, "code"); }},
      {"an object for a list", [] { std::vector<std::string> v; fromWire(Json::object(), v, "channels"); }},
      {"a list for properties", [] { Properties p; fromWire(Json::array(), p, "properties"); }},
      {"a property that is a list", [] { Properties p; fromWire(Json{{"m", Json::array()}}, p, "properties"); }},
      {"too few arguments", [] { argumentsFromWire<std::string, int>(Json::array({"a"})); }},
      {"too many arguments", [] { argumentsFromWire<std::string>(Json::array({"a", "b"})); }},
      {"arguments that are no list", [] { argumentsFromWire<std::string>(Json{{"a", 1}}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Another exception type, such as one from the JSON library itself, fails the case.
    EXPECT_THROW(c.decode(), WireError);
  }
}

// The server finds an operation by its name: a row copied under the same name would shadow another.
TEST(WireCoding, EveryBackendOperationHasADistinctName) {
  std::set<std::string_view> names;
  for (const BackendOperationInfo& op : kBackendOperations) EXPECT_TRUE(names.insert(op.name).second) << op.name;
}

}  // namespace
}  // namespace td
