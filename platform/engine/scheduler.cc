/*
 * Holds three kinds of timed work and runs each in its own phase. Invokes and posts sit in vectors
 * sorted by due time and sequence number, and their phases note the next number at the start, so
 * that work added meanwhile is left for later. For a routine, resumeTask publishes the task as
 * current_, the awaiter records its handle and wait there, and runRoutines resumes it once the
 * wait is over. Posts are guarded by a mutex; invokes and routines have no lock, so their calls
 * must not overlap across threads.
 */
#include "platform/engine/scheduler.h"

#include <algorithm>

#include "platform/engine/clock.h"
#include "platform/engine/log.h"

namespace td {

namespace {
// In doubles 0.1 + 0.2 gives 0.30000000000000004, so a call armed at 0.1 with delay 0.2 would miss
// a frame at 0.3 without this margin.
constexpr double kEpsilon = 1e-6;
thread_local Scheduler* tRunning = nullptr;

struct RunningGuard {
  Scheduler* previous;
  // Steps nest when a routine starts another, possibly on a second scheduler, so the guard puts
  // back the previous scheduler rather than null.
  explicit RunningGuard(Scheduler* s) : previous(tRunning) { tRunning = s; }
  ~RunningGuard() { tRunning = previous; }
};
}  // namespace

Scheduler::~Scheduler() {
  // Routine frames are destroyed with their Task; nothing may resume them afterwards.
  tasks_.clear();
}

// ---------------------------------------------------------------- invokes

void Scheduler::invoke(const void* owner, std::weak_ptr<char> alive, std::string name, double delay,
                       std::function<void()> fn) {
  // A negative delay counts as 0. The growing sequence number keeps entries with equal due times
  // in arming order.
  InvokeEntry e{clock_.time() + std::max(0.0, delay), invokeSeq_++, owner, std::move(alive), std::move(name),
                std::move(fn)};
  ++work_;
  auto pos = std::upper_bound(invokes_.begin(), invokes_.end(), e, [](const InvokeEntry& a, const InvokeEntry& b) {
    return a.due < b.due || (a.due == b.due && a.seq < b.seq);
  });
  invokes_.insert(pos, std::move(e));
}

void Scheduler::cancelInvoke(const void* owner, const std::string& name) {
  std::erase_if(invokes_, [&](const InvokeEntry& e) { return e.owner == owner && e.name == name; });
}

void Scheduler::cancelAllInvokes(const void* owner) {
  std::erase_if(invokes_, [&](const InvokeEntry& e) { return e.owner == owner; });
}

bool Scheduler::isInvoking(const void* owner, const std::string& name) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const InvokeEntry& e) { return e.owner == owner && e.name == name && !e.alive.expired(); });
}

void Scheduler::runInvokes() {
  const double now = clock_.time() + kEpsilon;
  const int64_t armedBefore = invokeSeq_;
  // Entries armed by a call in this phase wait for a later frame, even with delay 0.
  while (true) {
    // The search restarts each round because a call may arm or cancel entries. With armedBefore 5,
    // an entry armed during this phase has number 5 or more and is passed over. The first older
    // entry is also the earliest due of the older ones, so if it must wait, the rest do too.
    auto it = std::find_if(invokes_.begin(), invokes_.end(),
                           [&](const InvokeEntry& e) { return e.seq < armedBefore; });
    if (it == invokes_.end() || it->due > now) break;
    // Taken out before it runs, so the call can arm its own name again, or cancel that name,
    // without touching the entry being run.
    InvokeEntry e = std::move(*it);
    invokes_.erase(it);
    ++work_;
    if (!e.alive.expired()) e.fn();
  }
}

// ---------------------------------------------------------------- routines

Scheduler* Scheduler::runningScheduler() { return tRunning; }

