// A device for the menu tests: an App with its own data folder, the local player's record loaded, the real
// record writer, and a backend that keeps one record (`stored`) — a write changes it only when the backend
// answers success, which a test can turn off (`refuseWrites`). Answers arrive between frames.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "online/player_data_writer.h"
#include "platform/engine/engine.h"
#include "platform/services/backend_service.h"
#include "test_support.h"

namespace td::menu_test {

using td::testing::kFrame;

using Changes = std::map<std::string, std::string>;

class RecordBackend : public BackendService {
 public:
  explicit RecordBackend(App& app) : app_(app) {}
  Changes stored;               // the backend's copy of the record
  std::vector<Changes> writes;  // every record write asked for, in order
  bool refuseWrites = false;
  bool failAfterStoring = false;  // store the write, then answer with an error (a lost answer)
  std::vector<std::string> displayNames;  // updateDisplayName requests

  void invoke(std::shared_ptr<BackendCall> call) override {
    if (const auto* a = call->argumentsOf(backend_ops::updateUserData)) {
      writes.push_back(std::get<0>(*a));
      if (refuseWrites) {
        app_.post([call] { call->fail(ServiceError{ServiceErrorCode::StorageFailure, "the store is down", ""}); });
        return;
      }
      app_.post([this, call, changes = std::get<0>(*a), lost = failAfterStoring] {
        for (auto& [k, v] : changes) stored[k] = v;
        if (lost) call->fail(ServiceError{ServiceErrorCode::StorageFailure, "the answer was lost", ""});
        else call->answerAny(Result<std::any>(std::any(Done{})));
      });
    } else if (call->argumentsOf(backend_ops::updateStatistics)) {
      app_.post([call] { call->answerAny(Result<std::any>(std::any(Done{}))); });
    } else if (const auto* d = call->argumentsOf(backend_ops::updateDisplayName)) {
      displayNames.push_back(std::get<0>(*d));
      app_.post([call, name = std::get<0>(*d)] { call->answer(backend_ops::updateDisplayName, name); });
    } else {
      BackendService::invoke(std::move(call));
    }
  }

 private:
  App& app_;
};

class MenuDevice {
 public:
  explicit MenuDevice(const Changes& record, const std::filesystem::path& dir = {})
      : app(App::Options{.dataDir = dir.empty() ? folder.path() : dir}) {
    App::Scope scope(app);
    log = std::make_unique<MemoryLogSink>(app.log());
    backend = std::make_shared<RecordBackend>(app);
    backend->stored = record;
    app.provide<BackendService>(backend);
    ensurePlayerDataWriter(app);
    GameManager::Instance().myPlayerData = MyPlayerData(record);
  }
  ~MenuDevice() {
    App::Scope scope(app);
    log.reset();
  }
  void tick(double seconds = kFrame) {
    for (double t = 0; t + 1e-9 < seconds; t += kFrame) app.tick(kFrame);
  }
  GameManager& gm() {
    App::Scope scope(app);
    return GameManager::Instance();
  }
  std::string local(const std::string& key) {
    auto v = gm().myPlayerData.value(key);
    return v ? *v : "<absent>";
  }
  HeadlessPlatform& platform() { return static_cast<HeadlessPlatform&>(app.platform()); }

  testing::TempDir folder;
  App app;
  std::unique_ptr<MemoryLogSink> log;
  std::shared_ptr<RecordBackend> backend;
};

}  // namespace td::menu_test
