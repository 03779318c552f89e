/*
 * Runs a parsed script one command at a time against a live App. step() calls start() for a new
 * command and poll() for one already waiting; either answers Done, Waiting or Failed, and only
 * Done moves on to the next command. Targets and shown text are looked up afresh at each check, so
 * no scene object is held between frames. Log lines come in through a sink that fills a
 * mutex-guarded list, which waitlog searches. Failures go through fail(), which records the
 * reason, ends the script and asks the App to quit.
 */
#include "platform/script/script_driver.h"

#include <fmt/format.h>

#include <limits>
#include <system_error>

#include "platform/engine/scene_object.h"
#include "platform/engine/widgets.h"
#include "platform/render/scene_layout.h"
#include "platform/render/utf8.h"
#include "platform/script/autoplay_hook.h"

namespace td {

namespace {
constexpr const char* kPrefix = "script: ";
// At this many lines the older half is dropped, so a waitlog can still find at least the latest
// 10000 or so lines in a long run.
constexpr size_t kKeptLogLines = 20000;
}  // namespace

ScriptDriver::ScriptDriver(App& app, InputRouter& input, Script script, Options options)
    : app_(app), input_(input), script_(std::move(script)), options_(std::move(options)),
      seen_(std::make_shared<SeenLog>()) {
  // The sink holds its own shared_ptr to the list and not the driver, so the list lives as long as
  // the sink does.
  logSink_ = app_.log().addSink([seen = seen_](LogLevel, std::string_view line) {
    // The 8 is the length of kPrefix and must change with it, or the comparison never matches.
    if (line.substr(0, 8) == kPrefix) return;  // our own lines would match every waitlog
    std::lock_guard lock(seen->mutex);
    if (seen->lines.size() >= kKeptLogLines) seen->lines.erase(seen->lines.begin(), seen->lines.begin() + kKeptLogLines / 2);
    seen->lines.emplace_back(line);
  });
}

ScriptDriver::~ScriptDriver() { app_.log().removeSink(logSink_); }

void ScriptDriver::step() {
  if (finished_) return;
  // Reached only by a script with no commands; otherwise the step that completes the last command
  // sets finished_ below.
  if (pc_ >= script_.commands.size()) {
    finished_ = true;
    app_.log().info(fmt::format("{}finished", kPrefix));
    return;
  }
  const ScriptCommand& c = script_.commands[pc_];
  const Check r = waiting_ ? poll(c) : start(c);
  if (r == Check::Waiting) {
    waiting_ = true;
    return;
  }
  waiting_ = false;
  // A quit command returns Done with finished_ already set, so it stops here: pc_ stays on it and
  // no "finished" line is logged.
  if (r == Check::Failed || finished_) return;
  ++pc_;
  if (pc_ >= script_.commands.size()) {
    finished_ = true;
    app_.log().info(fmt::format("{}finished", kPrefix));
  }
}

ScriptDriver::Check ScriptDriver::fail(const ScriptCommand& c, const std::string& why) {
  failure_ = fmt::format("line {}: {}: {}", c.line, c.source, why);
  app_.log().error(kPrefix + failure_);
  failed_ = finished_ = true;
  status_ = 1;
  app_.Quit();
  return Check::Failed;
}

SceneObject* ScriptDriver::resolve(const std::string& target) const {
  SceneObject* o = target.find('/') != std::string::npos ? app_.scenes().FindByPath(target) : app_.scenes().Find(target);
  // An object that is inactive or already marked for destruction counts as absent, which is what
  // lets waitgone succeed on it.
  return o && o->activeInHierarchy() && !o->destroyRequested() ? o : nullptr;
}

bool ScriptDriver::textShown(const std::string& needle) const {
  for (const DrawItem& item : collectDrawList(app_.scenes())) {
    if (const Text* t = item.object->GetComponent<Text>(); t && t->enabled() && t->text.find(needle) != std::string::npos)
      return true;
    // Password fields are passed over, so a script cannot find their contents with expect or
    // waittext.
    if (const InputField* f = item.object->GetComponent<InputField>();
        f && f->enabled() && f->contentType != ContentType::Password && f->text().find(needle) != std::string::npos)
      return true;
  }
  return false;
}

bool ScriptDriver::logSeen(const std::string& needle) const {
  std::lock_guard lock(seen_->mutex);
  for (const std::string& line : seen_->lines)
    if (line.find(needle) != std::string::npos) return true;
  return false;
}

ScriptDriver::Check ScriptDriver::start(const ScriptCommand& c) {
  std::string shown = c.source;
  if (c.op == ScriptOp::Type) {
    // The target is looked up before logging, because only the field's content type tells whether
    // the typed text must be replaced by its character count.
    SceneObject* o = resolve(c.target);
    const InputField* f = o ? o->GetComponent<InputField>() : nullptr;
    if (f && f->contentType == ContentType::Password)
      shown = fmt::format("type {} ({} characters)", c.target, utf8::codepointCount(c.text));
  }
  app_.log().info(fmt::format("{}line {}: {}", kPrefix, c.line, shown));
  // Set for every command, but it matters only to the waits: a "wait 3" started at 12.0 is due at
  // 15.0.
  deadline_ = app_.unscaledTime() + c.seconds;

  switch (c.op) {
    case ScriptOp::Tap: {
      SceneObject* o = resolve(c.target);
      if (!o) return fail(c, "no active object '" + c.target + "'");
      const Button* b = o->GetComponent<Button>();
      const Toggle* t = o->GetComponent<Toggle>();
      // A Button's flag decides when the object has one; a Toggle's counts only without a Button.
      if ((b && !b->interactable) || (!b && t && !t->interactable)) return fail(c, "'" + c.target + "' is not interactable");
      const HitResult hit = hitTest(app_.scenes(), canvasCentre(*o));
      if (!hit.hitWidget()) {
        if (hit.blocked) return fail(c, "covered by '" + hit.object->path() + "'");
        return fail(c, "nothing tappable at its centre");
      }
      // The hit may land on a child or a parent of the target, such as a label inside a button;
      // anything unrelated means the tap would go elsewhere.
      const bool related = hit.object == o || o->isDescendantOf(*hit.object) || hit.object->isDescendantOf(*o);
      if (!related) return fail(c, "a tap at its centre reaches '" + hit.object->path() + "' instead");
      input_.activate(hit);
      return Check::Done;
    }
    case ScriptOp::TapAt:
      input_.tap({c.x, c.y});
      return Check::Done;
    case ScriptOp::Type: {
      SceneObject* o = resolve(c.target);
      if (!o) return fail(c, "no active object '" + c.target + "'");
      InputField* f = o->GetComponent<InputField>();
      if (!f) return fail(c, "'" + c.target + "' has no input field");
      if (!f->interactable) return fail(c, "'" + c.target + "' is not interactable");
      const HitResult hit = hitTest(app_.scenes(), canvasCentre(*o));
      // Stricter than tap: the hit must be this very field, since the text typed below goes to
      // whatever holds the focus.
      if (hit.inputField != f) return fail(c, hit.object ? "covered by '" + hit.object->path() + "'" : "not reachable");
      input_.activate(hit);
      {
        App::Scope scope(app_);
        f->setText("");  // select all, then type over it
      }
      input_.typeText(c.text);
      input_.focus(nullptr);
      return Check::Done;
    }
    case ScriptOp::Key:
      input_.pressKey(c.key);
      return Check::Done;
    case ScriptOp::Screenshot: {
      std::filesystem::path path(c.text);
      if (path.is_relative() && !options_.screenshotDir.empty()) path = options_.screenshotDir / path;
      std::error_code ec;
      // The error code keeps create_directories from throwing; it is not examined, and the
      // command's outcome rests on captureScreenshot.
      if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
      if (!app_.platform().captureScreenshot(path.string())) return fail(c, "could not write " + path.string());
      app_.log().info(fmt::format("{}screenshot {}", kPrefix, path.string()));
      return Check::Done;
    }
    case ScriptOp::Autoplay: {
      AutoplayHook* hook = app_.get<AutoplayHook>();
      if (!hook || !hook->setEnabled) return fail(c, "the game provides no automatic player");
      App::Scope scope(app_);
      hook->setEnabled(c.on);
      return Check::Done;
    }
    case ScriptOp::Quit:
      status_ = c.status;
      quit_ = finished_ = true;
      app_.Quit();
      return Check::Done;
    case ScriptOp::Expect:
      return textShown(c.text) ? Check::Done : fail(c, "no shown text contains \"" + c.text + "\"");
    case ScriptOp::ExpectNot:
      return textShown(c.text) ? fail(c, "a shown text contains \"" + c.text + "\"") : Check::Done;
    // The waits are checked in the frame they start, so a condition that already holds, or "wait
    // 0", costs no extra frame.
    default:
      return poll(c);
  }
}

double ScriptDriver::nextDue() const {
  if (finished_) return std::numeric_limits<double>::infinity();
  // Only a plain wait can be slept through; the other waits depend on a condition that may change
  // in any frame.
  if (waiting_ && pc_ < script_.commands.size() && script_.commands[pc_].op == ScriptOp::Wait) return deadline_;
  return app_.unscaledTime();
}

ScriptDriver::Check ScriptDriver::poll(const ScriptCommand& c) {
  // The small tolerance keeps rounding in the summed frame times from delaying the end by a frame.
  const bool late = app_.unscaledTime() >= deadline_ - 1e-9;
  bool met = false;
  std::string missing;
  switch (c.op) {
    case ScriptOp::Wait: return late ? Check::Done : Check::Waiting;
    case ScriptOp::WaitFor:
      met = resolve(c.target) != nullptr;
      missing = "'" + c.target + "' did not appear";
      break;
    case ScriptOp::WaitGone:
      met = resolve(c.target) == nullptr;
      missing = "'" + c.target + "' is still shown";
      break;
    case ScriptOp::WaitText:
      met = textShown(c.text);
      missing = "no shown text contains \"" + c.text + "\"";
      break;
    case ScriptOp::WaitLog:
      met = logSeen(c.text);
      missing = "no log line contains \"" + c.text + "\"";
      break;
    default: return Check::Done;
  }
  // Tested before lateness, so a condition that comes true in the very last frame still passes,
  // and a timeout of 0 means one check.
  if (met) return Check::Done;
  if (late) return fail(c, fmt::format("{} within {} s", missing, c.seconds));
  return Check::Waiting;
}

}  // namespace td
