#include "platform/services/backend_service.h"

// The answers of a binding that does not implement an operation.
namespace td {

void BackendService::loginWithCustomId(const std::string&, const std::string&, bool, ResultCallback<LoginResult>,
                                       ErrorCallback onError) {
  answerNotAvailable("loginWithCustomId", onError);
}

void BackendService::loginWithEmail(const std::string&, const std::string&, const std::string&,
                                    ResultCallback<LoginResult>, ErrorCallback onError) {
  answerNotAvailable("loginWithEmail", onError);
}

void BackendService::loginWithSocialToken(const std::string&, const std::string&, bool, ResultCallback<LoginResult>,
                                          ErrorCallback onError) {
  answerNotAvailable("loginWithSocialToken", onError);
}

void BackendService::registerUser(const std::string&, const std::string&, const std::string&,
                                  ResultCallback<LoginResult>, ErrorCallback onError) {
  answerNotAvailable("registerUser", onError);
}

void BackendService::sendRecoveryEmail(const std::string&, const std::string&, DoneCallback, ErrorCallback onError) {
  answerNotAvailable("sendRecoveryEmail", onError);
}

void BackendService::linkSocialAccount(const std::string&, bool, DoneCallback, ErrorCallback onError) {
  answerNotAvailable("linkSocialAccount", onError);
}

void BackendService::updateDisplayName(const std::string&, ResultCallback<std::string>, ErrorCallback onError) {
  answerNotAvailable("updateDisplayName", onError);
}

void BackendService::getUserData(const std::string&, ResultCallback<UserData>, ErrorCallback onError) {
  answerNotAvailable("getUserData", onError);
}

void BackendService::updateUserData(const std::map<std::string, std::string>&, UserDataPermission, DoneCallback,
                                    ErrorCallback onError) {
  answerNotAvailable("updateUserData", onError);
}

void BackendService::updateStatistics(const std::vector<StatisticUpdate>&, DoneCallback, ErrorCallback onError) {
  answerNotAvailable("updateStatistics", onError);
}

void BackendService::getLeaderboard(const std::string&, int, ResultCallback<std::vector<LeaderboardEntry>>,
                                    ErrorCallback onError) {
  answerNotAvailable("getLeaderboard", onError);
}

void BackendService::getLeaderboardAroundPlayer(const std::string&, int, ResultCallback<std::vector<LeaderboardEntry>>,
                                                ErrorCallback onError) {
  answerNotAvailable("getLeaderboardAroundPlayer", onError);
}

void BackendService::getFriendsList(bool, ResultCallback<std::vector<FriendInfo>>, ErrorCallback onError) {
  answerNotAvailable("getFriendsList", onError);
}

void BackendService::addFriend(const std::string&, DoneCallback, ErrorCallback onError) {
  answerNotAvailable("addFriend", onError);
}

void BackendService::removeFriend(const std::string&, DoneCallback, ErrorCallback onError) {
  answerNotAvailable("removeFriend", onError);
}

void BackendService::getRoomServiceToken(const std::string&, ResultCallback<std::string>, ErrorCallback onError) {
  answerNotAvailable("getRoomServiceToken", onError);
}

}  // namespace td
