/*
 * Runs queued tasks on a fixed set of threads, which take them in order and run them without
 * holding the mutex.
 */
#include "server/net/backend_workers.h"

namespace td {

BackendWorkers::BackendWorkers(int threads) {
  // At least one thread starts even for zero or less, as otherwise drain() would wait forever on a
  // queued task.
  for (int i = 0; i < (threads < 1 ? 1 : threads); ++i) threads_.emplace_back([this] { run(); });
}

BackendWorkers::~BackendWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void BackendWorkers::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void BackendWorkers::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return tasks_.empty() && busy_ == 0; });
}

void BackendWorkers::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // stopping, and nothing left
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // Raised under the same lock that took the task off the queue, so drain() cannot see an empty
    // queue and miss the task about to run.
    ++busy_;
    lock.unlock();
    task();
    lock.lock();
    --busy_;
    if (tasks_.empty() && busy_ == 0) idle_.notify_all();
  }
}

}  // namespace td
