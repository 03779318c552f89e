// InProcessBackendService: the BackendService binding that calls the backend of HostedServices in this
// process, through a SimulatedLink (optional latency and jitter). Each answer goes to the App that made the
// call, between frames; requests reach the backend in call order.
//
// The session of the last successful login stays inside the binding and goes with every later request.
// A request runs on the calling App's thread when it reaches the backend (at once without latency): an
// e-mail login or registration hashes the password there, which costs the backend's hash setting once.
#pragma once

#include <memory>
#include <string>

#include "platform/services/backend_service.h"
#include "platform/services/simulated_link.h"
#include "server/hosted_services.h"

namespace td {

class App;

class InProcessBackendService final : public BackendService {
 public:
  explicit InProcessBackendService(std::shared_ptr<HostedServices> services, LinkSimulation link = {});
  ~InProcessBackendService() override;

  void loginWithCustomId(const std::string& titleId, const std::string& customId, bool createAccount,
                         ResultCallback<LoginResult> onSuccess, ErrorCallback onError) override;
  void loginWithEmail(const std::string& titleId, const std::string& email, const std::string& password,
                      ResultCallback<LoginResult> onSuccess, ErrorCallback onError) override;
  void loginWithSocialToken(const std::string& titleId, const std::string& accessToken, bool createAccount,
                            ResultCallback<LoginResult> onSuccess, ErrorCallback onError) override;
  void registerUser(const std::string& titleId, const std::string& email, const std::string& password,
                    ResultCallback<LoginResult> onSuccess, ErrorCallback onError) override;
  void sendRecoveryEmail(const std::string& titleId, const std::string& email, DoneCallback onSuccess,
                         ErrorCallback onError) override;
  void linkSocialAccount(const std::string& accessToken, bool force, DoneCallback onSuccess,
                         ErrorCallback onError) override;
  void updateDisplayName(const std::string& displayName, ResultCallback<std::string> onSuccess,
                         ErrorCallback onError) override;
  void getUserData(const std::string& playerId, ResultCallback<UserData> onSuccess, ErrorCallback onError) override;
  void updateUserData(const std::map<std::string, std::string>& data, UserDataPermission permission,
                      DoneCallback onSuccess, ErrorCallback onError) override;
  void updateStatistics(const std::vector<StatisticUpdate>& statistics, DoneCallback onSuccess,
                        ErrorCallback onError) override;
  void getLeaderboard(const std::string& statisticName, int maxResultsCount,
                      ResultCallback<std::vector<LeaderboardEntry>> onSuccess, ErrorCallback onError) override;
  void getLeaderboardAroundPlayer(const std::string& statisticName, int maxResultsCount,
                                  ResultCallback<std::vector<LeaderboardEntry>> onSuccess,
                                  ErrorCallback onError) override;
  void getFriendsList(bool includeSocialFriends, ResultCallback<std::vector<FriendInfo>> onSuccess,
                      ErrorCallback onError) override;
  void addFriend(const std::string& friendPlayerId, DoneCallback onSuccess, ErrorCallback onError) override;
  void removeFriend(const std::string& friendPlayerId, DoneCallback onSuccess, ErrorCallback onError) override;
  void getRoomServiceToken(const std::string& appId, ResultCallback<std::string> onSuccess,
                           ErrorCallback onError) override;

  std::string loggedInPlayerId() const override { return playerId_; }

 private:
  // Runs `call` on the backend once the request arrives, then hands its Result to the callbacks on the
  // calling App once the answer arrives.
  template <class T, class Call, class OnSuccess>
  void request(Call call, OnSuccess onSuccess, ErrorCallback onError);
  template <class Call>
  void login(Call call, ResultCallback<LoginResult> onSuccess, ErrorCallback onError);
  const std::string& title(const std::string& given) const { return given.empty() ? titleId() : given; }

  std::shared_ptr<HostedServices> services_;
  SimulatedLink link_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  std::string session_;  // secret; never leaves the binding
  std::string playerId_;
};

}  // namespace td
