// Issues and checks the backend's secrets: session tickets, room-service tokens and password recovery codes.
// A secret is handed to its owner once; the store keeps only its digest, its kind, its account, a scope and
// an expiry, so every credential survives a restart and a stolen database holds nothing usable. Checked
// credentials are cached in memory (bounded) so that the check behind every backend call and every hub
// connection does not touch the database. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/service_clock.h"
#include "server/store.h"

namespace td {

struct CredentialHolder {
  AccountNo account = 0;
  std::string playerId;
  std::string scope;
};

class CredentialRegistry {
 public:
  CredentialRegistry(Store& store, const ServiceClock& clock, std::size_t maxCached = 100000);

  // A new secret of `kind` for the account, valid for lifetimeMs. Throws StoreError.
  std::string issue(CredentialKind kind, AccountNo account, std::string_view playerId, std::string_view scope,
                    int64_t lifetimeMs);

  // The holder of a valid, unexpired secret of exactly `kind`; nullopt otherwise. Throws StoreError.
  std::optional<CredentialHolder> check(CredentialKind kind, std::string_view secret);

  // Withdraws a secret (a used recovery code). Throws StoreError.
  void revoke(std::string_view secret);

  // Withdraws every secret of the account: its sessions, room tokens and recovery codes. Throws StoreError.
  void revokeAccount(AccountNo account);

  // Deletes expired credentials from the store and the cache; returns how many went.
  int64_t purgeExpired();

 private:
  struct Cached {
    CredentialKind kind;
    CredentialHolder holder;
    int64_t expiresAtMs;
  };

  Store& store_;
  const ServiceClock& clock_;
  std::size_t maxCached_;
  std::mutex mutex_;
  std::unordered_map<std::string, Cached> cache_;  // by digest
  uint64_t issuedSincePurge_ = 0;
};

}  // namespace td
