// ScriptDriver: runs a Script against one App as a person would, through the same InputRouter as the
// window's mouse and keyboard. Call step() once per frame before App::tick: it starts at most one command
// per frame, and a waiting command is checked once per frame against the App's unscaled clock (game time
// that the time scale does not stop), so a script runs the same on the real clock and on a virtual one.
// Every command is written to the App's log ("script: line N: ..."); typed text of password fields is not.
// A failed expect, a timed-out wait or a tap that reaches something else ends the script: the failure is
// logged as an error with the line and the reason, exitStatus() becomes 1 and the App is asked to quit.
// `quit` asks the App to quit with its status. When the last command has run the driver is finished and the
// App keeps running (the window decides whether to stay open).
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/app.h"
#include "platform/render/input_router.h"
#include "platform/script/script.h"

namespace td {

class ScriptDriver {
 public:
  struct Options {
    std::filesystem::path screenshotDir;  // base of relative screenshot names; empty: the current folder
  };

  ScriptDriver(App& app, InputRouter& input, Script script, Options options);
  ScriptDriver(App& app, InputRouter& input, Script script) : ScriptDriver(app, input, std::move(script), Options{}) {}
  ~ScriptDriver();
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;

  void step();

  bool finished() const { return finished_; }
  bool failed() const { return failed_; }
  bool quitRequested() const { return quit_; }
  // 0 when the script ran out or quit without a status, the quit status, or 1 after a failure.
  int exitStatus() const { return status_; }
  const std::string& failure() const { return failure_; }
  // Unscaled App time at which step() next has something to do: the end of a plain wait, never once
  // finished, else now (a command to start, or a condition checked every frame).
  double nextDue() const;
  // The 0-based index of the command running or next to run.
  size_t position() const { return pc_; }

 private:
  enum class Check { Done, Waiting, Failed };
  Check start(const ScriptCommand& c);
  Check poll(const ScriptCommand& c);
  Check fail(const ScriptCommand& c, const std::string& why);
  SceneObject* resolve(const std::string& target) const;
  bool textShown(const std::string& needle) const;
  bool logSeen(const std::string& needle) const;

  App& app_;
  InputRouter& input_;
  Script script_;
  Options options_;
  size_t pc_ = 0;
  bool waiting_ = false;
  double deadline_ = 0;
  bool finished_ = false, failed_ = false, quit_ = false;
  int status_ = 0;
  std::string failure_;
  struct SeenLog {
    std::mutex mutex;  // log lines may arrive from service threads
    std::vector<std::string> lines;
  };
  int logSink_ = 0;
  std::shared_ptr<SeenLog> seen_;
};

}  // namespace td
