// Scheduler: the timed work of one App — delayed calls by name (Invoke/CancelInvoke), resumable routines,
// and callbacks posted from outside (service results, room events). The App runs its phases once per frame
// in this order: posted callbacks, (components' Start and Update), due invokes, due routines.
//
// Timing contract: a delay `d` armed at game time t fires in the first frame whose game time is >= t + d
// (a small epsilon absorbs floating error), never in the frame that armed it. Invokes fire in order of due
// time, then arming order. A routine waiting a frame resumes in the next frame. Posted callbacks run in the
// first frame whose unscaled time is >= post time + delay, in due order then posting order; they are not
// paused by time scale 0, so a paused game still receives its network events.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/routine.h"

namespace td {

class Clock;
class Log;

using RoutineId = int64_t;

class Scheduler {
 public:
  Scheduler(Clock& clock, Log& log) : clock_(clock), log_(log) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // --- delayed calls; `owner` is an opaque key (the component) that cancels them together
  void invoke(const void* owner, std::weak_ptr<char> alive, std::string name, double delay, std::function<void()> fn);
  void cancelInvoke(const void* owner, const std::string& name);
  void cancelAllInvokes(const void* owner);
  bool isInvoking(const void* owner, const std::string& name) const;

  // --- routines
  RoutineId start(const void* owner, Routine routine);
  void stop(RoutineId id);
  void stopAll(const void* owner);
  bool running(RoutineId id) const;
  size_t routineCount() const { return tasks_.size(); }

  // --- posting from any thread
  void post(std::function<void()> fn, double delay);
  size_t pendingPosts() const;
  // Called by post() on the posting thread once the callback is queued, so that a loop sleeping until the
  // next due moment wakes to look again. Empty: none (the default).
  void setPostWake(std::function<void()> wake);

  // Frame phases, called by App::tick.
  void runPosted();
  void runInvokes();
  void runRoutines();

  // When the scheduler's work is next due (for App::frameDemand).
  struct Due {
    bool everyFrame = false;  // a routine waits for the next frame or for a condition
    double gameTime = std::numeric_limits<double>::infinity();       // the next invoke or routine wait
    double unscaledTime = std::numeric_limits<double>::infinity();   // the next posted callback
  };
  Due nextDue() const;
  // Thread-safe: the unscaled due time of the first posted callback, infinity when none is waiting.
  double nextPostDue() const { return firstPostDue_.load(std::memory_order_acquire); }
  // Counts the work done: invokes armed or run, routines started or resumed, posted callbacks run. A frame
  // that changed it did work.
  uint64_t workCount() const { return work_; }

  // Used by the awaiters of routine.h: the routine being resumed registers its wait here.
  static Scheduler* runningScheduler();
  void waitSeconds(std::coroutine_handle<> h, float seconds);
  void waitFrame(std::coroutine_handle<> h);
  void waitUntil(std::coroutine_handle<> h, std::function<bool()> condition);

 private:
  struct InvokeEntry {
    double due;
    int64_t seq;
    const void* owner;
    std::weak_ptr<char> alive;
    std::string name;
    std::function<void()> fn;
  };
  enum class Wait { Frame, Seconds, Until };
  struct Task {
    RoutineId id;
    const void* owner;
    Routine root;
    std::coroutine_handle<> resume;  // the innermost waiting routine
    Wait wait = Wait::Frame;
    double until = 0;
    int64_t frame = 0;  // frame in which the wait was registered
    std::function<bool()> condition;
    bool stopped = false;  // stopped from inside its own step; erased when the step ends
  };
  struct Posted {
    double due;
    int64_t seq;
    std::function<void()> fn;
  };

  void resumeTask(Task& task);  // runs until the next wait or the end
  void postQueueChanged();      // under postMutex_
  Task* findTask(RoutineId id);

  Clock& clock_;
  Log& log_;
  std::vector<InvokeEntry> invokes_;  // kept sorted by (due, seq)
  int64_t invokeSeq_ = 0;
  std::vector<std::unique_ptr<Task>> tasks_;
  RoutineId nextTask_ = 1;
  Task* current_ = nullptr;  // task being resumed
  uint64_t work_ = 0;
  mutable std::mutex postMutex_;
  std::vector<Posted> posted_;  // kept sorted by (due, seq)
  std::function<void()> postWake_;  // under postMutex_
  int64_t postSeq_ = 0;
  // The due time of posted_'s first entry (infinity when empty), written under postMutex_: a frame with
  // nothing due reads it and takes no lock.
  std::atomic<double> firstPostDue_{std::numeric_limits<double>::infinity()};
  std::atomic<size_t> postCount_{0};
};

}  // namespace td
