/*
 * Turns script text into a list of checked commands, or into one error naming the first bad line.
 * loadScript reads the file and hands its text to parseScript, which cuts it into lines, has
 * tokenize split each into words and picks a branch by the first word. Word counts, numbers and
 * key names are checked here, so whoever runs the commands need not check them again. Whether a
 * target exists is not known at this point.
 */
#include "platform/script/script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace td {

namespace {
// Splits a line into words; quotes keep spaces. False on an unclosed quote.
bool tokenize(std::string_view line, std::vector<std::string>& out) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string word;
    // A quote opens a quoted word only at the word's start; inside an unquoted word it is an
    // ordinary character. The closing quote ends the word, so "a"b gives two words, and "" gives
    // one empty word.
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char ch = line[i++];
        if (ch == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) word += line[i++];
        else if (ch == '"') {
          closed = true;
          break;
        } else word += ch;
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    out.push_back(std::move(word));
  }
  return true;
}

bool number(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  // The whole word must be the number, so "5s" is refused. from_chars also accepts "inf" and
  // "nan", which isfinite turns away.
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string join(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

std::optional<Key> keyNamed(const std::string& name) {
  if (name == "escape" || name == "back") return Key::Escape;
  if (name == "return" || name == "enter") return Key::Return;
  if (name == "backspace") return Key::Backspace;
  if (name == "tab") return Key::Tab;
  return std::nullopt;
}
}  // namespace

std::optional<Script> parseScript(std::string_view text, std::string* error) {
  Script script;
  int lineNo = 0;
  size_t start = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a newline this goes past the text's size, which ends the loop.
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> w;
    if (!tokenize(line, w)) return fail("unclosed quote");
    // A first word of "" is not empty as a list entry, and index 0 of an empty std::string reads
    // its terminator, so it falls through to the unknown command error.
    if (w.empty() || w[0][0] == '#') continue;
    ScriptCommand c;
    c.line = lineNo;
    // A word was found, so the line has a non-blank character and the search cannot return npos.
    c.source = std::string(line.substr(line.find_first_not_of(" \t")));
    const std::string& op = w[0];
    const size_t n = w.size();
    // The optional trailing timeout of the wait commands.
    auto timeoutAndText = [&](size_t from) -> bool {
      c.seconds = kDefaultScriptTimeout;
      size_t to = n;
      double t = 0;
      // The last word counts as a timeout only if a text word remains before it: "waittext Level
      // 3" looks for "Level" for 3 seconds, while "waittext 5" looks for "5" with the default
      // timeout. Quotes are gone by now, so only a quoted phrase such as "Level 3", being one
      // word, keeps its number.
      if (n > from + 1 && number(w[n - 1], t)) {
        if (t < 0) return false;
        c.seconds = t;
        to = n - 1;
      }
      // Words are rejoined with single spaces, so runs of spaces survive only inside quotes.
      c.text = join(w, from, to);
      return true;
    };
    if (op == "tap") {
      if (n != 2) return fail("tap needs one object name or path");
      c.op = ScriptOp::Tap, c.target = w[1];
    } else if (op == "tapat") {
      double x = 0, y = 0;
      if (n != 3 || !number(w[1], x) || !number(w[2], y)) return fail("tapat needs two numbers");
      // The point is kept as floats: a value past their range would become infinite there.
      constexpr double kMax = std::numeric_limits<float>::max();
      if (std::fabs(x) > kMax || std::fabs(y) > kMax) return fail("tapat: the numbers must fit a float");
      c.op = ScriptOp::TapAt, c.x = static_cast<float>(x), c.y = static_cast<float>(y);
    } else if (op == "type") {
      if (n < 3) return fail("type needs an object and a text");
      c.op = ScriptOp::Type, c.target = w[1], c.text = join(w, 2, n);
    } else if (op == "key") {
      if (n != 2 || !keyNamed(w[1])) return fail("key needs one of escape, back, return, backspace, tab");
      c.op = ScriptOp::Key, c.key = *keyNamed(w[1]);
    } else if (op == "wait") {
      if (n != 2 || !number(w[1], c.seconds) || c.seconds < 0) return fail("wait needs a number of seconds");
      c.op = ScriptOp::Wait;
    } else if (op == "waitfor" || op == "waitgone") {
      c.op = op == "waitfor" ? ScriptOp::WaitFor : ScriptOp::WaitGone;
      c.seconds = kDefaultScriptTimeout;
      if (n == 3 && (!number(w[2], c.seconds) || c.seconds < 0)) return fail(op + ": the timeout must be a number");
      if (n != 2 && n != 3) return fail(op + " needs an object and an optional timeout");
      c.target = w[1];
    } else if (op == "waittext" || op == "waitlog") {
      c.op = op == "waittext" ? ScriptOp::WaitText : ScriptOp::WaitLog;
      if (n < 2 || !timeoutAndText(1) || c.text.empty()) return fail(op + " needs a text and an optional timeout");
    } else if (op == "expect" || op == "expectnot") {
      if (n < 2) return fail(op + " needs a text");
      c.op = op == "expect" ? ScriptOp::Expect : ScriptOp::ExpectNot, c.text = join(w, 1, n);
    } else if (op == "screenshot") {
      if (n != 2) return fail("screenshot needs one file name");
      c.op = ScriptOp::Screenshot, c.text = w[1];
    } else if (op == "autoplay") {
      if (n != 2 || (w[1] != "on" && w[1] != "off")) return fail("autoplay needs on or off");
      c.op = ScriptOp::Autoplay, c.on = w[1] == "on";
    } else if (op == "quit") {
      double status = 0;
      // The floor comparison refuses fractions such as 2.5; without an argument the status stays
      // 0.
      if (n > 2 || (n == 2 && (!number(w[1], status) || status != std::floor(status) || status < 0 || status > 255)))
        return fail("quit takes an optional status 0..255");
      c.op = ScriptOp::Quit, c.status = static_cast<int>(status);
    } else {
      return fail("unknown command '" + op + "'");
    }
    script.commands.push_back(std::move(c));
  }
  return script;
}

std::optional<Script> loadScript(const std::filesystem::path& file, std::string* error) {
  // Binary mode leaves line endings as they are; parseScript drops the \r of a CRLF ending itself.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  auto script = parseScript(text.str(), &why);
  if (!script && error) *error = file.string() + ": " + why;
  return script;
}

}  // namespace td