RoutineId Scheduler::start(const void* owner, Routine routine) {
  // Ids start at 1, so 0 tells the caller that no routine was started.
  if (routine.done()) return 0;
  auto task = std::make_unique<Task>();
  task->id = nextTask_++;
  task->owner = owner;
  task->resume = routine.handle();
  task->root = std::move(routine);
  Task* raw = task.get();
  const RoutineId id = raw->id;  // the task is gone when the routine ends in its first step
  tasks_.push_back(std::move(task));
  resumeTask(*raw);
  return id;
}

void Scheduler::resumeTask(Task& task) {
  ++work_;
  Task* outer = current_;
  current_ = &task;
  RunningGuard guard(this);
  const RoutineId id = task.id;
  auto h = task.resume;
  // Cleared so that, after the step, an empty handle shows that no wait was registered.
  task.resume = {};
  h.resume();
  // The outer task must be back in place before the calls to stop below: stop only marks the
  // current task, and this one has to be erased.
  current_ = outer;
  // The task may have been stopped from inside (StopAllCoroutines on its own component).
  auto self = std::find_if(tasks_.begin(), tasks_.end(), [id](auto& t) { return t->id == id; });
  if (self == tasks_.end()) return;
  if ((*self)->stopped) {
    tasks_.erase(self);
    return;
  }
  Task* still = self->get();
  if (still->root.done()) {
    if (auto err = still->root.handle().promise().error) {
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& e) {
        log_.error(std::string("Routine ended by an exception: ") + e.what());
      } catch (...) {
        log_.error("Routine ended by an exception");
      }
    }
    stop(id);
  } else if (!still->resume) {
    // Suspended on something other than our awaiters: treat it as waiting one frame.
    log_.error("Routine suspended outside the scheduler's waits; it will not resume");
    stop(id);
  }
}

void Scheduler::stop(RoutineId id) {
  auto it = std::find_if(tasks_.begin(), tasks_.end(), [id](auto& t) { return t->id == id && !t->stopped; });
  if (it == tasks_.end()) return;
  if (it->get() == current_) {
    // The routine stops itself while its frame runs: the frame is destroyed once it suspends.
    (*it)->stopped = true;
    return;
  }
  tasks_.erase(it);
}

void Scheduler::stopAll(const void* owner) {
  std::vector<RoutineId> ids;
  // Ids are collected first because stop erases from tasks_.
  for (auto& t : tasks_)
    if (t->owner == owner && !t->stopped) ids.push_back(t->id);
  for (auto id : ids) stop(id);
}

bool Scheduler::running(RoutineId id) const {
  return std::any_of(tasks_.begin(), tasks_.end(), [id](auto& t) { return t->id == id && !t->stopped; });
}

Scheduler::Task* Scheduler::findTask(RoutineId id) {
  for (auto& t : tasks_)
    if (t->id == id && !t->stopped) return t.get();
  return nullptr;
}

void Scheduler::waitSeconds(std::coroutine_handle<> h, float seconds) {
  if (!current_) return;
  current_->resume = h;
  current_->wait = Wait::Seconds;
  // Armed at 2.0 with 0.5 seconds, the wait ends at 2.5. A negative wait counts as 0, and the
  // frame number recorded below keeps even that from ending in the current frame.
  current_->until = clock_.time() + std::max(0.0f, seconds);
  current_->frame = clock_.frameCount();
}

void Scheduler::waitFrame(std::coroutine_handle<> h) {
  if (!current_) return;
  current_->resume = h;
  current_->wait = Wait::Frame;
  current_->frame = clock_.frameCount();
}

void Scheduler::waitUntil(std::coroutine_handle<> h, std::function<bool()> condition) {
  if (!current_) return;
  current_->resume = h;
  current_->wait = Wait::Until;
  current_->condition = std::move(condition);
  current_->frame = clock_.frameCount();
}

