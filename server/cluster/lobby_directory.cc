/*
 * Publishes this node's rooms in Redis and claims seats in them, or in rooms of other nodes,
 * through Lua scripts. The methods flatten a room into positional script arguments, run the script
 * and turn the reply text into a SeatClaim or a RemoteRoom. The map rooms_ holds the last known
 * state of this node's rooms, and the heartbeat's refresh() uses it to renew leases and to rebuild
 * listings that expired. The mutex guards that map and is released before Redis is called, so a
 * slow server does not block other users of the map. When Redis fails, listing and claiming a
 * named seat still answer Claimed, while lookups and random joins come back empty or partial.
 */
#include "server/cluster/lobby_directory.h"

namespace td {

namespace {

// A user's seat elsewhere: the room its key names still holds it (stale keys of expired rooms do not count).
const char* const kSeatedElsewhere = R"lua(
local function seatedElsewhere(user, name)
  local other = redis.call('GET', 'td:user:' .. user)
  return other and other ~= name and redis.call('HEXISTS', 'td:seats:' .. other, user) == 1
end
local function ttlOf(room, lease)
  local ttl = redis.call('PTTL', room)
  if ttl < 0 then ttl = lease end
  return ttl
end
local function index(app, name, seq, open, visible)
  if visible == '1' then redis.call('ZADD', 'td:visible:' .. app, seq, name)
  else redis.call('ZREM', 'td:visible:' .. app, name) end
  if visible == '1' and open == '1' then redis.call('ZADD', 'td:open:' .. app, seq, name)
  else redis.call('ZREM', 'td:open:' .. app, name) end
end
)lua";

// ARGV: name app max open visible node lease nLobby (key value)*nLobby member*
const std::string kListScript = std::string(kSeatedElsewhere) + R"lua(
local name, app, max, open, visible, node, lease = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5], ARGV[6], ARGV[7]
local first = 9 + 2 * tonumber(ARGV[8])
local room, lobby, seats = 'td:room:' .. name, 'td:lobby:' .. name, 'td:seats:' .. name
local owner = redis.call('HGET', room, 'node')
if owner and owner ~= node then return 'NameTaken' end
for i = first, #ARGV do
  if seatedElsewhere(ARGV[i], name) then return 'InAnotherRoom' end
end
local seq = redis.call('HGET', room, 'seq')
if not seq then seq = redis.call('INCR', 'td:seq') end
redis.call('HSET', room, 'node', node, 'app', app, 'max', max, 'open', open, 'visible', visible, 'seq', seq)
redis.call('DEL', lobby, seats)
for i = 9, first - 1, 2 do redis.call('HSET', lobby, ARGV[i], ARGV[i + 1]) end
for i = first, #ARGV do
  redis.call('HSET', seats, ARGV[i], 'm')
  redis.call('SET', 'td:user:' .. ARGV[i], name, 'PX', 86400000)
end
index(app, name, seq, open, visible)
redis.call('PEXPIRE', room, lease)
redis.call('PEXPIRE', lobby, lease)
redis.call('PEXPIRE', seats, lease)
return 'Claimed'
)lua";

// ARGV: name user app lease
const std::string kClaimScript = std::string(kSeatedElsewhere) + R"lua(
local name, user, app, lease = ARGV[1], ARGV[2], ARGV[3], tonumber(ARGV[4])
local room, seats = 'td:room:' .. name, 'td:seats:' .. name
local r = redis.call('HMGET', room, 'app', 'max', 'open')
if not r[1] or r[1] ~= app then return 'RoomNotFound' end
if redis.call('HEXISTS', seats, user) == 1 then
  redis.call('HSET', seats, user, 'm')
  return 'Claimed'
end
if r[3] ~= '1' then return 'RoomClosed' end
if redis.call('HLEN', seats) >= tonumber(r[2]) then return 'RoomFull' end
if seatedElsewhere(user, name) then return 'InAnotherRoom' end
redis.call('HSET', seats, user, 'm')
redis.call('PEXPIRE', seats, ttlOf(room, lease))
redis.call('SET', 'td:user:' .. user, name, 'PX', 86400000)
return 'Claimed'
)lua";

