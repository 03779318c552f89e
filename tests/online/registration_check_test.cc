// The registration form's checks: the e-mail pattern (conditionals, look-behind and Unicode word characters
// included) and the password and nick name lengths.
#include <gtest/gtest.h>

#include <string>

#include "online/email_check.h"
#include "online/registration_check.h"

namespace td {
namespace {

// Runs the e-mail check alone and then the check of a whole form over tables whose rows hold an
// input, the expected verdict and the reason printed on a mismatch. The loops use EXPECT, so one
// wrong row does not hide the rows after it. Between the two tables, a long text shows that the
// e-mail check still comes back with an answer when a backtracking match has many ways to fail.
TEST(EmailCheckTest, Addresses) {
  struct Case {
    std::string email;
    bool valid;
    const char* why;
  };
  // A hex escape takes in all hex digits that follow it, so the next character must not be 0-9 or
  // a-f: \xBC ends at the y of "ytkownik". The two long top-level parts end in x and y, the 24th
  // and 25th letters.
  const Case cases[] = {
      {"john@example.com", true, "plain"},
      {"j.doe@mail.example.org", true, "dots in both parts"},
      {"a1@b2.co", true, "digits"},
      {"user+tag-x_y@domain.io", true, "allowed specials inside the local part"},
      {"aBc@example.com", true, "upper case inside the local part is a word character"},
      {"u\xC5\xBCytkownik@example.com", true, "Unicode word character inside the local part (UCP)"},
      {"\"quoted name\"@example.com", true, "quoted local part (first conditional)"},
      {"abc@[192.168.0.1]", true, "address literal (second conditional)"},
      {"abc@example.abcdefghijklmnopqrstuvwx", true, "24-character top-level part"},
      {"John@example.com", false, "upper-case first letter"},
      {"joh..n@example.com", false, "two dots in a row"},
      {"john.@example.com", false, "dot before @ (look-behind)"},
      {".john@example.com", false, "dot first"},
      {"jo_@example.com", false, "last character before @ must be a letter or digit"},
      {"john@example", false, "no dot in the domain"},
      {"john@Example.com", false, "upper case in the domain"},
      {"john@example.c", false, "one-letter top-level part"},
      {"abc@example.abcdefghijklmnopqrstuvwxy", false, "25-character top-level part"},
      {"john@exam ple.com", false, "space in the domain"},
      {"@example.com", false, "no local part"},
      {"john", false, "no @"},
      {"", false, "empty"},
      {"abc@[1.2.3]", false, "short address literal"},
      {"\"a\\\"@example.com", false, "closing quote escaped (negative look-behind)"},
      {"\xff@example.com", false, "not UTF-8"},
      {"a\xC5@example.com", false, "cut UTF-8 sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidEmail(c.email), c.valid) << c.why << ": " << c.email;
}

TEST(EmailCheckTest, AHostileTextEndsInvalidInsteadOfStalling) {
  std::string text = "a@";
  // The text grows to 2 + 3000 * 3 + 1 = 9003 characters.
  for (int i = 0; i < 3000; ++i) text += "a-a";
  text += "!";
  EXPECT_FALSE(isValidEmail(text));
}

TEST(RegistrationCheckTest, PasswordNickNameAndTheWholeForm) {
  struct Case {
    const char* email;
    const char* password;
    const char* nickname;
    bool valid;
    const char* why;
  };
  // Rows after the first change one field of that valid form, so a refusal has a single cause. Six
  // two-byte characters are 12 bytes and pass; three are six bytes and fail, though a count of
  // bytes would accept them.
  const Case cases[] = {
      {"john@example.com", "123456", "J", true, "six characters, one-letter nick"},
      {"john@example.com", "12345", "J", false, "five characters"},
      {"john@example.com", "", "J", false, "no password"},
      {"John@example.com", "123456", "J", false, "address starting upper case"},
      {"john@example.com", "123456", "", false, "empty nick name"},
      {"john@example.com", "\xC4\x85\xC4\x99\xC5\x9B\xC4\x87\xC5\xBA\xC5\xBC", "J", true,
       "six two-byte characters"},
      {"john@example.com", "\xC4\x85\xC4\x99\xC5\x9B", "J", false, "three characters in six bytes"},
      {"john@example.com", "12345\xff", "J", false, "password not UTF-8"},
      {"john@example.com", "123456", "\xC0\x80", false, "overlong nick name encoding"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isValidRegistration(c.email, c.password, c.nickname), c.valid) << c.why;
}

}  // namespace
}  // namespace td