void Scheduler::runRoutines() {
  if (tasks_.empty()) return;
  const double now = clock_.time() + kEpsilon;
  const int64_t frame = clock_.frameCount();
  std::vector<RoutineId> due;
  for (auto& t : tasks_) {
    if (t->stopped || t->frame >= frame) continue;  // stopped, or registered in this frame
    bool ready = false;
    switch (t->wait) {
      case Wait::Frame: ready = true; break;
      case Wait::Seconds: ready = t->until <= now; break;
      // Conditions run while tasks_ is being walked, so they must not start or stop routines. They
      // are tested before the resumptions below, so a change made by a resumed routine is noticed
      // in a later frame.
      case Wait::Until: ready = t->condition && t->condition(); break;
    }
    if (ready) due.push_back(t->id);
  }
  // A routine resumed earlier in this loop may have stopped a later one, so each id is looked up
  // again.
  for (auto id : due)
    if (Task* t = findTask(id); t && t->resume) resumeTask(*t);
}

Scheduler::Due Scheduler::nextDue() const {
  Due due;
  if (!invokes_.empty()) due.gameTime = invokes_.front().due;
  for (auto& t : tasks_) {
    if (t->stopped) continue;
    if (t->wait == Wait::Seconds) due.gameTime = std::min(due.gameTime, t->until);
    else due.everyFrame = true;
  }
  due.unscaledTime = nextPostDue();
  return due;
}

// ---------------------------------------------------------------- posting

void Scheduler::post(std::function<void()> fn, double delay) {
  std::lock_guard lock(postMutex_);
  Posted p{clock_.unscaledTime() + std::max(0.0, delay), postSeq_++, std::move(fn)};
  auto pos = std::upper_bound(posted_.begin(), posted_.end(), p, [](const Posted& a, const Posted& b) {
    return a.due < b.due || (a.due == b.due && a.seq < b.seq);
  });
  posted_.insert(pos, std::move(p));
  postQueueChanged();
  // Runs with postMutex_ held, so the wake function must not call post or setPostWake, which take
  // the same non-recursive lock.
  if (postWake_) postWake_();
}

void Scheduler::setPostWake(std::function<void()> wake) {
  std::lock_guard lock(postMutex_);
  postWake_ = std::move(wake);
}

void Scheduler::postQueueChanged() {
  // Must follow each change to posted_, or the check without a lock in runPosted would use an old
  // due time.
  firstPostDue_.store(posted_.empty() ? std::numeric_limits<double>::infinity() : posted_.front().due,
                      std::memory_order_release);
  postCount_.store(posted_.size(), std::memory_order_release);
}

size_t Scheduler::pendingPosts() const { return postCount_.load(std::memory_order_acquire); }

void Scheduler::runPosted() {
  const double now = clock_.unscaledTime() + kEpsilon;
  if (firstPostDue_.load(std::memory_order_acquire) > now) return;
  int64_t before;
  {
    std::lock_guard lock(postMutex_);
    if (posted_.empty() || posted_.front().due > now) return;
    before = postSeq_;
  }
  while (true) {
    std::function<void()> fn;
    {
      std::lock_guard lock(postMutex_);
      // Posts made since `before` was read are passed over even if due: with `before` 8, a
      // callback that posts again gets number 8 or higher and waits for a later call.
      auto it = std::find_if(posted_.begin(), posted_.end(), [&](const Posted& p) { return p.seq < before; });
      if (it == posted_.end() || it->due > now) break;
      fn = std::move(it->fn);
      posted_.erase(it);
      postQueueChanged();
    }
    ++work_;
    // Called without the lock, so that the callback can post in turn.
    fn();
  }
}

// ---------------------------------------------------------------- awaiters

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) {
  if (auto* s = Scheduler::runningScheduler()) s->waitSeconds(h, seconds);
}
void NextFrame::await_suspend(std::coroutine_handle<> h) {
  if (auto* s = Scheduler::runningScheduler()) s->waitFrame(h);
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) {
  // The task receives its own copy of the condition, which runRoutines tests in later frames until
  // it holds.
  if (auto* s = Scheduler::runningScheduler()) s->waitUntil(h, condition);
}

}  // namespace td