// ARGV: app user expectedMax lease (key value)*
const std::string kRandomScript = std::string(kSeatedElsewhere) + R"lua(
local app, user, emax, lease = ARGV[1], ARGV[2], tonumber(ARGV[3]), tonumber(ARGV[4])
if seatedElsewhere(user, '') then return {'InAnotherRoom'} end
local open = 'td:open:' .. app
local now = redis.call('TIME')
local ms = tonumber(now[1]) * 1000 + math.floor(tonumber(now[2]) / 1000)
for _, name in ipairs(redis.call('ZRANGE', open, 0, -1)) do
  local room = 'td:room:' .. name
  local r = redis.call('HMGET', room, 'app', 'max', 'open', 'visible', 'node')
  if not r[1] then
    redis.call('ZREM', open, name)
  elseif r[3] == '1' and r[4] == '1' and (emax == 0 or tonumber(r[2]) == emax) then
    local seats = 'td:seats:' .. name
    if redis.call('HLEN', seats) < tonumber(r[2]) and redis.call('HEXISTS', seats, user) == 0 then
      local matches = true
      for i = 5, #ARGV, 2 do
        if redis.call('HGET', 'td:lobby:' .. name, ARGV[i]) ~= ARGV[i + 1] then
          matches = false
          break
        end
      end
      if matches then
        redis.call('HSET', seats, user, 'p:' .. ms)
        redis.call('PEXPIRE', seats, ttlOf(room, lease))
        redis.call('SET', 'td:user:' .. user, name, 'PX', 86400000)
        return {'Claimed', name, r[5]}
      end
    end
  end
end
return {'NoMatchFound'}
)lua";

// ARGV: name app max open visible lease nLobby (key value)*
const std::string kChangedScript = std::string(kSeatedElsewhere) + R"lua(
local name, app, max, open, visible, lease = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5], ARGV[6]
local room, lobby = 'td:room:' .. name, 'td:lobby:' .. name
local seq = redis.call('HGET', room, 'seq')
if not seq then return 'RoomNotFound' end
redis.call('HSET', room, 'max', max, 'open', open, 'visible', visible)
redis.call('DEL', lobby)
for i = 8, 7 + 2 * tonumber(ARGV[7]), 2 do redis.call('HSET', lobby, ARGV[i], ARGV[i + 1]) end
redis.call('PEXPIRE', lobby, ttlOf(room, lease))
index(app, name, seq, open, visible)
return 'Claimed'
)lua";

// ARGV: lease pendingMs name*; returns the names whose listing had expired.
const char* const kRefreshScript = R"lua(
local lease, pending = ARGV[1], tonumber(ARGV[2])
local now = redis.call('TIME')
local ms = tonumber(now[1]) * 1000 + math.floor(tonumber(now[2]) / 1000)
local missing = {}
for i = 3, #ARGV do
  local name = ARGV[i]
  if redis.call('PEXPIRE', 'td:room:' .. name, lease) == 0 then
    table.insert(missing, name)
  else
    redis.call('PEXPIRE', 'td:lobby:' .. name, lease)
    local seats = 'td:seats:' .. name
    local all = redis.call('HGETALL', seats)
    for j = 1, #all, 2 do
      local v = all[j + 1]
      if string.sub(v, 1, 2) == 'p:' and tonumber(string.sub(v, 3)) < ms - pending then redis.call('HDEL', seats, all[j]) end
    end
    redis.call('PEXPIRE', seats, lease)
  end
end
return missing
)lua";

// The scripts compare these fields as text with '1', so a bool has to travel in exactly this form.
std::string flag(bool b) { return b ? "1" : "0"; }

// Unknown text falls through to RoomNotFound. That includes an error reply, because
// RedisReply::str() gives an empty string for it; in claimSeat() and roomChanged() this result
// leads to a fresh listing.
SeatClaim claimOf(const std::string& text) {
  if (text == "Claimed") return SeatClaim::Claimed;
  if (text == "RoomClosed") return SeatClaim::RoomClosed;
  if (text == "RoomFull") return SeatClaim::RoomFull;
  if (text == "InAnotherRoom") return SeatClaim::InAnotherRoom;
  if (text == "NameTaken") return SeatClaim::NameTaken;
  return SeatClaim::RoomNotFound;
}

// Writes the number of properties first, then the pairs, so a script knows where they end. With
// two properties the list script reads "2" from ARGV[8], the pairs from ARGV[9] to ARGV[12], and
// takes 9 + 2 * 2 = 13 as the position of the first member.
void appendLobby(RedisArgs& args, const Properties& lobby) {
  args.push_back(std::to_string(lobby.size()));
  for (const auto& [key, value] : lobby) {
    args.push_back(key);
    args.push_back(typedPropertyText(value));
  }
}

}  // namespace

