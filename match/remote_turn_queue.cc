#include "match/remote_turn_queue.h"

namespace td::match {

bool RemoteTurnQueue::push(RemoteItem item) {
  auto& q = queues_[item.seat];
  if (item.kind == RemoteItem::Kind::Event && q.size() >= kMaxHeldPerSeat) return false;
  q.push_back(std::move(item));
  return true;
}

void RemoteTurnQueue::pump() {
  if (pumping_) return;
  pumping_ = true;
  bool progress = true;
  while (progress) {
    progress = false;
    // A seat's queue stays when it runs empty (a match has four seats at most): its next item needs no
    // new queue.
    for (auto& [seat, q] : queues_) {
      if (!q.empty() && mayRun_(q.front())) {
        RemoteItem item = std::move(q.front());
        q.pop_front();
        run_(item);
        progress = true;
        break;  // `run` may have changed the queues; start over
      }
    }
  }
  pumping_ = false;
}

bool RemoteTurnQueue::waiting(int seat) const {
  auto it = queues_.find(seat);
  return it != queues_.end() && !it->second.empty();
}

size_t RemoteTurnQueue::size() const {
  size_t n = 0;
  for (auto& [seat, q] : queues_) n += q.size();
  return n;
}

void RemoteTurnQueue::dropSeat(int seat) { queues_.erase(seat); }

}  // namespace td::match
