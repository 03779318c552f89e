// Links: only http, https and market addresses are handed on, and the handler gets the address as one
// argument with no shell between, so shell characters in an address stay inert.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/render/link_opener.h"
#include "platform/render/sdl_platform.h"
#include "test_support.h"

namespace td {
namespace {

// Each row pairs an address with the exact reason linkRefusal must give. The upper-case HTTP row
// shows that the case of the scheme does not matter.
TEST(LinkOpener, OnlyWebAndStoreAddressesAreOpened) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://example.test/page?x=1", ""},
      {"HTTP://example.test", ""},
      {"market://details?id=com.tumbledash.mobile", ""},
      {"", "empty address"},
      {"file:///etc/passwd", "scheme 'file' is not opened"},
      {"javascript:alert(1)", "scheme 'javascript' is not opened"},
      {"/usr/bin/xterm", "address has no scheme"},
      {"--help", "address has no scheme"},
      {"https://", "address has no host"},
      {"https:example.test", "address has no host"},
      {"https://a.test/x y", "address contains spaces or control characters"},
      {"https://a.test/\n--version", "address contains spaces or control characters"},
  };
  for (auto [url, refusal] : cases) EXPECT_EQ(linkRefusal(url), refusal) << url;
}

TEST(LinkOpener, TheHandlerGetsTheAddressAsItsOneArgument) {
  testing::TempDir dir;
  const auto handler = dir.path() / "handler.sh";
  const auto record = dir.path() / "args.txt";
  {
    // The inner block closes the stream before the script runs, so the text is complete on disk
    // and the file is not still open for writing.
    std::ofstream out(handler);
    // The script records its argument count and then each argument, each followed by a bar. It
    // writes to a .part file and renames it, so the awaited name appears only once the content is
    // complete.
    out << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record.string() << ".part'\nmv '" << record.string()
        << ".part' '" << record.string() << "'\n";
  }
  std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
  App app{App::Options{}};
  MemoryLogSink log(app.log());
  SdlPlatform::Outputs outputs;
  outputs.browser = handler.string();
  SdlPlatform platform(app, outputs);
  // A shell would split this at the semicolon and create the pwned file. ${IFS} takes the place of
  // a space, which linkRefusal would reject before the handler ran.
  const std::string url = "https://example.test/a;touch${IFS}" + (dir.path() / "pwned").string() + "&b=$(id)`x`";
  platform.openUrl(url);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The handler is a separate process, so wait for its record. If none comes within five seconds,
  // the text read below is empty and the comparison fails.
  while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(record);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1|" + url + "|");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));

  platform.openUrl("file:///etc/passwd");
  EXPECT_TRUE(log.contains("Link not opened (scheme 'file' is not opened): file:///etc/passwd"));
}

}  // namespace
}  // namespace td
