// InitialUserData: the values a new account's data record starts with (and an account made by another title
// gets at its first login here): "TitleFirstLogin" "1", zero earnings, games and wins, the starting coins,
// no chat or emoji packs, avatar "0" (guest and e-mail accounts) or "fb" (social accounts, which also start
// with more coins), and the fortune wheel's last free time = `nowTicks` (local time in 100 ns ticks since
// 0001-01-01). "PlayerName" is not among them: each login path writes it. Pure.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace td {

std::map<std::string, std::string> InitialUserData(bool social, int64_t nowTicks);
// The same at the current App's wall time.
std::map<std::string, std::string> InitialUserData(bool social);

}  // namespace td
