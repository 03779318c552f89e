// Password hashing of e-mail accounts: argon2id through libsodium's crypto_pwhash_str, which stores the
// algorithm, salt and cost inside the hash text. The cost is a setting: production uses the interactive
// limits (about 190 ms and 64 MiB per hash), tests the minimum. Hashes made with another cost still verify;
// needsRehash tells when a stored hash should be renewed at the next successful login.
// Thread-safe and stateless apart from the settings; hashing is slow on purpose, so callers never hold a
// service-wide lock around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace td {

struct PasswordHashSettings {
  uint64_t opsLimit;     // argon2id passes; default crypto_pwhash_OPSLIMIT_INTERACTIVE
  std::size_t memLimit;  // bytes of memory; default crypto_pwhash_MEMLIMIT_INTERACTIVE
  static PasswordHashSettings interactive();
  static PasswordHashSettings minimum();  // crypto_pwhash_OPSLIMIT_MIN / MEMLIMIT_MIN: tests only
};

class PasswordHasher {
 public:
  explicit PasswordHasher(PasswordHashSettings settings);

  // The encoded hash, or nullopt when libsodium could not allocate the memory the cost asks for.
  std::optional<std::string> hash(std::string_view password) const;
  bool verify(std::string_view encodedHash, std::string_view password) const;
  bool needsRehash(std::string_view encodedHash) const;

 private:
  PasswordHashSettings settings_;
};

}  // namespace td
