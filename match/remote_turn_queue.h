// RemoteTurnQueue: keeps the turn events of other seats in the order of the turns on this device.
//
// Every device plays bots by itself and follows the humans of other devices through their events. With
// network delay a device can still be playing an earlier turn (a bot's last move, say) when the next
// human's throw arrives; applied at once, that throw would be played inside the wrong seat's turn. So the
// throws, moves, finishes and turn ends of a seat (and the seat's leaving) are
// queued per seat and released, oldest first, only while that seat holds the turn on this device (a finish
// also once the seat is the last one playing here) and the board has finished animating what came before.
// Events of different seats never block each other: a seat's events are caused by the turns before it,
// which this device plays in order anyway.
//
// The queue decides nothing about the match itself: the owner says when a seat's oldest item may run
// (`mayRun`) and what running an item does (`run`). Items whose seat has left or whose match is over are
// dropped by the owner calling dropSeat / clear.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "match/match_events.h"

namespace td::match {

struct RemoteItem {
  enum class Kind { Event, Left };
  Kind kind = Kind::Event;
  int code = 0;
  EventContent content;
  int senderActor = -1;
  std::string senderId;  // the room's nick name of the sender
  int seat = -1;         // player index of the sender's seat
  // A throw's fields, read once when the event came in; empty for every other kind of event.
  std::optional<DiceThrown> thrown;
};

class RemoteTurnQueue {
 public:
  using MayRun = std::function<bool(const RemoteItem& head)>;  // may the oldest item of its seat run now?
  using Run = std::function<void(RemoteItem&)>;

  // Events held for one seat at most. An honest seat is at most a few turns ahead of this device (a device
  // that paused meets a burst of a few hundred); more is a peer flooding, whose further events are refused.
  static constexpr size_t kMaxHeldPerSeat = 4096;

  RemoteTurnQueue(MayRun mayRun, Run run) : mayRun_(std::move(mayRun)), run_(std::move(run)) {}

  // False (the item is dropped) when an event would pass kMaxHeldPerSeat; a seat's leaving is always held.
  bool push(RemoteItem item);
  // Runs every item that may run now, repeating while running one lets another run. Re-entrant calls
  // (from inside `run`) return at once; the outer call goes on.
  void pump();

  bool waiting(int seat) const;
  size_t size() const;
  void dropSeat(int seat);
  void clear() { queues_.clear(); }

 private:
  MayRun mayRun_;
  Run run_;
  std::map<int, std::deque<RemoteItem>> queues_;  // by seat, ascending: a fixed, device-independent order
  bool pumping_ = false;
};

}  // namespace td::match
