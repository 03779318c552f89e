#include "server/credential_registry.h"

#include "server/random_secret.h"

namespace td {

namespace {
constexpr uint64_t kPurgeEvery = 4096;  // issues between two sweeps of expired rows
}

CredentialRegistry::CredentialRegistry(Store& store, const ServiceClock& clock, std::size_t maxCached)
    : store_(store), clock_(clock), maxCached_(maxCached) {}

std::string CredentialRegistry::issue(CredentialKind kind, AccountNo account, std::string_view playerId,
                                      std::string_view scope, int64_t lifetimeMs) {
  std::string secret = newSecret();
  CredentialRow row{secretDigest(secret), kind, account, std::string(scope), clock_.nowMillis() + lifetimeMs};
  store_.putCredential(row);
  bool purge = false;
  {
    std::lock_guard lock(mutex_);
    if (cache_.size() < maxCached_)
      cache_[row.digest] = Cached{kind, CredentialHolder{account, std::string(playerId), row.scope}, row.expiresAtMs};
    purge = ++issuedSincePurge_ >= kPurgeEvery;
  }
  if (purge) purgeExpired();
  return secret;
}

std::optional<CredentialHolder> CredentialRegistry::check(CredentialKind kind, std::string_view secret) {
  if (secret.empty() || secret.size() > 256) return std::nullopt;
  const std::string digest = secretDigest(secret);
  const int64_t now = clock_.nowMillis();
  {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(digest);
    if (it != cache_.end()) {
      if (it->second.kind != kind || it->second.expiresAtMs <= now) return std::nullopt;
      return it->second.holder;
    }
  }
  auto row = store_.findCredential(digest);
  if (!row || row->kind != kind || row->expiresAtMs <= now) return std::nullopt;
  auto account = store_.accountByNo(row->account);
  if (!account) return std::nullopt;
  CredentialHolder holder{row->account, account->playerId, row->scope};
  std::lock_guard lock(mutex_);
  if (cache_.size() >= maxCached_) std::erase_if(cache_, [&](const auto& kv) { return kv.second.expiresAtMs <= now; });
  if (cache_.size() < maxCached_) cache_[digest] = Cached{kind, holder, row->expiresAtMs};
  return holder;
}

void CredentialRegistry::revoke(std::string_view secret) {
  const std::string digest = secretDigest(secret);
  store_.deleteCredential(digest);
  std::lock_guard lock(mutex_);
  cache_.erase(digest);
}

void CredentialRegistry::revokeAccount(AccountNo account) {
  store_.deleteAccountCredentials(account);
  std::lock_guard lock(mutex_);
  std::erase_if(cache_, [&](const auto& kv) { return kv.second.holder.account == account; });
}

int64_t CredentialRegistry::purgeExpired() {
  const int64_t now = clock_.nowMillis();
  const int64_t removed = store_.deleteExpiredCredentials(now);
  std::lock_guard lock(mutex_);
  std::erase_if(cache_, [&](const auto& kv) { return kv.second.expiresAtMs <= now; });
  issuedSincePurge_ = 0;
  return removed;
}

}  // namespace td
