/*
 * Produces dice that several devices can compute alike and check against each other. Human seats
 * first hand in a commitment and then the key that hashes to it; once no present human seat lacks
 * a key, the salt and the keys are hashed into a start value. Each throw hashes the running value
 * with the seat and its reveal, and that digest gives both the face and the next running value.
 * Devices must therefore record the same throws in the same order, since one difference changes
 * what follows.
 */
#include "match/fair_dice.h"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <array>
#include <stdexcept>

#include "platform/engine/random.h"

namespace td::match {

namespace {

// The tags keep start hashes and throw hashes apart. They are part of the hashed bytes, so devices
// with different tags would compute different dice.
constexpr std::string_view kStartTag = "tumbledash dice start";
constexpr std::string_view kThrowTag = "tumbledash dice throw";
constexpr std::string_view kBotReveal = "bot";

// SHA-256 through OpenSSL's SHA-256 functions, which use the processor's SHA instructions where there are
// any (a dice chain is thousands of hashes per device and match). OpenSSL 3 marks these functions deprecated
// in favour of its EVP interface; they are still part of it and give the same digests, and for the short
// messages hashed here they cost half of what the EVP calls do (about 58 ns against 108 ns for 32 bytes on
// the development machines), which go through the provider layer at every init, update and final.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class Hasher {
 public:
  Hasher() {
    if (SHA256_Init(&ctx_) != 1) throw std::runtime_error("SHA-256 is not available");
  }
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;
  Hasher& add(std::string_view bytes) {
    SHA256_Update(&ctx_, bytes.data(), bytes.size());
    return *this;
  }
  Hasher& add(const Digest& d) {
    SHA256_Update(&ctx_, d.data(), d.size());
    return *this;
  }
  Hasher& add(uint8_t byte) {
    SHA256_Update(&ctx_, &byte, 1);
    return *this;
  }
  // SHA256_Final ends the context, so one Hasher serves for one digest.
  Digest done() {
    Digest out;
    SHA256_Final(out.data(), &ctx_);
    return out;
  }

 private:
  SHA256_CTX ctx_;
};
#pragma GCC diagnostic pop

Digest drawSecret(Random& random) {
  Digest d;
  // Each 64-bit draw fills eight bytes, lowest first: a draw of 0x0102 puts 2 in the first byte
  // and 1 in the second. The byte order is fixed by the shifts and not by the processor.
  for (size_t i = 0; i < d.size(); i += 8) {
    const uint64_t v = random.next();
    for (size_t j = 0; j < 8; ++j) d[i + j] = static_cast<uint8_t>(v >> (8 * j));
  }
  return d;
}

}  // namespace

Digest sha256(std::string_view bytes) { return Hasher().add(bytes).done(); }
Digest sha256(const Digest& d) { return Hasher().add(d).done(); }

std::string toHex(const Digest& d) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(2 * d.size(), '0');
  for (size_t i = 0; i < d.size(); ++i) {
    out[2 * i] = kDigits[d[i] >> 4];
    out[2 * i + 1] = kDigits[d[i] & 15];
  }
  return out;
}

std::optional<Digest> digestFromHex(std::string_view hex) {
  // The loop below reads two characters per byte without further tests, so the length has to be
  // exact.
  if (hex.size() != 64) return std::nullopt;
  // Every received throw and opening is read through here: a table instead of three range tests per digit.
  static constexpr auto kNibble = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<int8_t>(c - 'A' + 10);
    return t;
  }();
  Digest d;
  int bad = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    // The cast keeps characters above 127 from becoming negative indexes. "1f" gives 1 and 15,
    // hence 31.
    const int hi = kNibble[static_cast<uint8_t>(hex[2 * i])], lo = kNibble[static_cast<uint8_t>(hex[2 * i + 1])];
    bad |= hi | lo;  // negative once any digit is not hex
    d[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  if (bad < 0) return std::nullopt;
  return d;
}

// ------------------------------------------------------------------ the chain

DiceChain::DiceChain(Random& random, int length) : DiceChain(drawSecret(random), length) {}

