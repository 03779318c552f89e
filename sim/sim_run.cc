/*
 * Runs a series of matches straight through runMatch, without menus, and sums up their results.
 * Arguments are parsed into options and checked against each other, each match index is turned
 * into a setup, and the outcomes are added to one summary that prints itself. The setup depends
 * only on the options and the index, so a single match can be worked out again without playing
 * those before it. All matches of a run share one set of services, either in-process or on a
 * server.
 */
#include "sim/sim_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "sim/mode_option.h"

namespace td::sim {

namespace {

// True only if the whole text is one number that fits T, so "5ms" is refused.
template <class T>
bool number(const std::string& text, T& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

std::string RunSummary::line() const {
  return fmt::format("matches: {}, finished: {}, diverged: {}, hung: {}", matches, finished, diverged, hung);
}

std::string RunSummary::diceLine() const {
  // Sorted as a copy, since the method is const; the order gives the median and the maximum. For
  // an even count the median is the upper middle value: of four delays, the third.
  std::vector<double> d = throwDelays;
  std::sort(d.begin(), d.end());
  double sum = 0;
  for (double x : d) sum += x;
  // Adds half a millisecond before cutting off, so 0.0126 s prints as 13.
  auto ms = [](double s) { return static_cast<int>(s * 1000 + 0.5); };
  // The averages are guarded against a zero count and print 0 when nothing was measured.
  return fmt::format(
      "dice: opened {} ms (max {} ms) and first turn {} ms after the last ready report, over {} matches; "
      "{} human throws checked {} ms after sending on average (median {} ms, max {} ms)",
      opened ? ms(openAfterReadySum / opened) : 0, ms(openAfterReadyMax), opened ? ms(firstTurnAfterReadySum / opened) : 0,
      opened, d.size(), d.empty() ? 0 : ms(sum / d.size()), d.empty() ? 0 : ms(d[d.size() / 2]), d.empty() ? 0 : ms(d.back()));
}

std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& args, std::string* error) {
  RunOptions o;
  auto fail = [&](std::string why) -> std::optional<RunOptions> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Held aside until all arguments are read, so these options may come before or after --server.
  std::string serverCa;
  bool insecure = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The flags without a value are handled before the check for a missing one, so they may stand
    // last.
    if (a == "--insecure") {
      insecure = true;
      continue;
    }
    if (a == "--cheat") {
      o.cheat = true;
      continue;
    }
    if (a == "--measure-dice") {
      o.measureDice = true;
      continue;
    }
    if (a == "--drops") {
      o.drops = true;
      continue;
    }
    if (i + 1 >= args.size()) return fail("missing value after " + a);
    const std::string& v = args[++i];
    if (a == "--mode") {
      auto modes = parseModeOption(v);
      if (!modes) return fail(modeOptionError());
      o.modes = std::move(*modes);
    } else if (a == "--seats") {
      // "mix" leaves the field as it is; matchSetup reads 0 seats, and a negative number of
      // humans, as a choice to be made from the seed.
      if (v != "mix" && (!number(v, o.seats) || o.seats < 2 || o.seats > 4)) return fail("--seats takes 2, 3, 4 or mix");
    } else if (a == "--humans") {
      if (v != "mix" && (!number(v, o.humans) || o.humans < 0 || o.humans > 4)) return fail("--humans takes 0..4 or mix");
    } else if (a == "--seed") {
      if (!number(v, o.seed)) return fail("--seed takes a number");
    } else if (a == "--matches") {
      if (!number(v, o.matches) || o.matches < 1) return fail("--matches takes a positive number");
    } else if (a == "--latency-ms") {
      if (!number(v, o.latencyMs) || o.latencyMs < 0 || o.latencyMs > 10000) return fail("--latency-ms takes 0..10000");
    } else if (a == "--jitter-ms") {
      if (!number(v, o.jitterMs) || o.jitterMs < 0 || o.jitterMs > 10000) return fail("--jitter-ms takes 0..10000");
    } else if (a == "--dice-log") {
      o.diceLog = v;
    } else if (a == "--frame-ms") {
      const size_t dots = v.find("..");
      double lo = 0, hi = 0;
      // A single value is parsed into both ends: "16" gives a fixed step of 0.016 s, while
      // "10..40" gives 0.01 to 0.04 s.
      const bool parsed = dots == std::string::npos ? number(v, lo) && number(v, hi)
                                                    : number(v.substr(0, dots), lo) && number(v.substr(dots + 2), hi);
      if (!parsed || lo < 1 || hi > 1000 || lo > hi) return fail("--frame-ms takes A..B or A, milliseconds from 1 to 1000");
      o.frameSteps = FrameRange{lo / 1000.0, hi / 1000.0};
    } else if (a == "--server") {
      o.server = ServerConnectionSettings{v};
    } else if (a == "--server-ca") {
      serverCa = v;
    } else {
      return fail("unknown option " + a);
    }
  }
  // Checked after the loop because the two options may come in either order. With mixed seats
  // there is nothing to compare yet, and matchSetup caps the humans for each match.
  if (o.seats != 0 && o.humans > o.seats) return fail("--humans cannot exceed --seats");
  if (o.server) {
    o.server->caFile = serverCa;
    o.server->allowInsecure = insecure;
    if (auto refused = ServerConnection::check(*o.server)) return fail("--server: " + *refused);
    // The network brings its own delays; the simulated ones are the in-process links'.
    if (o.latencyMs > 0 || o.jitterMs > 0) return fail("--latency-ms and --jitter-ms apply only without --server");
    if (o.drops) return fail("--drops applies only without --server");
  } else if (!serverCa.empty() || insecure) {
    return fail("--server-ca and --insecure go with --server");
  }
  return o;
}

// The mode changes with every match and the seed goes up once all modes have had their turn. Mixed
// seats come from the seed's remainder by 3 and mixed humans from its quotient, so the two vary
// separately: seed 7 gives 2 + 1 = 3 seats and 2 % 4 = 2 humans.
MatchSetup matchSetup(const RunOptions& options, int i) {
  MatchSetup s;
  const int modes = static_cast<int>(options.modes.size());
  s.mode = options.modes[i % modes];
  s.seed = options.seed + static_cast<uint64_t>(i / modes);
  s.seats = options.seats != 0 ? options.seats : 2 + static_cast<int>(s.seed % 3);
  s.humans = options.humans >= 0 ? std::min(options.humans, s.seats) : static_cast<int>((s.seed / 3) % (s.seats + 1));
  if (options.cheat) {
    // A forger needs an honest human to be caught by.
    s.humans = std::max(s.humans, 2);
    s.seats = std::max(s.seats, s.humans);
    s.forger = true;
  }
  s.diceLog = options.diceLog;
  s.drops = options.drops;
  s.latencySeconds = options.latencyMs / 1000.0;
  s.jitterSeconds = options.jitterMs / 1000.0;
  // One given range replaces the setup's list of frame steps; otherwise the setup's own default
  // stays.
  if (options.frameSteps) s.frameSteps = {*options.frameSteps};
  return s;
}

RunSummary runAll(const RunOptions& options, const std::function<void(const std::string&)>& onMatch) {
  RunSummary sum;
  // Made once, outside the loop, so that every match uses the same services.
  std::unique_ptr<SimServices> made = options.server ? std::make_unique<SimServices>(*options.server)
                                                     : std::make_unique<SimServices>();
  SimServices& services = *made;
  for (int i = 0; i < options.matches; ++i) {
    const MatchSetup setup = matchSetup(options, i);
    const MatchOutcome o = runMatch(services, setup);
    ++sum.matches;
    sum.finished += o.finished && !o.diverged;
    sum.diverged += o.diverged;
    sum.hung += o.hung;
    // A negative time means the moment was not recorded, so only matches with all three times
    // enter the averages.
    if (o.readyAt >= 0 && o.diceOpenAt >= 0 && o.firstTurnAt >= 0) {
      // Dice that opened before the last ready report count as no delay rather than lowering the
      // sum.
      const double open = std::max(0.0, o.diceOpenAt - o.readyAt);
      sum.openAfterReadySum += open;
      sum.openAfterReadyMax = std::max(sum.openAfterReadyMax, open);
      sum.firstTurnAfterReadySum += o.firstTurnAt - o.readyAt;
      sum.opened += 1;
    }
    sum.throwDelays.insert(sum.throwDelays.end(), o.throwDelays.begin(), o.throwDelays.end());
    if (onMatch) onMatch(describeMatch(i + 1, setup, o));
  }
  return sum;
}

}  // namespace td::sim
