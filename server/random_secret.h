// Random identifiers and secrets of the hosted services, and the digests under which secrets are stored.
// Secrets (session tickets, room-service tokens, recovery codes) are handed to their owner once and kept only
// as a BLAKE2b digest, so a copy of the database or a log never holds a usable secret. All randomness comes
// from libsodium's system generator (never a seeded game generator).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace td {

// `bytes` random bytes as hexadecimal text (lower case unless `upper`).
std::string randomHex(std::size_t bytes, bool upper = false);

// A new secret: 32 random bytes as 64 lower-case hexadecimal characters.
std::string newSecret();

// The stored form of a secret: 32-byte BLAKE2b digest, hexadecimal.
std::string secretDigest(std::string_view secret);

// Makes sure libsodium is set up; cheap after the first call, safe from any thread.
void ensureSodium();

}  // namespace td
