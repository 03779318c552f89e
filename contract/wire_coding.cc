/*
 * Converts the contract's value types to nlohmann JSON and back. Each struct encoder builds an
 * object whose keys the matching fromWire looks up as the same literals, so both halves must
 * change together. Struct decoders fetch each key with member() and hand it to the overload for
 * that field's type; integers and enumerations end in integerOf, which does the range check before
 * a narrowing cast. Decoders write straight into the caller's object, so one that throws midway
 * leaves the earlier fields already changed.
 */
#include "contract/wire_coding.h"

#include <limits>

namespace td {

namespace {

// Being noreturn lets callers use this as the last word of a check, with no return or else after
// it. wrong("maxPlayers", "an integer") throws "maxPlayers must be an integer".
[[noreturn]] void wrong(const char* field, const char* what) {
  throw WireError(std::string(field) + " must be " + what);
}

// Both bounds are inclusive. A number written with a fraction, even 3.0, is stored as floating
// point by nlohmann and ends in the last branch, as do texts and booleans.
int64_t integerOf(const Json& j, const char* field, int64_t lo, int64_t hi) {
  int64_t v = 0;
  // Tested first because is_number_integer is also true for unsigned values, which is how the
  // parser stores non-negative numbers.
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    // Must come before the cast: 9223372036854775808 would otherwise turn negative and could pass
    // the range check below.
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) wrong(field, "an integer in range");
    v = static_cast<int64_t>(u);
  } else if (j.is_number_integer()) {
    v = j.get<int64_t>();
  } else {
    wrong(field, "an integer");
  }
  if (v < lo || v > hi) wrong(field, "an integer in range");
  return v;
}

// Only the two ends are checked, so the enumerators from lo to hi must have no gaps. One added
// beyond hi is refused until the caller's bound moves.
template <class E>
E enumOf(const Json& j, const char* field, int lo, int hi) {
  return static_cast<E>(integerOf(j, field, lo, hi));
}

// Returns a reference into j, so j must outlive its use. Here `field` names the enclosing object:
// a missing key reads like "player lacks userId".
const Json& member(const Json& j, const char* name, const char* field) {
  if (!j.is_object()) wrong(field, "an object");
  auto it = j.find(name);
  if (it == j.end()) throw WireError(std::string(field) + " lacks " + name);
  return *it;
}

}  // namespace

// --- Encoding ---

Json toWire(const std::string& v) { return v; }
// A string literal passed to toWire would pick this overload, since pointer to bool is a built-in
// conversion while std::string needs a user-defined one. Pass a std::string.
Json toWire(bool v) { return v; }
Json toWire(int v) { return v; }
Json toWire(int64_t v) { return v; }
Json toWire(uint8_t v) { return static_cast<int>(v); }
Json toWire(std::monostate) { return nullptr; }

// No type tag is sent: the JSON type itself tells the decoder which alternative was held, and the
// empty alternative becomes null.
Json toWire(const PropertyValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return nullptr;
}

Json toWire(const EventContent& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return nullptr;
}

// nlohmann makes an object from a braced list of pairs whose first elements are texts; the struct
// encoders below rely on this too.
Json toWire(const AuthValues& v) { return {{"userId", v.userId}, {"parameters", toWire(v.parameters)}}; }

Json toWire(const RoomPlayer& v) { return {{"actorId", v.actorId}, {"nickName", v.nickName}, {"userId", v.userId}}; }

Json toWire(const RoomOptions& v) {
  return {{"maxPlayers", v.maxPlayers},
          {"isOpen", v.isOpen},
          {"isVisible", v.isVisible},
          {"customProperties", toWire(v.customProperties)},
          {"lobbyProperties", toWire(v.lobbyProperties)}};
}

Json toWire(const RoomSnapshot& v) {
  return {{"name", v.name},
          {"maxPlayers", v.maxPlayers},
          {"isOpen", v.isOpen},
          {"isVisible", v.isVisible},
          {"customProperties", toWire(v.customProperties)},
          {"lobbyProperties", toWire(v.lobbyProperties)},
          {"players", toWire(v.players)},
          {"masterActorId", v.masterActorId}};
}

Json toWire(const RoomListEntry& v) {
  return {{"name", v.name},
          {"playerCount", v.playerCount},
          {"maxPlayers", v.maxPlayers},
          {"isOpen", v.isOpen},
          {"lobbyProperties", toWire(v.lobbyProperties)}};
}

