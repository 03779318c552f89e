// Makes a withdrawn session or room token (a sign-out, a password change or reset) invalid on every node, not
// only on the node that withdrew it. The store (shared) already lost the credential; each node's withdrawal
// goes to every other node as a "revoked" message {account} (all of the account's credentials) or {digest}
// (one credential), and the receivers forget their cached copies (CredentialRegistry), so their next check
// reads the store and finds nothing.
// Bound: one Redis pub/sub hop (milliseconds on a LAN). A node that was cut off from Redis, and may have
// missed messages, forgets its whole cache once it is subscribed again; and whatever a node still holds is
// read from the store again CredentialRegistry::kDefaultRecheckMs (30 s) after it was last read, with or
// without Redis.
#pragma once

#include "server/cluster/cluster_node.h"
#include "server/credential_registry.h"

namespace td {

class CredentialFeed {
 public:
  // Registers its topic and hooks: before node.start().
  CredentialFeed(ClusterNode& node, CredentialRegistry& credentials);
  ~CredentialFeed();
  CredentialFeed(const CredentialFeed&) = delete;
  CredentialFeed& operator=(const CredentialFeed&) = delete;

 private:
  ClusterNode& node_;
  CredentialRegistry& credentials_;
};

}  // namespace td
