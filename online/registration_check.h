// The checks of the registration form before anything goes to the backend: an address the e-mail pattern
// accepts (email_check.h), a password of at least kMinPasswordLength characters and a nick name of at least
// one. Characters are Unicode code points of the UTF-8 text; text that is not valid UTF-8 fails. Pure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace td {

inline constexpr std::size_t kMinPasswordLength = 6;

// Code points of a UTF-8 text, or nullopt when it is not valid UTF-8.
std::optional<std::size_t> utf8Length(std::string_view text);

bool isValidPassword(std::string_view password);
bool isValidNickname(std::string_view nickname);
bool isValidRegistration(std::string_view email, std::string_view password, std::string_view nickname);

// The fields of the registration form, in the form's order.
enum class RegistrationField { None, Email, Password, Nickname };

// The first field the checks refuse, in form order; None when every field passes.
RegistrationField firstInvalidField(std::string_view email, std::string_view password, std::string_view nickname);
// Whether `text` passes the check of `field` (None passes).
bool isValidField(RegistrationField field, std::string_view text);
// What is wrong with `field`, in a line shown under the form's refusal ("Invalid input specified"); empty
// for None.
std::string fieldProblemText(RegistrationField field);

}  // namespace td
