/*
 * Links the registry's withdrawal hook to the cluster bus in both directions: a local withdrawal
 * is broadcast, and a received one clears cached copies without being sent on.
 */
#include "server/cluster/credential_feed.h"

namespace td {

CredentialFeed::CredentialFeed(ClusterNode& node, CredentialRegistry& credentials)
    : node_(node), credentials_(credentials) {
  credentials_.setRevoked([this](const CredentialRevocation& r) {
    ClusterNode::Json message{{"t", "revoked"}};
    if (r.digest.empty()) message["account"] = r.account;
    else message["digest"] = r.digest;
    node_.send("", std::move(message));
  });
  node_.onMessage("revoked", [this](const ClusterNode::Json& m) {
    CredentialRevocation r;
    if (m.contains("digest")) r.digest = m.at("digest").get<std::string>();
    else r.account = m.at("account").get<AccountNo>();
    // Account numbers start above zero here, so an absent digest plus a zero or negative account
    // matches nobody.
    if (r.digest.empty() && r.account <= 0) {
      node_.log("dropped a revocation that names no credential");
      return;
    }
    credentials_.forgetCached(r);
  });
  node_.onResubscribed([this] { credentials_.forgetAllCached(); });
}

// The hook captures this, so it must not outlive the object.
CredentialFeed::~CredentialFeed() { credentials_.setRevoked({}); }

}  // namespace td
