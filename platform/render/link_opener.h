// Opening links in the desktop's browser or store handler. Only http, https and market addresses are opened
// (a link can come from a server's answer, so nothing else — file paths, other schemes, text with spaces or
// control characters — may reach the handler), and it starts `xdg-open` directly with the address as its one
// argument: no shell ever sees the address.
#pragma once

#include <string>
#include <string_view>

namespace td {

// Why `url` may not be opened, or empty when it may.
std::string linkRefusal(std::string_view url);
// Starts `program url` detached (fork/exec, no shell); false when it cannot start.
bool launchDetached(const std::string& program, const std::string& url);

}  // namespace td