// Enumerations travel as their numeric values, so renumbering one changes the protocol.
Json toWire(RoomErrorCode v) { return static_cast<int>(v); }
Json toWire(DisconnectCause v) { return static_cast<int>(v); }
Json toWire(ChatState v) { return static_cast<int>(v); }
Json toWire(const LoginResult& v) { return {{"playerId", v.playerId}, {"newlyCreated", v.newlyCreated}}; }
Json toWire(const UserDataRecord& v) { return {{"value", v.value}, {"isPublic", v.isPublic}}; }
Json toWire(UserDataPermission v) { return static_cast<int>(v); }
Json toWire(const StatisticUpdate& v) { return {{"statisticName", v.statisticName}, {"value", v.value}}; }

Json toWire(const LeaderboardEntry& v) {
  return {{"playerId", v.playerId}, {"displayName", v.displayName}, {"position", v.position}, {"value", v.value}};
}

Json toWire(const FriendInfo& v) { return {{"playerId", v.playerId}, {"displayName", v.displayName}}; }

Json toWire(const ServiceError& v) {
  return {{"code", static_cast<int>(v.code)}, {"message", v.message}, {"details", v.details}};
}

// Chosen over the map template in the header, as a non-template wins on an equal match. Starting
// from Json::object() makes an empty map {} rather than null, which the decoder would refuse.
Json toWire(const std::map<std::string, std::string>& v) {
  Json out = Json::object();
  for (const auto& [k, e] : v) out[k] = e;
  return out;
}

// --- Decoding ---

void fromWire(const Json& j, std::string& out, const char* field) {
  // Testing the type first keeps the failure a WireError; get on a wrong type would throw
  // nlohmann's own exception. Nothing is converted, so 5 is not taken as "5".
  if (!j.is_string()) wrong(field, "a text");
  out = j.get<std::string>();
}

void fromWire(const Json& j, bool& out, const char* field) {
  if (!j.is_boolean()) wrong(field, "true or false");
  out = j.get<bool>();
}

