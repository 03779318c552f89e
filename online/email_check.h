// The e-mail address check of the registration form: the account service's address pattern, run with PCRE2
// because it needs conditional groups and look-behind. Matching is case-sensitive, so an address must start
// with a lower-case letter or a digit. `\w` and `\d` are Unicode classes (PCRE2_UCP), as in the pattern's
// original engine. Any failure to match — no match, text that is not UTF-8, a match limit reached — counts as
// invalid. Pure and thread-safe: the compiled pattern is shared and read-only.
#pragma once

#include <string_view>

namespace td {

bool isValidEmail(std::string_view email);

}  // namespace td
