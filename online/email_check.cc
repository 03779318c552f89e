#include "online/email_check.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace td {

namespace {

// The address pattern, with its two expression conditionals written as assertion conditionals, which is
// how PCRE2 spells them: (?(")  becomes (?(?=")  and  (?(\[)  becomes (?(?=\[) .
constexpr std::string_view kPattern =
    R"rx(^(?(?=")(".+?(?<!\\)"@)|(([0-9a-z]((\.(?!\.))|[-!#\$%&'\*\+/=\?\^`\{\}\|~\w])*)(?<=[0-9a-z])@))(?(?=\[)(\[(\d{1,3}\.){3}\d{1,3}\])|(([0-9a-z][-\w]*[0-9a-z]*\.)+[a-z0-9][\-a-z0-9]{0,22}[a-z0-9]))$)rx";

// The domain part has nested repetition; a bound on backtracking keeps a hostile text from stalling the
// game's thread. Real addresses need a few thousand steps at most.
constexpr uint32_t kMatchLimit = 200000;

struct Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  Compiled() {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern.data()), kPattern.size(), PCRE2_UTF | PCRE2_UCP,
                         &error, &offset, nullptr);
    context = pcre2_match_context_create(nullptr);
    if (context) pcre2_set_match_limit(context, kMatchLimit);
  }
  ~Compiled() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

const Compiled& compiled() {
  static const Compiled c;
  return c;
}

}  // namespace

bool isValidEmail(std::string_view email) {
  if (email.empty()) return false;
  const Compiled& c = compiled();
  if (!c.code) return false;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(c.code, nullptr), &pcre2_match_data_free);
  if (!match) return false;
  const int rc = pcre2_match(c.code, reinterpret_cast<PCRE2_SPTR>(email.data()), email.size(), 0, 0, match.get(),
                             c.context);
  return rc >= 0;
}

}  // namespace td
