// JSON coding of the values the services and their clients exchange (contract/*_types.h), for the network
// protocol between the game and tumbledash-server (docs/protocol.md). One coding for every message field, so
// that the client, the server and the tests agree by construction.
//
// Decoding is strict: a missing field, a field of another JSON type, an integer out of its C++ type's range,
// a number with a fraction where an integer is expected or an unknown enumeration value throws WireError with
// a message naming the field. Unknown object fields are ignored (a newer peer may add some).
// Coding a LoginResult never includes its session ticket: secrets stay on the side that holds them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "contract/backend_types.h"
#include "contract/chat_types.h"
#include "contract/room_types.h"
#include "contract/service_result.h"

namespace td {

using Json = nlohmann::json;

struct WireError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --- Encoding ---
Json toWire(const std::string& v);
Json toWire(bool v);
Json toWire(int v);
Json toWire(int64_t v);
Json toWire(uint8_t v);
Json toWire(std::monostate);
Json toWire(const PropertyValue& v);
Json toWire(const EventContent& v);
Json toWire(const AuthValues& v);
Json toWire(const RoomPlayer& v);
Json toWire(const RoomOptions& v);
Json toWire(const RoomSnapshot& v);
Json toWire(const RoomListEntry& v);
Json toWire(RoomErrorCode v);
Json toWire(DisconnectCause v);
Json toWire(ChatState v);
Json toWire(const LoginResult& v);  // without the session ticket
Json toWire(const UserDataRecord& v);
Json toWire(UserDataPermission v);
Json toWire(const StatisticUpdate& v);
Json toWire(const LeaderboardEntry& v);
Json toWire(const FriendInfo& v);
Json toWire(const ServiceError& v);
Json toWire(const std::map<std::string, std::string>& v);
template <class T>
Json toWire(const std::optional<T>& v) {
  return v ? toWire(*v) : Json(nullptr);
}
template <class T>
Json toWire(const std::vector<T>& v) {
  Json out = Json::array();
  for (const T& e : v) out.push_back(toWire(e));
  return out;
}
template <class T>
Json toWire(const std::map<std::string, T>& v) {
  Json out = Json::object();
  for (const auto& [k, e] : v) out[k] = toWire(e);
  return out;
}

// --- Decoding: fromWire(json, out, field) throws WireError naming `field` ---
void fromWire(const Json& j, std::string& out, const char* field);
void fromWire(const Json& j, bool& out, const char* field);
void fromWire(const Json& j, int& out, const char* field);
void fromWire(const Json& j, int64_t& out, const char* field);
void fromWire(const Json& j, uint8_t& out, const char* field);
void fromWire(const Json& j, std::monostate& out, const char* field);
void fromWire(const Json& j, PropertyValue& out, const char* field);
void fromWire(const Json& j, EventContent& out, const char* field);
void fromWire(const Json& j, AuthValues& out, const char* field);
void fromWire(const Json& j, RoomPlayer& out, const char* field);
void fromWire(const Json& j, RoomOptions& out, const char* field);
void fromWire(const Json& j, RoomSnapshot& out, const char* field);
void fromWire(const Json& j, RoomListEntry& out, const char* field);
void fromWire(const Json& j, RoomErrorCode& out, const char* field);
void fromWire(const Json& j, DisconnectCause& out, const char* field);
void fromWire(const Json& j, ChatState& out, const char* field);
void fromWire(const Json& j, LoginResult& out, const char* field);
void fromWire(const Json& j, UserDataRecord& out, const char* field);
void fromWire(const Json& j, UserDataPermission& out, const char* field);
void fromWire(const Json& j, StatisticUpdate& out, const char* field);
void fromWire(const Json& j, LeaderboardEntry& out, const char* field);
void fromWire(const Json& j, FriendInfo& out, const char* field);
void fromWire(const Json& j, ServiceError& out, const char* field);
void fromWire(const Json& j, std::map<std::string, std::string>& out, const char* field);
template <class T>
void fromWire(const Json& j, std::optional<T>& out, const char* field) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  T v{};
  fromWire(j, v, field);
  out = std::move(v);
}
void fromWire(const Json& j, std::vector<bool>& out, const char* field);
template <class T>
void fromWire(const Json& j, std::vector<T>& out, const char* field) {
  if (!j.is_array()) throw WireError(std::string(field) + " must be a list");
  out.clear();
  out.reserve(j.size());
  for (const Json& e : j) fromWire(e, out.emplace_back(), field);
}
template <class T>
void fromWire(const Json& j, std::map<std::string, T>& out, const char* field) {
  if (!j.is_object()) throw WireError(std::string(field) + " must be an object");
  out.clear();
  for (const auto& [k, e] : j.items()) fromWire(e, out[k], field);
}

// The field `name` of object `j`, decoded; WireError when `j` is no object or lacks it.
template <class T>
T fieldOf(const Json& j, const char* name) {
  if (!j.is_object()) throw WireError("a message must be a JSON object");
  auto it = j.find(name);
  if (it == j.end()) throw WireError(std::string("missing field ") + name);
  T out{};
  fromWire(*it, out, name);
  return out;
}

// Arguments travel as a JSON list in declaration order.
template <class... T>
Json argumentsToWire(const T&... args) {
  Json out = Json::array();
  (out.push_back(toWire(args)), ...);
  return out;
}
template <class... T>
std::tuple<std::decay_t<T>...> argumentsFromWire(const Json& j) {
  if (!j.is_array() || j.size() != sizeof...(T))
    throw WireError("args must be a list of " + std::to_string(sizeof...(T)) + " values");
  std::tuple<std::decay_t<T>...> out;
  std::size_t i = 0;
  std::apply(
      [&](auto&... field) {
        ((fromWire(j[i], field, ("argument " + std::to_string(i + 1)).c_str()), ++i), ...);
      },
      out);
  return out;
}

// Decodes `args` by the parameter types of `method` and calls it on `target`: how the verb and event tables
// of both sides turn a message into a call. Throws WireError.
template <class T, class... P>
void callWithWireArguments(T& target, void (T::*method)(P...), const Json& args) {
  auto values = argumentsFromWire<P...>(args);
  std::apply([&](auto&... v) { (target.*method)(v...); }, values);
}

// One row of such a table: the message name and the call.
template <class T>
struct WireMethod {
  const char* name;
  void (*call)(T& target, const Json& args);
};

}  // namespace td
