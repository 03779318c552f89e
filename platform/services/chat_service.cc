#include "platform/services/chat_service.h"

namespace td {

// Inert answers of a binding that lacks an operation: nothing is sent.
bool ChatService::connect(const std::string&, const std::string&, const AuthValues&) { return false; }
bool ChatService::subscribe(const std::vector<std::string>&) { return false; }
bool ChatService::unsubscribe(const std::vector<std::string>&) { return false; }
bool ChatService::setOnlineStatus(int, const std::optional<std::string>&) { return false; }
bool ChatService::addFriends(const std::vector<std::string>&) { return false; }
bool ChatService::removeFriends(const std::vector<std::string>&) { return false; }
bool ChatService::sendPrivateMessage(const std::string&, const std::string&) { return false; }

}  // namespace td
