// The phases of a match on one device, in order; a device only ever moves forward through them.
#pragma once

namespace td::match {

enum class MatchPhase {
  SettingUp,        // the match scene has started; seats are being built
  WaitingForReady,  // waiting until every seat has reported ready; no turn is given
  Playing,          // exactly one seat holds the turn
  Finished,         // the result window is shown; turn operations do nothing
};

inline const char* phaseName(MatchPhase p) {
  switch (p) {
    case MatchPhase::SettingUp: return "SettingUp";
    case MatchPhase::WaitingForReady: return "WaitingForReady";
    case MatchPhase::Playing: return "Playing";
    case MatchPhase::Finished: return "Finished";
  }
  return "?";
}

}  // namespace td::match
