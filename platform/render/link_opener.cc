/*
 * Checks an address by its form and, as a separate step, starts a handler program for it.
 * linkRefusal() only inspects the string; launchDetached() passes on what it is given, so the
 * check belongs before the launch.
 */
#include "platform/render/link_opener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace td {

std::string linkRefusal(std::string_view url) {
  if (url.empty()) return "empty address";
  if (url.size() > 2048) return "address too long";
  for (unsigned char ch : url)
    if (ch <= 0x20 || ch == 0x7F) return "address contains spaces or control characters";
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos) return "address has no scheme";
  std::string scheme(url.substr(0, colon));
  // Schemes ignore case, so "HTTP" is matched as "http".
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme == "http" || scheme == "https") {
    if (url.substr(colon, 3) != "://" || url.size() == colon + 3) return "address has no host";
    return {};
  }
  if (scheme == "market") {
    if (url.substr(colon, 3) != "://" || url.size() == colon + 3) return "market address has no target";
    return {};
  }
  return "scheme '" + scheme + "' is not opened";
}

bool launchDetached(const std::string& program, const std::string& url) {
  // Fork twice so that the handler is adopted by init and never becomes our zombie.
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // A new session cuts the handler off from the controlling terminal and its signals.
    setsid();
    const pid_t grandchild = fork();
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    execvp(program.c_str(), argv);
    // Reached only when execvp fails, as success replaces the process.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, so it is repeated; the middle process exits at once, which
  // keeps this short.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace td