// Fills the chain backwards from the secret, each element being the hash of the one after it. With
// length 3 the secret is element 3; element 0 serves as the commitment, 1 as the key, and 2 and 3
// as the reveals of two throws. Showing an element lets others check it by hashing, but does not
// give them the next one.
DiceChain::DiceChain(const Digest& secret, int length) {
  if (length < 1) length = 1;
  elements_.resize(static_cast<size_t>(length) + 1);
  elements_.back() = secret;
  for (int k = length; k > 0; --k) elements_[k - 1] = sha256(elements_[k]);
}

// ------------------------------------------------------------------ the opening

void FairDice::begin(std::vector<bool> human, std::string_view salt) {
  // Seats, counts and throw numbers start afresh, so commitments and keys of an earlier match do
  // not carry over. With no human seat there is nothing to wait for, and the maybeStart below
  // starts the dice at once.
  seats_.assign(human.size(), Seat{});
  for (size_t i = 0; i < human.size(); ++i) seats_[i].human = human[i];
  counts_.assign(human.size(), FaceCounts{});
  salt_ = sha256(salt);
  started_ = false;
  throws_ = 0;
  maybeStart();
}

std::string FairDice::acceptCommitment(int seat, const Digest& commitment) {
  if (seat < 0 || seat >= static_cast<int>(seats_.size()) || !seats_[seat].human) return "the seat commits no dice";
  Seat& s = seats_[seat];
  // An empty string means accepted. The same commitment may arrive twice without harm, even after
  // the start, but it cannot be replaced.
  if (s.commitment) return *s.commitment == commitment ? "" : "a second, different commitment";
  if (started_) return "a commitment after the start";
  s.commitment = commitment;
  return {};
}

std::string FairDice::acceptKey(int seat, const Digest& key) {
  if (seat < 0 || seat >= static_cast<int>(seats_.size()) || !seats_[seat].human) return "the seat commits no dice";
  Seat& s = seats_[seat];
  if (!s.commitment) return "a key before its commitment";
  if (s.key) return *s.key == key ? "" : "a second, different key";
  if (started_) return "a key after the start";
  // The key was fixed when the commitment was given: another key would need the same hash.
  if (sha256(key) != *s.commitment) return "the key does not match the seat's commitment";
  s.key = key;
  // The seat's first reveal must hash to its key, so the chain check begins from here.
  s.last = key;
  maybeStart();
  return {};
}

// A seat that leaves is no longer waited for, which may be what starts the dice. A key it has
// already given still goes into the start value.
void FairDice::seatLeft(int seat) {
  if (seat < 0 || seat >= static_cast<int>(seats_.size())) return;
  seats_[seat].left = true;
  maybeStart();
}

bool FairDice::hasCommitment(int seat) const {
  return seat >= 0 && seat < static_cast<int>(seats_.size()) && seats_[seat].commitment.has_value();
}

// Bots, seats that left and the local seat are not waited for.
bool FairDice::commitmentsIn(int localSeat) const {
  for (int i = 0; i < static_cast<int>(seats_.size()); ++i)
    if (i != localSeat && seats_[i].human && !seats_[i].left && !seats_[i].commitment) return false;
  return true;
}

// The commitment can be read without a test because acceptKey stores no key before there is one.
std::map<int, std::pair<Digest, Digest>> FairDice::keyed() const {
  std::map<int, std::pair<Digest, Digest>> out;
  for (int i = 0; i < static_cast<int>(seats_.size()); ++i)
    if (seats_[i].key) out[i] = {*seats_[i].commitment, *seats_[i].key};
  return out;
}

// Called after each change that could complete the opening: begin, an accepted key, a seat
// leaving. Once started, the running value is not computed again from the keys, as that would undo
// the throws made since.
void FairDice::maybeStart() {
  if (started_) return;
  for (const Seat& s : seats_)
    if (s.human && !s.left && !s.key) return;
  t_ = startValue(salt_, keyed());
  started_ = true;
}

