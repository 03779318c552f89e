// The in-process backend binding: answers on the calling App between frames, the session kept inside the
// binding, requests in call order, and records shared between devices.
#include <gtest/gtest.h>

#include "services/devices.h"

namespace td {
namespace {

using testing::DeviceWorld;

// Drives one or two devices' backend bindings against shared in-process services and checks when,
// where and in what order answers arrive. A call is made inside an App::Scope and its callback
// runs in a later tick of the App that was current then, so the tests store results in locals and
// read them after ticking. The session stays in the binding: login sets it, later calls rely on
// it, and sign-out drops it.
class BackendBinding : public DeviceWorld {};

TEST_F(BackendBinding, LoginAnswersLaterAndNeverHandsOutTheSession) {
  testing::Device& a = addDevice("A");
  std::optional<LoginResult> result;
  {
    App::Scope s(a.app);
    a.backend->loginWithCustomId(testing::kTitle, "guest-a", true, [&](const LoginResult& r) { result = r; }, {});
  }
  // The call has returned, yet no callback has run: answers wait for a tick of the calling App.
  EXPECT_FALSE(result);
  tickAll();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->newlyCreated);
  EXPECT_TRUE(result->sessionTicket.empty());
  EXPECT_EQ(a.backend->loggedInPlayerId(), result->playerId);
}

TEST_F(BackendBinding, CallsBeforeALoginFailWithAnError) {
  testing::Device& a = addDevice("A");
  std::optional<ServiceError> error;
  {
    App::Scope s(a.app);
    a.backend->updateUserData(
        {{"Coins", "1"}}, UserDataPermission::Public, [] { FAIL() << "written without login"; },
        [&](const ServiceError& e) { error = e; });
  }
  tickAll();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ServiceErrorCode::NotAuthenticated);
}

// After a sign-out the binding holds no session: the next call is refused until a new login.
TEST_F(BackendBinding, ASignOutLeavesTheBindingWithoutASession) {
  testing::Device& a = addDevice("A");
  std::vector<std::string> answers;
  // Copies the text into the returned callback, because that callback runs in a later tick, after
  // the argument is gone; answers is held by reference and outlives it.
  const auto said = [&](std::string what) { return [&answers, what] { answers.push_back(what); }; };
  const auto refused = [&](const ServiceError& e) {
    answers.push_back("refused " + std::to_string(static_cast<int>(e.code)));
  };
  const auto login = [&](bool create) {
    a.backend->loginWithCustomId(testing::kTitle, "guest-a", create, [&](const LoginResult&) { said("login")(); },
                                 refused);
  };
  {
    App::Scope s(a.app);
    login(true);
    a.backend->signOut(said("signed out"), refused);
    a.backend->updateUserData({{"Coins", "1"}}, UserDataPermission::Public, said("written"), refused);
    // Passing false for creation still succeeds because the first login in this queue already made
    // guest-a. The write before this line is refused and the one after it is accepted, so each
    // call meets the session state left by the calls ahead of it.
    login(false);
    a.backend->updateUserData({{"Coins", "2"}}, UserDataPermission::Public, said("written"), refused);
  }
  tickAll();
  const std::vector<std::string> expected{
      "login", "signed out", "refused " + std::to_string(static_cast<int>(ServiceErrorCode::NotAuthenticated)),
      "login", "written"};
  EXPECT_EQ(answers, expected);
}

TEST_F(BackendBinding, RequestsKeepCallOrderAndRecordsAreSharedBetweenDevices) {
  const LinkSimulation link{0.04, 0.1, 5};
  testing::Device& a = addDevice("A", link);
  testing::Device& b = addDevice("B", link);
  std::vector<std::string> answers;
  {
    App::Scope s(a.app);
    // Issued without waiting: the writes reach the backend after the login, in this order.
    a.backend->loginWithCustomId(testing::kTitle, "guest-a", true,
                                 [&](const LoginResult& r) {
                                   a.playerId = r.playerId;
                                   answers.push_back("login");
                                 },
                                 {});
    // Each callback captures i by value, since it runs after the loop has ended. The writes
    // replace the same key with 100, 200, up to 500, so the stored value also shows which write
    // came last.
    for (int i = 1; i <= 5; ++i)
      a.backend->updateUserData({{"Coins", std::to_string(i * 100)}}, UserDataPermission::Public,
                                [&answers, i] { answers.push_back(fmt::format("write {}", i)); }, {});
  }
  runUntil([&] { return answers.size() == 6; }, 10, "answers");
  EXPECT_EQ(answers, (std::vector<std::string>{"login", "write 1", "write 2", "write 3", "write 4", "write 5"}));

  std::optional<UserData> seen;
  {
    App::Scope s(b.app);
    // B starts only after all six of A's answers are in, so its read must find 500. The read is
    // issued from within the login callback because it needs B's session.
    b.backend->loginWithCustomId(
        testing::kTitle, "guest-b", true,
        [&](const LoginResult&) { b.backend->getUserData(a.playerId, [&](const UserData& d) { seen = d; }, {}); }, {});
  }
  runUntil([&] { return seen.has_value(); }, 10, "record");
  EXPECT_EQ(seen->at("Coins").value, "500");
}

TEST_F(BackendBinding, AnswersGoToTheAppThatAsked) {
  testing::Device& a = addDevice("A");
  testing::Device& b = addDevice("B");
  App* answeredOn = nullptr;
  {
    App::Scope s(b.app);
    // A's binding, called from B's frame: the answer belongs to B.
    a.backend->loginWithCustomId(testing::kTitle, "guest-x", true,
                                 [&](const LoginResult&) { answeredOn = App::currentOrNull(); }, {});
  }
  // Ticking A, the owner of the binding, must deliver nothing; only the tick of B below runs the
  // callback.
  a.app.tick(1.0 / 60);
  EXPECT_EQ(answeredOn, nullptr);
  b.app.tick(1.0 / 60);
  EXPECT_EQ(answeredOn, &b.app);
}

}  // namespace
}  // namespace td
