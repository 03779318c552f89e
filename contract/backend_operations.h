// The backend's operations, declared once. Each row of TD_BACKEND_OPERATIONS gives an operation's name (the
// name of the client's call, of the backend's method and of the protocol message), whether it needs a
// session, its answer type and its argument types in order. Everything per operation is derived from the
// row: the client's call (BackendService), the in-process binding, the network binding's message and field
// coding (wire_coding.h) and the server's dispatch to the backend's method of the same name.
//
// Session use: Opens — a login: no session needed, and a success opens one (the binding keeps it);
// None — needs no session; Required — runs for the signed-in session's account (the backend's method then
// takes the session first); Ends — as Required, and a success ends the session (the binding forgets it).
// Answer `Done` is a plain success.
//
// Adding an operation: a row here, the backend's method of that name, and its tests.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "contract/backend_types.h"

namespace td {

using Done = std::monostate;
using RecordChanges = std::map<std::string, std::string>;
using Leaderboard = std::vector<LeaderboardEntry>;
using FriendsList = std::vector<FriendInfo>;
using Statistics = std::vector<StatisticUpdate>;

// X(name, session use, answer, argument types...)
#define TD_BACKEND_OPERATIONS(X)                                                                                  \
  X(loginWithCustomId, Opens, LoginResult, std::string /*title*/, std::string /*customId*/, bool /*create*/)        \
  X(loginWithEmail, Opens, LoginResult, std::string /*title*/, std::string /*email*/, std::string /*password*/)     \
  X(loginWithSocialToken, Opens, LoginResult, std::string /*title*/, std::string /*accessToken*/, bool /*create*/)  \
  X(registerUser, Opens, LoginResult, std::string /*title*/, std::string /*email*/, std::string /*password*/)       \
  X(sendRecoveryEmail, None, Done, std::string /*title*/, std::string /*email*/)                                    \
  X(linkSocialAccount, Required, Done, std::string /*accessToken*/, bool /*force*/)                                 \
  X(updateDisplayName, Required, std::string, std::string /*displayName*/)                                          \
  X(getUserData, Required, UserData, std::string /*playerId*/)                                                      \
  X(updateUserData, Required, Done, RecordChanges /*data*/, UserDataPermission /*permission*/)                      \
  X(updateStatistics, Required, Done, Statistics /*statistics*/)                                                    \
  X(getLeaderboard, Required, Leaderboard, std::string /*statisticName*/, int /*maxResultsCount*/)                  \
  X(getLeaderboardAroundPlayer, Required, Leaderboard, std::string /*statisticName*/, int /*maxResultsCount*/)      \
  X(getFriendsList, Required, FriendsList, bool /*includeSocialFriends*/)                                           \
  X(addFriend, Required, Done, std::string /*friendPlayerId*/)                                                      \
  X(removeFriend, Required, Done, std::string /*friendPlayerId*/)                                                   \
  X(getRoomServiceToken, Required, std::string, std::string /*appId*/)                                            \
  X(changePassword, Required, Done, std::string /*currentPassword*/, std::string /*newPassword*/)                  \
  X(signOut, Ends, Done)

enum class SessionUse { None, Opens, Required, Ends };

// The operation runs for a signed-in session.
constexpr bool needsSession(SessionUse use) { return use == SessionUse::Required || use == SessionUse::Ends; }

// The descriptor of one operation: its name and session use, typed by its answer and arguments.
template <class Signature>
struct BackendOperation;
template <class A, class... P>
struct BackendOperation<A(P...)> {
  using Answer = A;
  using Arguments = std::tuple<P...>;
  std::string_view name;
  SessionUse session;
};

namespace backend_ops {
#define TD_BACKEND_OPERATION_DESCRIPTOR(name, session, Answer, ...) \
  inline constexpr BackendOperation<Answer(__VA_ARGS__)> name{#name, SessionUse::session};
TD_BACKEND_OPERATIONS(TD_BACKEND_OPERATION_DESCRIPTOR)
#undef TD_BACKEND_OPERATION_DESCRIPTOR
}  // namespace backend_ops

// Every operation's name and session use, in table order (protocol listings, server checks).
struct BackendOperationInfo {
  std::string_view name;
  SessionUse session;
};
inline constexpr BackendOperationInfo kBackendOperations[] = {
#define TD_BACKEND_OPERATION_INFO(name, session, ...) {#name, SessionUse::session},
    TD_BACKEND_OPERATIONS(TD_BACKEND_OPERATION_INFO)
#undef TD_BACKEND_OPERATION_INFO
};

}  // namespace td