// The map is walked in seat order, so devices that received the keys in different orders still get
// the same digest.
Digest FairDice::startValue(const Digest& salt, const std::map<int, std::pair<Digest, Digest>>& keyed) {
  Hasher h;
  h.add(kStartTag).add(salt);
  for (auto& [seat, ck] : keyed) h.add(static_cast<uint8_t>(seat)).add(ck.first).add(ck.second);
  return h.done();
}

// ------------------------------------------------------------------ throws

Digest FairDice::throwDigest(const Digest& t, int seat, const std::optional<Digest>& reveal) {
  // The seat is hashed in, so two bot seats would get different digests from the same running
  // value.
  Hasher h;
  h.add(kThrowTag).add(t).add(static_cast<uint8_t>(seat));
  if (reveal)
    h.add(*reveal);
  else
    h.add(kBotReveal);
  return h.done();
}

// Reads the first eight bytes as one number, highest byte first, and takes it modulo 6: a number
// of 20 leaves 2 and gives face 3. Since 2^64 leaves 4 when divided by 6, faces 1 to 4 each have
// one more number out of 2^64, which is far too little to notice.
int FairDice::valueOf(const Digest& d) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | d[i];
  return 1 + static_cast<int>(v % 6);
}

// Counts from 1 for the seat's next revealed throw; 0 means there is no such seat.
int FairDice::nextSeatThrow(int seat) const {
  return seat >= 0 && seat < static_cast<int>(seats_.size()) ? seats_[seat].throws + 1 : 0;
}

DiceThrow FairDice::record(int seat, const std::optional<Digest>& reveal) {
  return record(seat, reveal, throwDigest(t_, seat, reveal));
}

// Advances the state without checking anything, so `d` must be the digest of this seat and reveal
// over the current t_. A throw without a reveal raises the overall number and the face counts but
// leaves the seat's own throw number and chain position alone.
DiceThrow FairDice::record(int seat, const std::optional<Digest>& reveal, const Digest& d) {
  t_ = d;
  DiceThrow out;
  out.number = ++throws_;
  out.seat = seat;
  out.value = valueOf(d);
  out.reveal = reveal;
  if (seat >= 0 && seat < static_cast<int>(seats_.size())) {
    Seat& s = seats_[seat];
    if (reveal) {
      out.seatThrow = ++s.throws;
      s.last = *reveal;
    }
    counts_[seat][out.value - 1] += 1;
  }
  return out;
}

// Nothing changes until the last test has passed, so a refused throw leaves the dice ready for the
// right one. The digest is handed on to record, which saves hashing it twice.
FairDice::Checked FairDice::checkThrow(int seat, int seatThrow, int value, const Digest& reveal) {
  if (!started_) return {std::nullopt, "a throw before the dice were opened"};
  if (seat < 0 || seat >= static_cast<int>(seats_.size())) return {std::nullopt, "no such seat"};
  const Seat& s = seats_[seat];
  if (!s.key) return {std::nullopt, "the seat opened no dice"};
  if (seatThrow != s.throws + 1)
    return {std::nullopt, fmt::format("throw number {} where {} was due", seatThrow, s.throws + 1)};
  // Hashing the new element must lead back to the one shown before it, which ties the reveal to
  // the chain committed at the opening.
  if (sha256(reveal) != s.last) return {std::nullopt, "the revealed element is not the next of the seat's chain"};
  const Digest d = throwDigest(t_, seat, reveal);
  const int due = valueOf(d);
  if (value != due) return {std::nullopt, fmt::format("value {} where the dice give {}", value, due)};
  return {record(seat, reveal, d), {}};
}

DiceThrow FairDice::ownThrow(int seat, const DiceChain& chain) {
  // The seat's k-th throw reveals x_(k+1); past the chain's end the last element repeats (and is refused).
  const int k = nextSeatThrow(seat) + 1;
  // For the first throw nextSeatThrow gives 1 and k is 2, since elements 0 and 1 went into the
  // opening.
  return record(seat, chain.element(k <= chain.length() ? k : chain.length()));
}

// A bot has no chain: its throw follows from the running value and the seat, so each device can
// compute it without a message.
DiceThrow FairDice::botThrow(int seat) { return record(seat, std::nullopt); }

}  // namespace td::match
