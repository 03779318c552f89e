/*
 * Joins mode, table kind and stake into one string. Values outside either enum fall back to the
 * first variant's name or "TwoPlayer", so a key is built for them too.
 */
#include "online/match_key.h"

#include "board/rule_variant.h"

namespace td::online {

std::string_view modeName(MyGameMode mode) {
  const board::RuleVariantRow* row = board::findVariant(mode);
  return row ? row->name : board::kRuleVariants[0].name;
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

}  // namespace td::online
