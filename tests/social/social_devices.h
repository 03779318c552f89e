// Devices for the social scenario tests: real game devices in one process on the virtual clock, each from
// its start screen through the guest sign-in to the main menu, over one shared set of in-process services
// (the backend, the room service and the chat service) — in this process, or behind a real network server
// on loopback that every device reaches through the network bindings. A device has its own data folder, so a device made
// again on the same folder is the same installation (the same player) starting anew. Its social network
// is a stand-in that records link shares and app requests and answers them when the test says.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/social_sdk.h"
#include "scenario_devices.h"
#include "server/hosted_services.h"
#include "test_support.h"

namespace td {
class ServiceFront;
class WebSocketServer;
}  // namespace td

namespace td::social_test {

using testing::kFrame;

// The social network of a device: link shares wait in `shares` until the test answers them.
class RecordingSocialSdk : public SocialSdk {
 public:
  bool isInitialized() const override { return true; }
  void shareLink(const std::string& url, const std::string& title, const std::string&,
                 std::function<void(const ShareResult&)> callback) override {
    shares.push_back({url, title, std::move(callback)});
  }
  void appRequest(const std::string& message, const std::optional<std::vector<std::string>>& recipients,
                  std::function<void(const AppRequestResult&)> callback) override {
    requests.push_back({message, recipients.value_or(std::vector<std::string>{}), std::move(callback)});
  }
  struct Share {
    std::string url, title;
    std::function<void(const ShareResult&)> answer;
  };
  struct Request {
    std::string message;
    std::vector<std::string> recipients;
    std::function<void(const AppRequestResult&)> answer;
  };
  std::vector<Share> shares;
  std::vector<Request> requests;
};

struct Device : testing::ScenarioDevice {
  std::shared_ptr<RecordingSocialSdk> social;
  std::filesystem::path dataDir;

  // Writes `values` into this player's record and, for "Coins", the coins statistic (what a game's coin
  // change does), through the device's own signed-in backend binding.
  void writeRecord(const std::map<std::string, std::string>& values);
};

class Devices : public testing::DeviceSet<Device> {
 public:
  // `network`: the devices speak to a network server (on a free loopback port) holding the services; each
  // frame then also lets a little real time pass, for the server's answers.
  explicit Devices(bool network = false);
  ~Devices();

  // A new device signed in as a guest and showing the menu; `dataDir` of an earlier device makes it that
  // installation again.
  Device& add(const std::string& name, std::filesystem::path dataDir = {});
  HostedServices& services() { return *services_; }

  // Device `a` and `b` each add the other on the backend (a friendship both lists show).
  void befriend(Device& a, Device& b);

 private:
  testing::TempDir serverDir_;
  std::vector<std::unique_ptr<testing::TempDir>> dirs_;
  std::shared_ptr<HostedServices> services_;
  std::unique_ptr<ServiceFront> front_;
  std::unique_ptr<WebSocketServer> server_;
};

}  // namespace td::social_test
