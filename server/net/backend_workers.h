// BackendWorkers: the threads that run backend calls for every session of tumbledash-server, so that a slow
// call (a password hash, a store write waiting for the disk) never holds up the I/O threads that carry room
// events. A plain pool: post() queues a task for the next free worker; the destructor finishes every queued
// task, then joins.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace td {

class BackendWorkers {
 public:
  explicit BackendWorkers(int threads);
  ~BackendWorkers();
  BackendWorkers(const BackendWorkers&) = delete;
  BackendWorkers& operator=(const BackendWorkers&) = delete;

  void post(std::function<void()> task);
  // Blocks until every task queued so far has run (the drain of a shutdown).
  void drain();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> tasks_;
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace td
