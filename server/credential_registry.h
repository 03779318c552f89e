// Issues and checks the backend's secrets: session tickets, room-service tokens and password recovery codes.
// A secret is handed to its owner once; the store keeps only its digest, its kind, its account, a scope and
// an expiry, so every credential survives a restart and a stolen database holds nothing usable. Checked
// credentials are cached in memory (bounded) so that the check behind every backend call and every hub
// connection does not touch the database.
//
// Several nodes on one store: a withdrawal is deleted from the store and from this node's cache, and told
// through the revoked hook (server/cluster/credential_feed.*), whose receivers forget their cached copies
// (forgetCached*). As a bound that needs no messages, a cached credential is checked against the store again
// once it was last read from there recheckMs ago, so no node honours a withdrawn credential longer than that.
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// What was withdrawn: every credential of `account`, or (digest not empty) the one credential of that digest.
struct CredentialRevocation {
  AccountNo account = 0;
  std::string digest;
};

class CredentialRegistry {
 public:
  static constexpr int64_t kDefaultRecheckMs = 30000;

  CredentialRegistry(Store& store, const ServiceClock& clock, std::size_t maxCached = 100000,
                     int64_t recheckMs = kDefaultRecheckMs);

  // A new secret of `kind` for the account, valid for lifetimeMs. Throws StoreError.
  std::string issue(CredentialKind kind, AccountNo account, std::string_view playerId, std::string_view scope,
                    int64_t lifetimeMs);

  // The holder of a valid, unexpired secret of exactly `kind`; nullopt otherwise. Throws StoreError.
  std::optional<CredentialHolder> check(CredentialKind kind, std::string_view secret);

  // Withdraws a secret (a used recovery code). Throws StoreError.
  void revoke(std::string_view secret);

  // Withdraws every secret of the account: its sessions, room tokens and recovery codes; all but `keep` when
  // that names one of them (the session that asked). `alongside` (a new password) is written in the same
  // store transaction; nobody is told before it committed. Throws StoreError.
  void revokeAccount(AccountNo account, std::string_view keep = {}, const std::function<void()>& alongside = {});

  // Called after each withdrawal, outside the registry's lock; empty: nobody is told.
  void setRevoked(std::function<void(const CredentialRevocation&)> revoked);
  // A withdrawal made elsewhere (already in the store): the cached copies go.
  void forgetCached(const CredentialRevocation& revocation);
  // Every cached copy goes (withdrawals may have been missed); the next checks read the store.
  void forgetAllCached();

  // Deletes expired credentials from the store and the cache; returns how many went.
  int64_t purgeExpired();

 private:
  struct Cached {
    CredentialKind kind;
    CredentialHolder holder;
    int64_t expiresAtMs;
    int64_t checkedAtMs;  // when the store last had it
  };

  void told(const CredentialRevocation& revocation);

  Store& store_;
  const ServiceClock& clock_;
  std::size_t maxCached_;
  int64_t recheckMs_;
  std::function<void(const CredentialRevocation&)> revoked_;  // set before use, like the leaderboards' hook
  std::mutex mutex_;
  std::unordered_map<std::string, Cached> cache_;  // by digest
  uint64_t issuedSincePurge_ = 0;
};

}  // namespace td
