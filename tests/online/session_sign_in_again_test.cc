// The session manager's sign-in again, which a backend binding whose connection was lost runs on its new
// connection: after each way of signing in it is the same kind of login with what the session holds, it
// says when it holds nothing to sign in with, and it goes away with the session.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/credential_store.h"
#include "platform/services/in_process_backend_service.h"
#include "session_fixture.h"

namespace td::session_test {
namespace {

// Passes every call on to the backend in this process, naming each operation, and keeps what the session
// offers as its sign-in again.
class WatchedBackend : public BackendService {
 public:
  explicit WatchedBackend(std::shared_ptr<BackendService> inner) : inner_(std::move(inner)) {}
  std::vector<std::string> calls;
  std::function<bool()> signInAgain;
  int offers = 0;

  void invoke(std::shared_ptr<BackendCall> call) override {
    calls.emplace_back(call->name());
    inner_->invoke(std::move(call));
  }
  void setSignInAgain(std::function<bool()> signIn) override {
    ++offers;
    signInAgain = std::move(signIn);
  }

 private:
  std::shared_ptr<BackendService> inner_;
};

class SessionSignInAgainTest : public SessionTest {
 protected:
  Device& watchedDevice() {
    return addDevice("phone", {}, [&](App& app) {
      backend = std::make_shared<WatchedBackend>(std::make_shared<InProcessBackendService>(services));
      app.provide<BackendService>(backend);
    });
  }
  std::shared_ptr<WatchedBackend> backend;
};

TEST_F(SessionSignInAgainTest, EachWayOfSigningInIsMadeAgainWithWhatTheSessionHolds) {
  struct Case {
    const char* name;
    std::function<void(Device&)> signIn;
    const char* login;  // the operation the sign-in again calls
  };
  socialVerifier.ids["social-token-hal"] = "fb-200";
  const Case cases[] = {
      {"guest", [](Device& d) { d.act([&] { d.manager().Login(); }); }, "loginWithCustomId"},
      {"registration",
       [](Device& d) {
         d.show("IdRegisterDialog");
         d.type("IdRegisterDialog/EmailField", "hal@example.com");
         d.type("IdRegisterDialog/PasswordField", "hal-secret");
         d.type("IdRegisterDialog/NicknameField", "Hal");
         d.click("IdRegisterDialog/RegisterButton");
       },
       "loginWithEmail"},
      {"social network",
       [](Device& d) {
         d.social->token = SocialAccessToken{"fb-200", "social-token-hal", {"public_profile"}};
         d.act([&] { d.manager().LoginWithSocialNetwork(); });
       },
       "loginWithSocialToken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device& d = watchedDevice();
    c.signIn(d);
    ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
    ASSERT_TRUE(backend->signInAgain);
    const std::string playerId = d.manager().myPlayerId;
    backend->calls.clear();
    bool made = false;
    d.act([&] { made = backend->signInAgain(); });
    EXPECT_TRUE(made);
    EXPECT_EQ(backend->calls, std::vector<std::string>{c.login});
    ASSERT_TRUE(runUntil([&] { return d.log->contains("Signed in again as " + playerId); }));
    EXPECT_EQ(backend->loggedInPlayerId(), playerId);
    removeDevice(d);
  }
}

TEST_F(SessionSignInAgainTest, NothingToSignInWithIsSaidAndTheOfferEndsWithTheSession) {
  Device& d = watchedDevice();
  d.show("IdRegisterDialog");
  d.type("IdRegisterDialog/EmailField", "ivy@example.com");
  d.type("IdRegisterDialog/PasswordField", "ivy-secret");
  d.type("IdRegisterDialog/NicknameField", "Ivy");
  d.click("IdRegisterDialog/RegisterButton");
  ASSERT_TRUE(runUntil([&] { return inMenu(d); }));
  ASSERT_TRUE(backend->signInAgain);

  // The protected store lost the password: there is nothing to sign in with, and nothing is sent.
  CredentialStore::of(d.app).remove("password");
  backend->calls.clear();
  bool made = true;
  d.act([&] { made = backend->signInAgain(); });
  EXPECT_FALSE(made);
  EXPECT_TRUE(backend->calls.empty());

  // The session ends: the offer is withdrawn, and one still held by the binding does nothing.
  const std::function<bool()> kept = backend->signInAgain;
  const int offers = backend->offers;
  d.act([&] { d.manager().switchUser(); });
  ASSERT_TRUE(runUntil([&] { return d.scene() == "LoginSplash"; }));
  EXPECT_EQ(backend->offers, offers + 1);
  EXPECT_FALSE(backend->signInAgain);
  backend->calls.clear();
  d.act([&] { made = kept(); });
  EXPECT_FALSE(made);
  EXPECT_TRUE(backend->calls.empty());
}

}  // namespace
}  // namespace td::session_test
