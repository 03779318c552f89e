// Runs one of the tools/throwaway_*.sh servers for a test process: starts the script with pipes to its
// standard input and output, reads its first line ("ready ..." or why not), sends it commands and stops it.
// A test process that dies closes the script's input, and the script stops its server all the same.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace td::testing {

class ThrowawayScript {
 public:
  // tools/<name> of the source tree (TD_SOURCE_DIR, else found from this file).
  explicit ThrowawayScript(const std::string& name) {
    const char* source = std::getenv("TD_SOURCE_DIR");
    const std::string root =
        source ? std::string(source) : std::filesystem::path(__FILE__).parent_path().parent_path().string();
    const std::string script = root + "/tools/" + name;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      firstLine_ = "error no pipe";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const char* argv[] = {"bash", script.c_str(), nullptr};
    const int rc = posix_spawn(&pid_, "/bin/bash", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toScript_ = fdopen(in[1], "w");
    fromScript_ = fdopen(out[0], "r");
    if (rc != 0) {
      pid_ = -1;
      firstLine_ = "error cannot run " + script;
      return;
    }
    firstLine_ = readLine();
    if (firstLine_.empty()) firstLine_ = "error tools/" + name + " printed nothing";
    if (!firstLine_.starts_with("ready ")) reap();
  }
  ~ThrowawayScript() { stop(); }
  ThrowawayScript(const ThrowawayScript&) = delete;
  ThrowawayScript& operator=(const ThrowawayScript&) = delete;

  // "ready ...", or "skip ..." / "error ..." saying why the server is not there.
  const std::string& firstLine() const { return firstLine_; }
  bool ready() const { return firstLine_.starts_with("ready "); }

  void command(const char* text) {
    if (!toScript_) return;
    std::fprintf(toScript_, "%s\n", text);
    std::fflush(toScript_);
  }
  std::string readLine() {
    char buffer[4096];
    if (!fromScript_ || !std::fgets(buffer, sizeof buffer, fromScript_)) return "";
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
  }

  void stop() {
    if (pid_ > 0) command("stop");
    reap();
  }

 private:
  void reap() {
    if (toScript_) std::fclose(toScript_);
    if (fromScript_) std::fclose(fromScript_);
    toScript_ = fromScript_ = nullptr;
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  FILE* toScript_ = nullptr;
  FILE* fromScript_ = nullptr;
  std::string firstLine_;
};

}  // namespace td::testing