void fromWire(const Json& j, int& out, const char* field) {
  out = static_cast<int>(integerOf(j, field, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void fromWire(const Json& j, int64_t& out, const char* field) {
  out = integerOf(j, field, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

// 255 is accepted; 256 and -1 throw instead of wrapping.
void fromWire(const Json& j, uint8_t& out, const char* field) { out = static_cast<uint8_t>(integerOf(j, field, 0, 255)); }

// There is no value to store, so decoding is only the check for null.
void fromWire(const Json& j, std::monostate&, const char* field) {
  if (!j.is_null()) wrong(field, "null");
}

// Whatever is neither null nor text goes to integerOf, so a boolean, list or fraction is reported
// as "must be an integer" although null and text are accepted as well.
void fromWire(const Json& j, PropertyValue& out, const char* field) {
  if (j.is_null()) out = std::monostate{};
  else if (j.is_string()) out = j.get<std::string>();
  else out = integerOf(j, field, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

// Works like PropertyValue but with 32-bit limits: 3000000000 decodes there and throws here.
void fromWire(const Json& j, EventContent& out, const char* field) {
  if (j.is_null()) out = std::monostate{};
  else if (j.is_string()) out = j.get<std::string>();
  else
    out = static_cast<int32_t>(
        integerOf(j, field, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A missing key is reported under the enclosing name, but a bad value under its own key alone:
// "userId must be a text", without the path to it.
void fromWire(const Json& j, AuthValues& out, const char* field) {
  fromWire(member(j, "userId", field), out.userId, "userId");
  fromWire(member(j, "parameters", field), out.parameters, "parameters");
}

void fromWire(const Json& j, RoomPlayer& out, const char* field) {
  fromWire(member(j, "actorId", field), out.actorId, "actorId");
  fromWire(member(j, "nickName", field), out.nickName, "nickName");
  fromWire(member(j, "userId", field), out.userId, "userId");
}

void fromWire(const Json& j, RoomOptions& out, const char* field) {
  fromWire(member(j, "maxPlayers", field), out.maxPlayers, "maxPlayers");
  fromWire(member(j, "isOpen", field), out.isOpen, "isOpen");
  fromWire(member(j, "isVisible", field), out.isVisible, "isVisible");
  fromWire(member(j, "customProperties", field), out.customProperties, "customProperties");
  fromWire(member(j, "lobbyProperties", field), out.lobbyProperties, "lobbyProperties");
}

void fromWire(const Json& j, RoomSnapshot& out, const char* field) {
  fromWire(member(j, "name", field), out.name, "name");
  fromWire(member(j, "maxPlayers", field), out.maxPlayers, "maxPlayers");
  fromWire(member(j, "isOpen", field), out.isOpen, "isOpen");
  fromWire(member(j, "isVisible", field), out.isVisible, "isVisible");
  fromWire(member(j, "customProperties", field), out.customProperties, "customProperties");
  fromWire(member(j, "lobbyProperties", field), out.lobbyProperties, "lobbyProperties");
  fromWire(member(j, "players", field), out.players, "players");
  fromWire(member(j, "masterActorId", field), out.masterActorId, "masterActorId");
}

void fromWire(const Json& j, RoomListEntry& out, const char* field) {
  fromWire(member(j, "name", field), out.name, "name");
  fromWire(member(j, "playerCount", field), out.playerCount, "playerCount");
  fromWire(member(j, "maxPlayers", field), out.maxPlayers, "maxPlayers");
  fromWire(member(j, "isOpen", field), out.isOpen, "isOpen");
  fromWire(member(j, "lobbyProperties", field), out.lobbyProperties, "lobbyProperties");
}

// The bounds are the enumerators themselves, so RoomFull must keep the lowest value and ServerFull
// the highest. The same holds for the pairs named in the other enumeration decoders.
void fromWire(const Json& j, RoomErrorCode& out, const char* field) {
  out = enumOf<RoomErrorCode>(j, field, static_cast<int>(RoomErrorCode::RoomFull),
                              static_cast<int>(RoomErrorCode::ServerFull));
}

void fromWire(const Json& j, DisconnectCause& out, const char* field) {
  out = enumOf<DisconnectCause>(j, field, static_cast<int>(DisconnectCause::ClientDisconnect),
                                static_cast<int>(DisconnectCause::ReplacedOrServerShutdown));
}

void fromWire(const Json& j, ChatState& out, const char* field) {
  out = enumOf<ChatState>(j, field, static_cast<int>(ChatState::Disconnected), static_cast<int>(ChatState::Connected));
}

void fromWire(const Json& j, LoginResult& out, const char* field) {
  fromWire(member(j, "playerId", field), out.playerId, "playerId");
  fromWire(member(j, "newlyCreated", field), out.newlyCreated, "newlyCreated");
  // The ticket is never in the message, so a reused `out` would otherwise keep the one from an
  // earlier login.
  out.sessionTicket.clear();
}

void fromWire(const Json& j, UserDataRecord& out, const char* field) {
  fromWire(member(j, "value", field), out.value, "value");
  fromWire(member(j, "isPublic", field), out.isPublic, "isPublic");
}

void fromWire(const Json& j, UserDataPermission& out, const char* field) {
  out = enumOf<UserDataPermission>(j, field, static_cast<int>(UserDataPermission::Public),
                                   static_cast<int>(UserDataPermission::Private));
}

void fromWire(const Json& j, StatisticUpdate& out, const char* field) {
  fromWire(member(j, "statisticName", field), out.statisticName, "statisticName");
  // Decoding through a local int limits the value to int's range and leaves out.value untouched
  // when it fails.
  int v = 0;
  fromWire(member(j, "value", field), v, "value");
  out.value = v;
}

void fromWire(const Json& j, LeaderboardEntry& out, const char* field) {
  fromWire(member(j, "playerId", field), out.playerId, "playerId");
  fromWire(member(j, "displayName", field), out.displayName, "displayName");
  fromWire(member(j, "position", field), out.position, "position");
  // Uses the same int detour, and so the same limit, as StatisticUpdate.
  int v = 0;
  fromWire(member(j, "value", field), v, "value");
  out.value = v;
}

void fromWire(const Json& j, FriendInfo& out, const char* field) {
  fromWire(member(j, "playerId", field), out.playerId, "playerId");
  fromWire(member(j, "displayName", field), out.displayName, "displayName");
}

void fromWire(const Json& j, ServiceError& out, const char* field) {
  // Passes "code" on as the field name, so an unknown number reads "code must be an integer in
  // range".
  out.code = enumOf<ServiceErrorCode>(member(j, "code", field), "code", static_cast<int>(ServiceErrorCode::InvalidRequest),
                                      static_cast<int>(ServiceErrorCode::Unreachable));
  fromWire(member(j, "message", field), out.message, "message");
  fromWire(member(j, "details", field), out.details, "details");
}

// The vector template decodes into the reference from emplace_back, but vector<bool> hands out
// proxies instead of bool&, so each element goes through a local. A bad element is reported under
// the list's name, without its index.
void fromWire(const Json& j, std::vector<bool>& out, const char* field) {
  if (!j.is_array()) wrong(field, "a list");
  out.clear();
  for (const Json& e : j) {
    bool b = false;
    fromWire(e, b, field);
    out.push_back(b);
  }
}

void fromWire(const Json& j, std::map<std::string, std::string>& out, const char* field) {
  if (!j.is_object()) wrong(field, "an object");
  // Earlier entries are replaced, not merged. Clearing after the type check leaves `out` as it was
  // when j is no object.
  out.clear();
  for (const auto& [k, e] : j.items()) fromWire(e, out[k], field);
}

}  // namespace td
