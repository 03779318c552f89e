#include "server/random_secret.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace td {

void ensureSodium() {
  static const int ready = sodium_init();  // thread-safe static init; sodium_init itself is idempotent
  if (ready < 0) throw std::runtime_error("libsodium could not be initialised");
}

namespace {
std::string toHex(const unsigned char* data, std::size_t n, bool upper) {
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), data, n);
  out.pop_back();
  if (upper)
    for (char& c : out)
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return out;
}
}  // namespace

std::string randomHex(std::size_t bytes, bool upper) {
  ensureSodium();
  std::vector<unsigned char> buf(bytes);
  randombytes_buf(buf.data(), buf.size());
  std::string out = toHex(buf.data(), buf.size(), upper);
  sodium_memzero(buf.data(), buf.size());
  return out;
}

std::string newSecret() { return randomHex(32); }

std::string secretDigest(std::string_view secret) {
  ensureSodium();
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                     nullptr, 0);
  return toHex(digest, sizeof digest, false);
}

}  // namespace td