// The prefix keeps the type through Redis, which stores plain text: the number 42 becomes "i:42"
// and the string "42" becomes "s:42". The random join script compares these texts directly, so
// both sides must be written by this function. A value that is neither integer nor string becomes
// "n:".
std::string typedPropertyText(const PropertyValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return "i:" + std::to_string(*i);
  if (const auto* s = std::get_if<std::string>(&value)) return "s:" + *s;
  return "n:";
}

// Reads the "s:" and "i:" forms back. Other text, "n:" included, gives nullopt, and the room list
// then leaves that property out.
std::optional<PropertyValue> propertyFromTypedText(const std::string& text) {
  if (text.starts_with("s:")) return PropertyValue{text.substr(2)};
  if (text.starts_with("i:")) {
    // std::stoll throws when there is no number or when it does not fit; both cases end in
    // nullopt.
    try {
      std::size_t used = 0;
      const long long v = std::stoll(text.substr(2), &used);
      // The whole rest must be digits of the number: "i:42x" has three characters after the prefix
      // but stoll uses two, so it is rejected.
      if (used == text.size() - 2) return PropertyValue{static_cast<int64_t>(v)};
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

// The pending time is the age in milliseconds after which refresh() drops a random join's seat
// that was not taken up.
LobbyDirectory::LobbyDirectory(ClusterNode& node, int64_t pendingClaimMs) : node_(node), pendingClaimMs_(pendingClaimMs) {
  node_.onHeartbeat([this] { refresh(); });
}

// Writes the complete listing of a room and lets RedisError pass to the caller. The script checks
// first and writes afterwards: it refuses a name held by another node and a member seated in
// another room, and in both cases changes nothing. A room that is still listed keeps its seq, and
// so its place in the room list. Lobby properties and seats are deleted and rebuilt from the
// arguments.
SeatClaim LobbyDirectory::list(const DirectoryRoom& room, bool remember) {
  // The order is the script's ARGV order: name, app, max, open, visible, node, lease. Changing it
  // here means changing the script too.
  RedisArgs args{room.name, room.appVersion, std::to_string(room.maxPlayers), flag(room.isOpen), flag(room.isVisible),
                 node_.id(), std::to_string(node_.settings().leaseMs)};
  appendLobby(args, room.lobbyProperties);
  // Members must come last, since the script treats every argument after the lobby pairs as a
  // user.
  args.insert(args.end(), room.members.begin(), room.members.end());
  const SeatClaim claim = claimOf(node_.redis().script(kListScript, {}, args).str());
  // A refused listing is not remembered, as refresh() would otherwise try to list it again at
  // later beats.
  if (claim == SeatClaim::Claimed && remember) {
    std::lock_guard lock(mutex_);
    rooms_[room.name] = room;
  }
  return claim;
}

// Lists a room and accepts it even when Redis cannot be reached. The remembered copy is enough to
// recover: the refresh script finds no td:room key for the name, reports it missing, and refresh()
// then lists it in full.
SeatClaim LobbyDirectory::listRoom(const DirectoryRoom& room) {
  try {
    return list(room, true);
  } catch (const RedisError& e) {
    node_.redisFailed(e.what());
    std::lock_guard lock(mutex_);
    rooms_[room.name] = room;  // listed at the next beat that reaches Redis
    return SeatClaim::Claimed;
  }
}

// Takes a lasting seat for the user in a listed room. The script looks for an existing seat before
// it tests open and full, so a pending "p:" seat from a random join turns into "m" even if the
// room has closed or filled up since. For example, with a maximum of 4, three "m" seats and one
// "p:" seat, a fifth user gets RoomFull, while the pending user gets Claimed.
SeatClaim LobbyDirectory::claimSeat(const DirectoryRoom& room, const std::string& user) {
  try {
    const RedisArgs args{room.name, user, room.appVersion, std::to_string(node_.settings().leaseMs)};
    SeatClaim claim = claimOf(node_.redis().script(kClaimScript, {}, args).str());
    if (claim == SeatClaim::RoomNotFound) {
      // The listing expired under a live room (Redis was cut off or restarted): list it again, then claim.
      list(room, true);
      // Tried once more only; whatever the second claim answers is the result.
      claim = claimOf(node_.redis().script(kClaimScript, {}, args).str());
    }
    if (claim == SeatClaim::Claimed) {
      std::lock_guard lock(mutex_);
      DirectoryRoom& kept = rooms_[room.name];
      kept = room;
      // The room passed in is stored with the new user added, because a later relisting rebuilds
      // the seats from these members and would otherwise lose this one.
      kept.members.push_back(user);
    }
    return claim;
  } catch (const RedisError& e) {
    node_.redisFailed(e.what());
    // Without Redis the seat cannot be checked against other nodes, and the join is let through
    // instead of being refused.
    return SeatClaim::Claimed;
  }
}

// Frees a seat in the local copy and then in Redis. The room passed in must no longer list the
// user among its members, or a relisting would seat the user again.
void LobbyDirectory::releaseSeat(const DirectoryRoom& room, const std::string& user) {
  {
    std::lock_guard lock(mutex_);
    rooms_[room.name] = room;
  }
  dropClaim(room.name, user);
}

// Removes the seat but leaves td:user:USER in place. That key may go on naming the room without
// blocking the user, since seatedElsewhere counts it only while the room's seats hash still holds
// the user. Dropping a seat that is already gone changes nothing.
void LobbyDirectory::dropClaim(const std::string& room, const std::string& user) {
  try {
    node_.redis().command({"HDEL", "td:seats:" + room, user});
  } catch (const RedisError& e) {
    node_.redisFailed(e.what());
  }
}

// Updates the limits, flags and lobby properties of a listed room. Its seats, owner and seq stay
// as they are, so the room keeps its place in the list. The local copy is replaced first, so that
// a relisting below or at a later beat carries the new state.
void LobbyDirectory::roomChanged(const DirectoryRoom& room) {
  {
    std::lock_guard lock(mutex_);
    rooms_[room.name] = room;
  }
  try {
    // The flags also decide the index sets: a visible but closed room stays in td:visible and
    // leaves td:open, and a hidden room leaves both.
    RedisArgs args{room.name, room.appVersion, std::to_string(room.maxPlayers), flag(room.isOpen),
                   flag(room.isVisible), std::to_string(node_.settings().leaseMs)};
    appendLobby(args, room.lobbyProperties);
    // The script updates an existing listing only. If it has expired, the seats are gone as well,
    // so the whole room is written again from its members.
    if (claimOf(node_.redis().script(kChangedScript, {}, args).str()) == SeatClaim::RoomNotFound) list(room, true);
  } catch (const RedisError& e) {
    node_.redisFailed(e.what());
  }
}

// Forgets the room locally before deleting its keys, so that a refresh() looking the name up
// afterwards does not list it again.
void LobbyDirectory::unlistRoom(const std::string& name) {
  std::string app;
  {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(name);
    if (it != rooms_.end()) {
      // The app version is part of the index keys, so it has to be read before the entry is
      // erased.
      app = it->second.appVersion;
      rooms_.erase(it);
    }
  }
  try {
    node_.redis().pipeline({{"DEL", "td:room:" + name, "td:lobby:" + name, "td:seats:" + name},
                            {"ZREM", "td:visible:" + app, name},
                            {"ZREM", "td:open:" + app, name}});
  } catch (const RedisError& e) {
    node_.redisFailed(e.what());  // the listing expires with the lease
  }
}

// Reserves a seat in the oldest open and visible room that fits, going through td:open by seq. An
// expectedMaxPlayers of 0 accepts rooms of any size. The expected properties must match exactly,
// while further properties of the room are ignored. The seat is marked "p:" with the Redis time
// and counts towards the maximum at once, so it cannot be given away while the player is on the
// way.
std::optional<RemoteRoom> LobbyDirectory::claimRandomSeat(const std::string& appVersion, const Properties& expected,
                                                          int expectedMaxPlayers, const std::string& user) {
  RedisArgs args{appVersion, user, std::to_string(expectedMaxPlayers), std::to_string(node_.settings().leaseMs)};
  for (const auto& [key, value] : expected) {
    args.push_back(key);
    args.push_back(typedPropertyText(value));
  }
  try {
    RedisReply r = node_.redis().script(kRandomScript, {}, args);
    // The refusals InAnotherRoom and NoMatchFound come as arrays of one element and an error as no
    // array, so the size has to be checked before the elements are read. The caller gets nullopt
    // for each of them.
    if (r.kind != RedisReply::Kind::Array || r.elements.size() != 3 || r.elements[0].str() != "Claimed")
      return std::nullopt;
    // The script answers status, room name, node, whereas RemoteRoom takes the node first.
    return RemoteRoom{r.elements[2].str(), r.elements[1].str()};
  } catch (const RedisError& e) {
    node_.redisFailed(e.what());
    return std::nullopt;
  }
}

// Finds the node that owns a room. A room of another app version is treated as absent, just like a
// missing key, for which HMGET returns two nil elements.
std::optional<RemoteRoom> LobbyDirectory::locate(const std::string& appVersion, const std::string& name) {
  try {
    RedisReply r = node_.redis().command({"HMGET", "td:room:" + name, "node", "app"});
    if (r.elements.size() != 2 || r.elements[0].isNil() || r.elements[1].str() != appVersion) return std::nullopt;
    return RemoteRoom{r.elements[0].str(), name};
  } catch (const RedisError& e) {
    node_.redisFailed(e.what());
    return std::nullopt;
  }
}

// Builds the room list in creation order with one read for the names and one pipeline for the
// details of all rooms. The two steps are not atomic, so a room may expire or be hidden in
// between, and the loop checks for both. If a read or a value fails, the entries gathered so far
// are returned.
std::vector<RoomListEntry> LobbyDirectory::list(const std::string& appVersion) {
  std::vector<RoomListEntry> out;
  try {
    const std::string index = "td:visible:" + appVersion;
    RedisReply names = node_.redis().command({"ZRANGE", index, "0", "-1"});
    std::vector<RedisArgs> reads;
    for (const auto& n : names.elements) {
      reads.push_back({"HMGET", "td:room:" + n.str(), "max", "open", "visible"});
      reads.push_back({"HLEN", "td:seats:" + n.str()});
      reads.push_back({"HGETALL", "td:lobby:" + n.str()});
    }
    auto replies = node_.redis().pipeline(reads);
    std::vector<RedisArgs> stale;
    // Each room queued three reads, so the room at index 2 has its fields in reply 6, its seat
    // count in reply 7 and its lobby properties in reply 8.
    for (std::size_t i = 0; i < names.elements.size(); ++i) {
      const RedisReply& room = replies[3 * i];
      const std::string& name = names.elements[i].str();
      // An expired room answers with nil fields. Its name is still in the index set, which has no
      // expiry of its own, so it is collected for removal.
      if (room.elements.size() != 3 || room.elements[0].isNil()) {
        stale.push_back({"ZREM", index, name});
        continue;
      }
      if (room.elements[2].str() != "1") continue;
      // The player count is the size of the seats hash, so random joins still on their way are
      // included.
      RoomListEntry e{name, static_cast<int>(replies[3 * i + 1].integer), std::stoi(room.elements[0].str()),
                      room.elements[1].str() == "1", {}};
      const auto& lobby = replies[3 * i + 2].elements;
      // HGETALL returns keys and values in turn. A value that cannot be read is skipped and the
      // room stays in the list.
      for (std::size_t j = 0; j + 1 < lobby.size(); j += 2)
        if (auto v = propertyFromTypedText(lobby[j + 1].str())) e.lobbyProperties.emplace(lobby[j].str(), *v);
      out.push_back(std::move(e));
    }
    node_.redis().pipeline(stale);
  } catch (const std::exception& e) {  // RedisError, or a listing some other program wrote malformed
    node_.redisFailed(e.what());
  }
  return out;
}

// Renews the lease of the remembered rooms in one script call and lists the expired ones again.
// The same script drops pending seats that are too old, by the Redis clock that also stamped them,
// so differing node clocks do not matter. With 10000 ms allowed, a seat stamped 100000 goes at the
// first beat after 110000.
void LobbyDirectory::refresh() {
  std::map<std::string, DirectoryRoom> rooms;
  {
    std::lock_guard lock(mutex_);
    // Works on a copy so the lock is not held during the script call.
    rooms = rooms_;
  }
  if (rooms.empty()) return;
  RedisArgs args{std::to_string(node_.settings().leaseMs), std::to_string(pendingClaimMs_)};
  for (const auto& [name, room] : rooms) args.push_back(name);
  try {
    RedisReply missing = node_.redis().script(kRefreshScript, {}, args);
    for (const auto& m : missing.elements) {
      std::unique_lock lock(mutex_);
      // Looks the room up again instead of using the copy above, since it may have changed or been
      // unlisted while the script ran.
      auto it = rooms_.find(m.str());
      if (it == rooms_.end()) continue;  // unlisted meanwhile
      const DirectoryRoom room = it->second;
      lock.unlock();
      node_.log("listing room " + room.name + " again: its listing had expired");
      // Passing false leaves rooms_ alone; storing this copy could overwrite a newer state set
      // after the lock was released.
      list(room, false);
    }
  } catch (const RedisError& e) {
    node_.redisFailed(e.what());
  }
}

}  // namespace td
