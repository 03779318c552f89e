#include "server/password_hasher.h"

#include <sodium.h>

#include "server/random_secret.h"

namespace td {

PasswordHashSettings PasswordHashSettings::interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashSettings PasswordHashSettings::minimum() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordHasher::PasswordHasher(PasswordHashSettings settings) : settings_(settings) { ensureSodium(); }

std::optional<std::string> PasswordHasher::hash(std::string_view password) const {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), settings_.opsLimit, settings_.memLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return std::nullopt;
  return std::string(out);
}

bool PasswordHasher::verify(std::string_view encodedHash, std::string_view password) const {
  // crypto_pwhash_str_verify wants a NUL-terminated hash of at most STRBYTES - 1 characters.
  if (encodedHash.empty() || encodedHash.size() >= crypto_pwhash_STRBYTES) return false;
  char stored[crypto_pwhash_STRBYTES] = {};
  encodedHash.copy(stored, encodedHash.size());
  return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

bool PasswordHasher::needsRehash(std::string_view encodedHash) const {
  if (encodedHash.empty() || encodedHash.size() >= crypto_pwhash_STRBYTES) return true;
  char stored[crypto_pwhash_STRBYTES] = {};
  encodedHash.copy(stored, encodedHash.size());
  return crypto_pwhash_str_needs_rehash(stored, settings_.opsLimit, settings_.memLimit) != 0;
}

}  // namespace td
