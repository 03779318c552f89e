#include "online/match_key.h"

namespace td::online {

std::string_view modeName(MyGameMode mode) {
  switch (mode) {
    case MyGameMode::Classic: return "Classic";
    case MyGameMode::Master: return "Master";
    case MyGameMode::Quick: return "Quick";
  }
  return "Classic";
}

std::string_view typeName(MyGameType type) {
  switch (type) {
    case MyGameType::TwoPlayer: return "TwoPlayer";
    case MyGameType::FourPlayer: return "FourPlayer";
    case MyGameType::Private: return "Private";
  }
  return "TwoPlayer";
}

std::string matchKey(MyGameMode mode, MyGameType type, int stake) {
  std::string key(modeName(mode));
  key += typeName(type);
  key += std::to_string(stake);
  return key;
}

bool isModeValue(long long value) { return value >= 0 && value <= 2; }

}  // namespace td::online
