/*
 * Decides whether the registration form's texts may be sent. utf8Length decodes and counts code
 * points, the password and nick name checks build on it, and the e-mail goes to isValidEmail.
 * firstInvalidField runs the three in form order, and its answer can be passed to fieldProblemText
 * for the line to show.
 */
#include "online/registration_check.h"

#include "online/email_check.h"

namespace td {

std::optional<std::size_t> utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return std::nullopt;
    }
    // The bytes left include the lead, so extra + 1 are needed. A three-byte lead with two bytes
    // left gives 2 <= 2 and is refused before the loop can read past the end.
    if (text.size() - i <= extra) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: C3 A9 starts with 0x03 and becomes (0x03 << 6) |
      // 0x29 = 0xE9.
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
    // The table is indexed by the number of continuation bytes. C0 AF decodes to 0x2F, which is
    // below 0x80 for a two-byte form, so it is refused.
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += extra + 1;
    ++count;
  }
  return count;
}

bool isValidPassword(std::string_view password) {
  auto length = utf8Length(password);
  // Counts characters, not bytes: six two-byte letters pass, while three four-byte symbols do not,
  // although both take 12 bytes.
  return length && *length >= kMinPasswordLength;
}

bool isValidNickname(std::string_view nickname) {
  auto length = utf8Length(nickname);
  // An empty text is valid UTF-8 of length 0, so the length test is what refuses it. A single
  // space passes.
  return length && *length >= 1;
}

bool isValidRegistration(std::string_view email, std::string_view password, std::string_view nickname) {
  return firstInvalidField(email, password, nickname) == RegistrationField::None;
}

RegistrationField firstInvalidField(std::string_view email, std::string_view password, std::string_view nickname) {
  if (!isValidEmail(email)) return RegistrationField::Email;
  if (!isValidPassword(password)) return RegistrationField::Password;
  if (!isValidNickname(nickname)) return RegistrationField::Nickname;
  return RegistrationField::None;
}

bool isValidField(RegistrationField field, std::string_view text) {
  switch (field) {
    case RegistrationField::Email: return isValidEmail(text);
    case RegistrationField::Password: return isValidPassword(text);
    case RegistrationField::Nickname: return isValidNickname(text);
    case RegistrationField::None: break;
  }
  return true;
}

std::string fieldProblemText(RegistrationField field) {
  switch (field) {
    case RegistrationField::Email: return "The e-mail address is not valid";
    case RegistrationField::Password:
      return "The password needs at least " + std::to_string(kMinPasswordLength) + " characters";
    case RegistrationField::Nickname: return "The nick name is empty";
    case RegistrationField::None: break;
  }
  return {};
}

}  // namespace td
