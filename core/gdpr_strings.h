// GDPR_Strings: the local settings key under which the player's answer to the data-protection consent
// dialog is kept (1 accepted, 0 declined).
#pragma once

#include <string>

namespace td {

struct GDPR_Strings {
  static inline const std::string playerPrefsKey = "GDPR_Dialog_Key";
};

}  // namespace td
