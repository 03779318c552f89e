// The credential files in the data folder (credentials.key, credentials.sealed) as a damaged disk leaves
// them, or a sealed file whose content (opened with the right key) is any bytes: the store always opens,
// drops what it cannot read, and what it then stores is read back unchanged.
#include <sodium.h>

#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_input.h"
#include "platform/engine/credential_store.h"
#include "platform/engine/log.h"

namespace {

// A fixed installation key, so that a sealed file made here opens.
const std::string kKey(32, '\x2a');

std::string seal(const std::string& plain) {
  std::string out = "TDCS1";
  unsigned char nonce[crypto_secretbox_xchacha20poly1305_NONCEBYTES] = {1};
  out.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
  std::string box(plain.size() + crypto_secretbox_xchacha20poly1305_MACBYTES, '\0');
  crypto_secretbox_xchacha20poly1305_easy(reinterpret_cast<unsigned char*>(box.data()),
                                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                                          reinterpret_cast<const unsigned char*>(kKey.data()));
  return out + box;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (sodium_init() < 0) return 0;
  td::fuzz::FuzzInput in(data, size);
  const auto& folder = td::fuzz::emptyScratchFolder();
  const uint8_t mode = in.byte() % 3;
  const std::string value = in.text(40);
  const std::string rest = in.rest();
  switch (mode) {
    case 0:  // a sealed file whose entries are the fuzzer's bytes
      td::fuzz::writeFile(folder / td::CredentialStore::kKeyFileName, kKey);
      td::fuzz::writeFile(folder / td::CredentialStore::kSealedFileName, seal(rest));
      break;
    case 1:  // a damaged sealed file
      td::fuzz::writeFile(folder / td::CredentialStore::kKeyFileName, kKey);
      td::fuzz::writeFile(folder / td::CredentialStore::kSealedFileName, rest);
      break;
    default:  // a damaged key
      td::fuzz::writeFile(folder / td::CredentialStore::kKeyFileName, rest.substr(0, 40));
      td::fuzz::writeFile(folder / td::CredentialStore::kSealedFileName, seal(""));
      break;
  }
  td::Log log;
  {
    td::CredentialStore store(folder, log);
    FUZZ_CHECK(store.set("password", value) == store.persistent());
  }
  td::CredentialStore again(folder, log);
  if (again.persistent()) FUZZ_CHECK(again.get("password") == value);
  return 0;
}
