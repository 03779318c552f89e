/*
 * Keeps secrets in a map and, once a key is on disk, writes the whole map into one sealed file
 * after each change. The constructor settles the mode: only after loadOrMakeKey() succeeds is
 * persistent_ set and the map filled by loadSealed(); otherwise save() just returns true and
 * nothing reaches the disk. Changes go to the map first and to save() second, so a value whose
 * write failed can still be read during this run.
 */
#include "platform/engine/credential_store.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/app.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/log.h"

namespace td {

namespace {

// The sealed file starts with these 5 bytes, then 24 of nonce and 16 of authentication tag, so an
// empty store takes 45 bytes, the smallest size loadSealed() accepts.
constexpr std::string_view kMagic = "TDCS1";
constexpr size_t kNonceBytes = crypto_secretbox_xchacha20poly1305_NONCEBYTES;
constexpr size_t kMacBytes = crypto_secretbox_xchacha20poly1305_MACBYTES;
// Ties the library's key size to the 32 bytes of key_ in the header.
static_assert(crypto_secretbox_xchacha20poly1305_KEYBYTES == 32);

// A byte buffer that is wiped when it goes: decrypted entries pass through it.
struct SecretBytes {
  std::vector<unsigned char> bytes;
  ~SecretBytes() {
    // Unlike a plain memset on a dying buffer, sodium_memzero is not optimized away.
    if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
  }
};

void wipe(std::string& s) {
  if (!s.empty()) sodium_memzero(s.data(), s.size());
  s.clear();
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return content;
}

// Plaintext layout: per entry, u32 key length, key bytes, u32 value length, value bytes (little endian).
// Binary rather than JSON so that any byte string, valid UTF-8 or not, round-trips unchanged.
void putLength(std::vector<unsigned char>& out, size_t n) {
  // Lowest byte first: 300 is stored as 2c 01 00 00.
  const auto v = static_cast<uint32_t>(n);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

void putBytes(std::vector<unsigned char>& out, const std::string& s) {
  putLength(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}

// Reads one length-prefixed string at pos and moves pos past it, or returns false when too few
// bytes remain. Comparing with in.size() - pos cannot overflow as pos + n might, and it relies on
// pos never passing the end, which the checks before each step ensure.
bool takeBytes(const std::vector<unsigned char>& in, size_t& pos, std::string& out) {
  if (in.size() - pos < 4) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(in[pos + i]) << (8 * i);
  pos += 4;
  if (in.size() - pos < n) return false;
  out.assign(reinterpret_cast<const char*>(in.data() + pos), n);
  pos += n;
  return true;
}

}  // namespace

CredentialStore::CredentialStore(std::filesystem::path folder, Log& log) : folder_(std::move(folder)), log_(log) {
  // A return of 1 means already initialized, as with a second App in the process, so only negative
  // values are failures.
  if (sodium_init() < 0) {
    log_.error("Credential store: no random source, credentials are kept for this run only");
    folder_.clear();
    return;
  }
  if (folder_.empty()) {
    randombytes_buf(key_.data(), key_.size());
    return;
  }
  if (!loadOrMakeKey()) {
    log_.error("Credential store: no usable key in " + folder_.string() + ", credentials are kept for this run only");
    randombytes_buf(key_.data(), key_.size());
    return;
  }
  // Set before loading, so that a store whose sealed file is set aside still saves its new
  // entries.
  persistent_ = true;
  loadSealed();
}

CredentialStore::~CredentialStore() {
  // Wipes memory without calling save(), so the sealed file keeps its entries for the next start.
  wipeValues();
  sodium_memzero(key_.data(), key_.size());
}

CredentialStore& CredentialStore::of(App& app) {
  if (CredentialStore* existing = app.get<CredentialStore>()) return *existing;
  // The store holds a reference to the App's Log, which outlives it because App declares log_
  // before registry_.
  app.provide(std::make_shared<CredentialStore>(app.dataDir(), app.log()));
  return *app.get<CredentialStore>();
}

bool CredentialStore::loadOrMakeKey() {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const auto keyFile = folder_ / kKeyFileName;
  if (std::filesystem::exists(keyFile, ec)) {
    auto content = readWholeFile(keyFile);
    if (content && content->size() == key_.size()) {
      std::memcpy(key_.data(), content->data(), key_.size());
      wipe(*content);
      // A key readable by others protects nothing: take those rights away.
      struct stat st {};
      // Tests the group and other bits: 0644 leaves 044 and is narrowed, 0600 leaves 0. If chmod
      // fails, the key is still used.
      if (::stat(keyFile.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        if (::chmod(keyFile.c_str(), 0600) == 0) {
          log_.info("Credential store: access to " + keyFile.string() + " narrowed to its owner");
        } else {
          log_.error("Credential store: cannot narrow access to " + keyFile.string());
        }
      }
      return true;
    }
    if (content) wipe(*content);
    log_.error("Credential store: key file " + keyFile.string() + " is damaged; a new key is made");
  }
  // A new key cannot open an older sealed file: set it aside now rather than fail on it later.
  const auto sealed = folder_ / kSealedFileName;
  if (std::filesystem::exists(sealed, ec)) {
    std::filesystem::rename(sealed, sealed.string() + ".bad", ec);
    log_.error("Credential store: " + sealed.string() + " has no key, set aside");
  }
  randombytes_buf(key_.data(), key_.size());
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(key_.data()), key_.size());
  // The key must be on disk before anything is sealed with it, or the next start could not open
  // the sealed file. Returning false therefore keeps the store in memory.
  if (!writeFileAtomically(keyFile, bytes, &error, 0600)) {
    log_.error("Credential store: cannot write its key: " + error);
    return false;
  }
  return true;
}

void CredentialStore::loadSealed() {
  const auto file = folder_ / kSealedFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  auto setAside = [&](const char* why) {
    log_.error(std::string("Credential store: ") + file.string() + " " + why +
               "; set aside, stored credentials dropped");
    // Entries decoded before the damage was found are dropped too, so a file loads completely or
    // not at all. The rename keeps the next save() from overwriting the damaged file.
    values_.clear();
    std::filesystem::rename(file, file.string() + ".bad", ec);
  };
  const auto content = readWholeFile(file);
  if (!content) return setAside("cannot be read");
  // This size check must come first: without it the subtractions below could wrap around. At the
  // minimum of 45 bytes, cipherLen is 16 and the plaintext is empty.
  if (content->size() < kMagic.size() + kNonceBytes + kMacBytes ||
      std::string_view(*content).substr(0, kMagic.size()) != kMagic)
    return setAside("is not a credential file");

  const auto* nonce = reinterpret_cast<const unsigned char*>(content->data() + kMagic.size());
  const auto* cipher = nonce + kNonceBytes;
  const size_t cipherLen = content->size() - kMagic.size() - kNonceBytes;
  SecretBytes plain;
  plain.bytes.reserve(cipherLen);  // never a null buffer, even for an empty store
  plain.bytes.resize(cipherLen - kMacBytes);
  // The tag is verified before decryption, so a wrong key and altered bytes both end here, and the
  // parser below sees only data sealed with this key.
  if (crypto_secretbox_xchacha20poly1305_open_easy(plain.bytes.data(), cipher, cipherLen, nonce, key_.data()) != 0)
    return setAside("does not open with this installation's key");

  size_t pos = 0;
  while (pos < plain.bytes.size()) {
    std::string key, value;
    if (!takeBytes(plain.bytes, pos, key) || !takeBytes(plain.bytes, pos, value)) {
      wipe(value);
      return setAside("holds damaged entries");
    }
    values_[key] = std::move(value);
  }
}

bool CredentialStore::save() {
  if (!persistent_) return true;
  SecretBytes plain;
  size_t size = 0;
  // The 8 is two 4-byte lengths: a 4-byte key with a 3-byte value takes 15 bytes, which makes a
  // file of 60.
  for (const auto& [key, value] : values_) size += 8 + key.size() + value.size();
  plain.bytes.reserve(size + 1);  // one allocation (no stale copies to wipe), never a null buffer
  for (const auto& [key, value] : values_) {
    putBytes(plain.bytes, key);
    putBytes(plain.bytes, value);
  }
  std::string out(kMagic);
  out.resize(kMagic.size() + kNonceBytes + kMacBytes + plain.bytes.size());
  auto* nonce = reinterpret_cast<unsigned char*>(out.data() + kMagic.size());
  // Every save needs a new nonce, since repeating one under the same key would expose relations
  // between the two plaintexts. At 24 bytes, random choice makes a repeat negligible.
  randombytes_buf(nonce, kNonceBytes);
  crypto_secretbox_xchacha20poly1305_easy(nonce + kNonceBytes, plain.bytes.data(), plain.bytes.size(), nonce,
                                          key_.data());
  std::string error;
  if (!writeFileAtomically(folder_ / kSealedFileName, out, &error, 0600)) {
    log_.error("Credential store: could not save: " + error);
    return false;
  }
  return true;
}

std::optional<std::string> CredentialStore::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool CredentialStore::set(const std::string& key, const std::string& value) {
  auto it = values_.find(key);
  // The old value is overwritten first, because the assignment may free its buffer with the secret
  // still inside.
  if (it != values_.end()) wipe(it->second);
  values_[key] = value;
  return save();
}

void CredentialStore::remove(const std::string& key) {
  auto it = values_.find(key);
  // An unknown key returns here, without rewriting the file.
  if (it == values_.end()) return;
  wipe(it->second);
  values_.erase(it);
  save();
}

void CredentialStore::clear() {
  wipeValues();
  // Seals an empty map over the old file rather than deleting it.
  save();
}

void CredentialStore::wipeValues() {
  // Has to run before the map is cleared, which releases the strings' memory as it is.
  for (auto& [key, value] : values_) wipe(value);
  values_.clear();
}

}  // namespace td
