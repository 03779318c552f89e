/*
 * Issues secrets to accounts, checks them and withdraws them. The store holds each credential
 * under the digest of its secret, and a bounded cache in front of it answers repeated checks for a
 * short time. Writes and withdrawals go to the store first and then to the cache, and withdrawals
 * are finally reported through the revoked callback. mutex_ guards the cache and the purge counter
 * and is not held during store calls.
 */
#include "server/credential_registry.h"

#include "server/random_secret.h"

namespace td {

namespace {
constexpr uint64_t kPurgeEvery = 4096;  // issues between two sweeps of expired rows
}

CredentialRegistry::CredentialRegistry(Store& store, const ServiceClock& clock, std::size_t maxCached,
                                       int64_t recheckMs)
    : store_(store), clock_(clock), maxCached_(maxCached), recheckMs_(recheckMs) {}

std::string CredentialRegistry::issue(CredentialKind kind, AccountNo account, std::string_view playerId,
                                      std::string_view scope, int64_t lifetimeMs) {
  std::string secret = newSecret();
  const int64_t now = clock_.nowMillis();
  CredentialRow row{secretDigest(secret), kind, account, std::string(scope), now + lifetimeMs};
  store_.putCredential(row);
  bool purge = false;
  {
    std::lock_guard lock(mutex_);
    // A full cache only means the entry is left out; the first check() then reads it from the
    // store.
    if (cache_.size() < maxCached_)
      cache_[row.digest] =
          Cached{kind, CredentialHolder{account, std::string(playerId), row.scope}, row.expiresAtMs, now};
    purge = ++issuedSincePurge_ >= kPurgeEvery;
  }
  // Runs after the lock above has ended, because purgeExpired() takes mutex_ itself. It also
  // resets the counter, so the next sweep is due 4096 issues later.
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
    // With recheckMs_ at 5000, an entry read at 10000 answers up to 14999 and is read again from
    // 15000 on. Within that time a wrong kind or a passed expiry is refused without asking the
    // store.
    if (it != cache_.end() && now - it->second.checkedAtMs < recheckMs_) {
      if (it->second.kind != kind || it->second.expiresAtMs <= now) return std::nullopt;
      return it->second.holder;
    }
    if (it != cache_.end()) cache_.erase(it);  // read again below: it may have been withdrawn elsewhere
  }
  auto row = store_.findCredential(digest);
  if (!row || row->kind != kind || row->expiresAtMs <= now) return std::nullopt;
  auto account = store_.accountByNo(row->account);
  if (!account) return std::nullopt;
  CredentialHolder holder{row->account, account->playerId, row->scope};
  std::lock_guard lock(mutex_);
  // Expired entries are dropped only when the cache is full. If that frees nothing, the holder is
  // still returned, just not cached.
  if (cache_.size() >= maxCached_) std::erase_if(cache_, [&](const auto& kv) { return kv.second.expiresAtMs <= now; });
  if (cache_.size() < maxCached_) cache_[digest] = Cached{kind, holder, row->expiresAtMs, now};
  return holder;
}

void CredentialRegistry::revoke(std::string_view secret) {
  const std::string digest = secretDigest(secret);
  store_.deleteCredential(digest);
  {
    std::lock_guard lock(mutex_);
    cache_.erase(digest);
  }
  told({0, digest});
}

void CredentialRegistry::revokeAccount(AccountNo account, std::string_view keep,
                                       const std::function<void()>& alongside) {
  const std::string kept = keep.empty() ? std::string() : secretDigest(keep);
  // The row to keep is read before the account's rows are deleted and put back in the same
  // transaction, and only if it belongs to this account.
  store_.transaction([&] {
    if (alongside) alongside();
    std::optional<CredentialRow> row;
    if (!kept.empty()) row = store_.findCredential(kept);
    store_.deleteAccountCredentials(account);
    if (row && row->account == account) store_.putCredential(*row);
  });
  {
    std::lock_guard lock(mutex_);
    std::erase_if(cache_, [&](const auto& kv) { return kv.second.holder.account == account && kv.first != kept; });
  }
  told({account, ""});
}

void CredentialRegistry::setRevoked(std::function<void(const CredentialRevocation&)> revoked) {
  revoked_ = std::move(revoked);
}

void CredentialRegistry::told(const CredentialRevocation& revocation) {
  if (revoked_) revoked_(revocation);
}

void CredentialRegistry::forgetCached(const CredentialRevocation& revocation) {
  std::lock_guard lock(mutex_);
  // A revocation with a digest drops that one entry, otherwise all of the account's entries go. A
  // credential that was kept is dropped too, and the next check() finds it in the store again.
  if (!revocation.digest.empty()) cache_.erase(revocation.digest);
  else std::erase_if(cache_, [&](const auto& kv) { return kv.second.holder.account == revocation.account; });
}

void CredentialRegistry::forgetAllCached() {
  std::lock_guard lock(mutex_);
  cache_.clear();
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
