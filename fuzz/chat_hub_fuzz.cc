// The chat hub under any sequence of verbs from three clients: it never fails hard; a private message always
// names its authenticated sender and reaches only its target (and the sender); presence goes only to the
// users that asked for it.
#include <cstdint>
#include <set>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/hub_tokens.h"
#include "server/chat_hub.h"

namespace {

using namespace td;

struct Client final : ChatHubListener {
  ChatConnectionId id = 0;
  std::string user;
  std::set<std::string> watching;  // what this client asked to watch
  std::set<std::string>* senders = nullptr;
  void onChatStateChange(ChatState) override {}
  void onConnected() override {}
  void onDisconnected(DisconnectCause) override {}
  void onSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override {
    FUZZ_CHECK(channels.size() == results.size());
  }
  void onUnsubscribed(const std::vector<std::string>&) override {}
  void onStatusUpdate(const std::string& who, int status, bool, const std::string&) override {
    FUZZ_CHECK(watching.count(who) == 1);
    FUZZ_CHECK(status >= 0 && status <= 6);
  }
  void onPrivateMessage(const std::string& sender, const std::string&, const std::string& channel) override {
    FUZZ_CHECK(senders->count(sender) == 1);
    // The target hears it, and so do the sender's own connections.
    FUZZ_CHECK(sender == user || channel == ChatHub::privateChannelName(sender, user));
  }
};

std::vector<std::string> usersFrom(td::fuzz::FuzzInput& in) {
  std::vector<std::string> out;
  const size_t n = in.below(4);
  for (size_t i = 0; i < n; ++i) out.push_back(in.oneOf({"u0", "u1", "u2"}, 70));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  td::fuzz::FuzzInput in(data, size);
  td::fuzz::FixedTokens tokens;
  ChatHubSettings settings;
  settings.maxFriendsPerConnection = 3;
  ChatHub hub(tokens, settings);
  std::set<std::string> connectedUsers;  // senders a message may name
  Client clients[3];
  for (int i = 0; i < 3; ++i) {
    clients[i].user = "u" + std::to_string(i);
    clients[i].senders = &connectedUsers;
  }
  for (int step = 0; step < 64 && !in.empty(); ++step) {
    Client& c = clients[in.below(3)];
    switch (in.below(9)) {
      case 0: {
        hub.disconnect(c.id, DisconnectCause::ClientDisconnect);
        c.watching.clear();
        const std::string token = in.flag() ? "T-" + c.user : in.text(8);
        c.id = hub.connect(c, in.oneOf({"app"}, 70), "1.0", AuthValues{c.user, {{"Token", token}}});
        if (c.id) connectedUsers.insert(c.user);
        break;
      }
      case 1: (void)hub.subscribe(c.id, {in.oneOf({"invitationsChannel"}, 70)}); break;
      case 2: (void)hub.unsubscribe(c.id, {in.oneOf({"invitationsChannel"}, 70)}); break;
      case 3: {
        std::optional<std::string> message;
        if (in.flag()) message = in.text(40);
        (void)hub.setOnlineStatus(c.id, static_cast<int>(in.below(9)) - 1, message);
        break;
      }
      case 4: {
        const auto users = usersFrom(in);
        c.watching.insert(users.begin(), users.end());  // before: the current status comes during the call
        (void)hub.addFriends(c.id, users);
        break;
      }
      case 5: (void)hub.removeFriends(c.id, usersFrom(in)); break;
      case 6: (void)hub.sendPrivateMessage(c.id, in.oneOf({"u0", "u1", "u2"}, 70), in.text(120)); break;
      case 7: hub.disconnect(c.id, DisconnectCause::ConnectionLost); break;
      default: hub.disconnect(static_cast<ChatConnectionId>(in.byte()), DisconnectCause::ConnectionLost); break;
    }
  }
  for (Client& c : clients) hub.disconnect(c.id, DisconnectCause::ClientDisconnect);
  FUZZ_CHECK(hub.connectionCount() == 0);
  return 0;
}
