#include "platform/services/in_process_backend_service.h"

#include "platform/engine/app.h"

namespace td {

InProcessBackendService::InProcessBackendService(std::shared_ptr<HostedServices> services, LinkSimulation link)
    : services_(std::move(services)), link_(link, 2) {}

InProcessBackendService::~InProcessBackendService() = default;

template <class T, class Call, class OnSuccess>
void InProcessBackendService::request(Call call, OnSuccess onSuccess, ErrorCallback onError) {
  App* app = App::currentOrNull();
  if (!app) {
    if (onError) onError(ServiceError{ServiceErrorCode::InvalidRequest, "No App is running this request", ""});
    return;
  }
  std::weak_ptr<char> alive = alive_;
  link_.toService(*app, [this, app, alive, call = std::move(call), onSuccess = std::move(onSuccess),
                         onError = std::move(onError)]() mutable {
    if (alive.expired()) return;
    Result<T> result = call(services_->backend());
    link_.toClient(*app,
                   [alive, result = std::move(result), onSuccess = std::move(onSuccess), onError = std::move(onError)] {
                     if (alive.expired()) return;
                     if (result.ok()) {
                       if constexpr (std::is_same_v<T, std::monostate>) {
                         if (onSuccess) onSuccess();
                       } else {
                         if (onSuccess) onSuccess(result.value());
                       }
                     } else if (onError) {
                       onError(result.error());
                     }
                   });
  });
}

// A login keeps the session for the following requests (which reach the backend after it, in call order)
// and hands the game the result without it.
template <class Call>
void InProcessBackendService::login(Call call, ResultCallback<LoginResult> onSuccess, ErrorCallback onError) {
  request<LoginResult>(
      [this, call = std::move(call)](Backend& backend) -> Result<LoginResult> {
        Result<LoginResult> result = call(backend);
        if (!result.ok()) return result;
        session_ = result->sessionTicket;
        playerId_ = result->playerId;
        result->sessionTicket.clear();
        return result;
      },
      std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::loginWithCustomId(const std::string& titleId, const std::string& customId,
                                                bool createAccount, ResultCallback<LoginResult> onSuccess,
                                                ErrorCallback onError) {
  login([t = title(titleId), customId,
         createAccount](Backend& b) { return b.loginWithCustomId(t, customId, createAccount); },
        std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::loginWithEmail(const std::string& titleId, const std::string& email,
                                             const std::string& password, ResultCallback<LoginResult> onSuccess,
                                             ErrorCallback onError) {
  login([t = title(titleId), email, password](Backend& b) { return b.loginWithEmail(t, email, password); },
        std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::loginWithSocialToken(const std::string& titleId, const std::string& accessToken,
                                                   bool createAccount, ResultCallback<LoginResult> onSuccess,
                                                   ErrorCallback onError) {
  login([t = title(titleId), accessToken,
         createAccount](Backend& b) { return b.loginWithSocialToken(t, accessToken, createAccount); },
        std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::registerUser(const std::string& titleId, const std::string& email,
                                           const std::string& password, ResultCallback<LoginResult> onSuccess,
                                           ErrorCallback onError) {
  login([t = title(titleId), email, password](Backend& b) { return b.registerUser(t, email, password); },
        std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::sendRecoveryEmail(const std::string& titleId, const std::string& email,
                                                DoneCallback onSuccess, ErrorCallback onError) {
  request<std::monostate>([t = title(titleId), email](Backend& b) { return b.sendRecoveryEmail(t, email); },
                          std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::linkSocialAccount(const std::string& accessToken, bool force, DoneCallback onSuccess,
                                                ErrorCallback onError) {
  request<std::monostate>(
      [this, accessToken, force](Backend& b) { return b.linkSocialAccount(session_, accessToken, force); },
      std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::updateDisplayName(const std::string& displayName, ResultCallback<std::string> onSuccess,
                                                ErrorCallback onError) {
  request<std::string>([this, displayName](Backend& b) { return b.updateDisplayName(session_, displayName); },
                       std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::getUserData(const std::string& playerId, ResultCallback<UserData> onSuccess,
                                          ErrorCallback onError) {
  request<UserData>([this, playerId](Backend& b) { return b.getUserData(session_, playerId); }, std::move(onSuccess),
                    std::move(onError));
}

void InProcessBackendService::updateUserData(const std::map<std::string, std::string>& data,
                                             UserDataPermission permission, DoneCallback onSuccess,
                                             ErrorCallback onError) {
  request<std::monostate>([this, data, permission](Backend& b) { return b.updateUserData(session_, data, permission); },
                          std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::updateStatistics(const std::vector<StatisticUpdate>& statistics, DoneCallback onSuccess,
                                               ErrorCallback onError) {
  request<std::monostate>([this, statistics](Backend& b) { return b.updateStatistics(session_, statistics); },
                          std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::getLeaderboard(const std::string& statisticName, int maxResultsCount,
                                             ResultCallback<std::vector<LeaderboardEntry>> onSuccess,
                                             ErrorCallback onError) {
  request<std::vector<LeaderboardEntry>>(
      [this, statisticName, maxResultsCount](Backend& b) {
        return b.getLeaderboard(session_, statisticName, maxResultsCount);
      },
      std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::getLeaderboardAroundPlayer(const std::string& statisticName, int maxResultsCount,
                                                         ResultCallback<std::vector<LeaderboardEntry>> onSuccess,
                                                         ErrorCallback onError) {
  request<std::vector<LeaderboardEntry>>(
      [this, statisticName, maxResultsCount](Backend& b) {
        return b.getLeaderboardAroundPlayer(session_, statisticName, maxResultsCount);
      },
      std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::getFriendsList(bool includeSocialFriends,
                                             ResultCallback<std::vector<FriendInfo>> onSuccess, ErrorCallback onError) {
  request<std::vector<FriendInfo>>(
      [this, includeSocialFriends](Backend& b) { return b.getFriendsList(session_, includeSocialFriends); },
      std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::addFriend(const std::string& friendPlayerId, DoneCallback onSuccess,
                                        ErrorCallback onError) {
  request<std::monostate>([this, friendPlayerId](Backend& b) { return b.addFriend(session_, friendPlayerId); },
                          std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::removeFriend(const std::string& friendPlayerId, DoneCallback onSuccess,
                                           ErrorCallback onError) {
  request<std::monostate>([this, friendPlayerId](Backend& b) { return b.removeFriend(session_, friendPlayerId); },
                          std::move(onSuccess), std::move(onError));
}

void InProcessBackendService::getRoomServiceToken(const std::string& appId, ResultCallback<std::string> onSuccess,
                                                  ErrorCallback onError) {
  request<std::string>([this, appId](Backend& b) { return b.getRoomServiceToken(session_, appId); },
                       std::move(onSuccess), std::move(onError));
}

}  // namespace td
