/*
 * Replays the dice of a log from its text and stops at the first line that disagrees. A start line
 * opens a new match state, seat lines add keys to it, throw lines advance it, and a faces line is
 * compared with the counts gathered so far. The hashing is that of FairDice, through its static
 * functions, so the replay follows the same rules as play. Lines must come in the order start,
 * keys, throws, because each step uses what the earlier ones left in the state.
 */
#include "match/dice_log_check.h"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "match/fair_dice.h"
#include "match/match_events.h"

namespace td::match {

namespace {

// Splits "a b c" at single spaces.
std::vector<std::string_view> words(std::string_view s) {
  // Two spaces in a row, or one at the end, yield an empty word. The callers tell line kinds apart
  // by the exact word count, so such a line matches no kind or fails to parse.
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= s.size()) {
    const size_t end = s.find(' ', start);
    out.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// "12:" -> 12
std::optional<int> numberBeforeColon(std::string_view w) {
  if (w.empty() || w.back() != ':') return std::nullopt;
  return parseDecimal(w.substr(0, w.size() - 1));
}

// The replay state of one match: `keyed` holds each seat's commitment and key, `last` the chain
// element its next reveal must hash to, and `t` the running digest, empty until the first throw.
struct MatchCheck {
  Digest salt{};
  std::map<int, std::pair<Digest, Digest>> keyed;
  std::map<int, Digest> last;
  std::map<int, FaceCounts> counts;
  std::optional<Digest> t;
  int throws = 0;
};

}  // namespace

std::string DiceLogReport::line() const {
  if (!ok) return "dice: does not check out: " + problem;
  return fmt::format("dice: {} matches, {} throws, every throw checks out", matches, throws);
}

DiceLogReport checkDiceLog(std::istream& log) {
  DiceLogReport report;
  std::optional<MatchCheck> m;
  // Returns a copy of the report as it stands, so its totals cover the matches already closed and
  // not the throws of the one that failed.
  auto fail = [&](std::string why) {
    report.ok = false;
    report.problem = std::move(why);
    return report;
  };
  std::string text;
  int lineNo = 0;
  while (std::getline(log, text)) {
    ++lineNo;
    const size_t at = text.find("Dice ");
    if (at == std::string::npos) continue;
    const auto w = words(std::string_view(text).substr(at));
    if (w.size() == 4 && w[1] == "start:" && w[2] == "salt") {
      auto salt = digestFromHex(w[3]);
      if (!salt) return fail(fmt::format("line {}: a start without a salt", lineNo));
      // The throws of the previous match are added up before emplace discards its state.
      if (m) report.throws += m->throws;
      m.emplace();
      m->salt = *salt;
      ++report.matches;
    } else if (w.size() == 7 && w[1] == "seat" && w[3] == "commitment" && w[5] == "key") {
      auto seat = numberBeforeColon(w[2]);
      auto c = digestFromHex(w[4]), k = digestFromHex(w[6]);
      if (!m || !seat || !c || !k) return fail(fmt::format("line {}: a seat line that cannot be read", lineNo));
      // The first throw has already hashed the set of keys into the start value, so a later key
      // could no longer count.
      if (m->t) return fail(fmt::format("line {}: a key after the first throw", lineNo));
      if (sha256(*k) != *c) return fail(fmt::format("line {}: the key of seat {} does not match its commitment", lineNo, *seat));
      m->keyed[*seat] = {*c, *k};
      // The key is the first link the reveals are checked against.
      m->last[*seat] = *k;
    } else if (w.size() == 9 && w[1] == "throw" && w[3] == "seat" && w[5] == "value" && w[7] == "reveal") {
      auto number = numberBeforeColon(w[2]);
      auto seat = parseDecimal(w[4]);
      auto value = parseDecimal(w[6]);
      if (!m || !number || !seat || !value) return fail(fmt::format("line {}: a throw line that cannot be read", lineNo));
      // Computed at the first throw, when the seat lines of the match have been read.
      if (!m->t) m->t = FairDice::startValue(m->salt, m->keyed);
      if (*number != m->throws + 1)
        return fail(fmt::format("line {}: throw {} where throw {} was due", lineNo, *number, m->throws + 1));
      std::optional<Digest> reveal;
      if (w[8] != "bot") {
        reveal = digestFromHex(w[8]);
        if (!reveal) return fail(fmt::format("line {}: throw {} has a reveal that cannot be read", lineNo, *number));
        auto it = m->last.find(*seat);
        if (it == m->last.end())
          return fail(fmt::format("throw {} of seat {}: the seat opened no dice", *number, *seat));
        if (sha256(*reveal) != it->second)
          return fail(fmt::format("throw {} of seat {}: the reveal is not the next element of its chain", *number, *seat));
        // Moving the link on makes a repeated reveal fail, as it would have to hash to itself.
        it->second = *reveal;
      }
      const Digest d = FairDice::throwDigest(*m->t, *seat, reveal);
      const int due = FairDice::valueOf(d);
      if (*value != due)
        return fail(fmt::format("throw {} of seat {}: value {} where the dice give {}", *number, *seat, *value, due));
      m->t = d;
      m->throws += 1;
      // Faces 1..6 are counted at indexes 0..5.
      m->counts[*seat][due - 1] += 1;
    } else if (w.size() == 6 && w[1] == "faces" && w[2] == "of" && w[3] == "seat") {
      auto seat = numberBeforeColon(w[4]);
      if (!m || !seat) return fail(fmt::format("line {}: a faces line that cannot be read", lineNo));
      std::string expected;
      const FaceCounts c = m->counts[*seat];
      expected = fmt::format("{},{},{},{},{},{}", c[0], c[1], c[2], c[3], c[4], c[5]);
      if (w[5] != expected)
        return fail(fmt::format("line {}: seat {} shows faces {} where its throws give {}", lineNo, *seat, w[5], expected));
    }
  }
  // No start line follows the last match, so its throws are added here.
  if (m) report.throws += m->throws;
  if (report.matches == 0) return fail("no match in the log");
  return report;
}

}  // namespace td::match
