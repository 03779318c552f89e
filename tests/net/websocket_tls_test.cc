// wss:// and https:// with a throwaway self-signed certificate made by the openssl command line, and the
// client's address checks.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <cstdlib>
#include <fstream>

#include "net/net_test_support.h"
#include "test_support.h"

namespace td::testing {
namespace {

// A certificate and key for CN=localhost with the given subjectAltName, or false when openssl is missing.
bool makeCertificate(const std::filesystem::path& dir, const std::string& name, const std::string& altNames) {
  const std::string cert = (dir / (name + ".pem")).string();
  const std::string key = (dir / (name + ".key")).string();
  // The shell runs this string. Both output paths stand in single quotes, so spaces in them
  // survive, but altNames is unquoted and must stay free of spaces and shell characters. -nodes
  // writes the key without a passphrase, so none has to be given when it is loaded.
  const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=localhost"
                              " -addext subjectAltName=" + altNames + " -days 2 -keyout '" + key + "' -out '" + cert +
                              "' >/dev/null 2>&1";
  // A zero exit alone is not enough: both files must exist too. The output is discarded, so a
  // caller learns only that it failed.
  return std::system(command.c_str()) == 0 && std::filesystem::exists(cert) && std::filesystem::exists(key);
}

class WebSocketTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(makeCertificate(dir_.path(), "both", "DNS:localhost,IP:127.0.0.1")) << "openssl req failed";
    WebSocketServerSettings settings;
    settings.host = "127.0.0.1";
    // Port 0 lets the system pick a free one; secure() then reads the real number from the server,
    // so it can only be used after start().
    settings.port = 0;
    settings.tlsCertFile = (dir_.path() / "both.pem").string();
    settings.tlsKeyFile = (dir_.path() / "both.key").string();
    server_ = std::make_unique<WebSocketServer>(settings, handler_);
    server_->start();
    ASSERT_TRUE(server_->tls());
  }
  void TearDown() override {
    server_->stop();
    for (auto& problem : handler_.problems()) ADD_FAILURE() << problem;
  }
  // The host matters twice: it is the address dialled and the name the certificate has to carry.
  // An empty caFile names no authority of the test's own.
  WebSocketClientSettings secure(const std::string& host, const std::string& caFile) const {
    WebSocketClientSettings s;
    s.url = "wss://" + host + ":" + std::to_string(server_->port()) + "/play";
    s.caFile = caFile;
    return s;
  }
  // A self-signed certificate is its own issuer, so the file the server presents also serves as
  // the client's authority.
  std::string ca() const { return (dir_.path() / "both.pem").string(); }

  TempDir dir_;
  RecordingHandler handler_;
  std::unique_ptr<WebSocketServer> server_;
};

TEST_F(WebSocketTlsTest, WssWithTheCertificateAsAuthorityConnects) {
  for (const std::string host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    RecordingClient client(secure(host, ca()));
    // Sent before start(), so the message has to wait for the TLS handshake and the upgrade before
    // it goes out.
    client.send("over tls");
    client.start();
    ASSERT_TRUE(client.waitOpen()) << client.closeReason();
    ASSERT_TRUE(client.waitMessages(1)) << client.closeReason();
    EXPECT_EQ(client.messages()[0], "over tls");
    client.close();
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.closeReason(), "closed");
  }
}

TEST_F(WebSocketTlsTest, UntrustedOrMisnamedCertificateIsRefused) {
  // Signed by nobody the system store knows.
  RecordingClient untrusted(secure("localhost", ""));
  untrusted.start();
  ASSERT_TRUE(untrusted.waitClosed());
  EXPECT_EQ(untrusted.opens(), 0);
  EXPECT_NE(untrusted.closeReason().find("tls handshake"), std::string::npos) << untrusted.closeReason();

  // Trusted, but it does not name the address asked for.
  ASSERT_TRUE(makeCertificate(dir_.path(), "other", "DNS:elsewhere.test"));
  RecordingClient misnamed(secure("127.0.0.1", (dir_.path() / "other.pem").string()));
  misnamed.start();
  ASSERT_TRUE(misnamed.waitClosed());
  EXPECT_EQ(misnamed.opens(), 0);
  // Neither attempt got as far as a session, so the handler heard of none.
  EXPECT_EQ(handler_.opened(), 0u);
}

TEST_F(WebSocketTlsTest, HttpsGetIsAnswered) {
  std::string body;
  CURL* curl = curl_easy_init();
  const std::string url = "https://localhost:" + std::to_string(server_->port()) + "/healthz";
  const std::string caFile = ca();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  // The unary plus turns the lambda into a plain function pointer, which the variadic
  // curl_easy_setopt needs. Returning fewer bytes than were offered would make curl abort the
  // transfer.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
  // Must be a long, because curl writes the response code through a long pointer.
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, "ok\n");
}

TEST(WebSocketServerStart, UnreadableCertificateThrows) {
  RecordingHandler handler;
  WebSocketServerSettings settings;
  // With a free port picked by the system, a busy port cannot be the reason for the throw.
  settings.port = 0;
  settings.tlsCertFile = "/nonexistent/cert.pem";
  settings.tlsKeyFile = "/nonexistent/key.pem";
  WebSocketServer server(settings, handler);
  EXPECT_THROW(server.start(), std::runtime_error);
}

TEST(WebSocketClientSettings, AddressesThatCanAndCannotBeUsed) {
  struct Case {
    std::string url;
    bool allowInsecure;
    bool usable;
  };
  const Case cases[] = {
      {"ws://127.0.0.1:7350/", false, true},
      {"ws://127.9.8.7:7350", false, true},  // all of 127.0.0.0/8
      {"ws://localhost:7350/play?x=1", false, true},
      {"ws://LOCALHOST/", false, true},
      {"ws://[::1]:7350/", false, true},
      {"ws://10.1.2.3:7350/", false, false},  // plain to a remote host
      {"ws://10.1.2.3:7350/", true, true},
      {"ws://game.example.com/", false, false},
      {"wss://game.example.com/", false, true},
      {"wss://game.example.com:8443/play", false, true},
      {"WSS://game.example.com", false, true},
      {"http://127.0.0.1/", false, false},
      {"garbage", false, false},
      {"", false, false},
      {"ws://", false, false},
      {"ws://:7350/", false, false},
      {"ws://127.0.0.1:0/", false, false},
      {"ws://127.0.0.1:65536/", false, false},
      {"ws://127.0.0.1:12ab/", false, false},
      {"ws://127.0.0.1:/", false, false},
      {"ws://user:pass@127.0.0.1/", false, false},
      {"ws://127.0.0.1/a b", false, false},
      {"ws://127.0.0.1/#frag", false, false},
      {"ws://[::1/", false, false},
      {"ws://bad_host/", true, false},
  };
  for (const auto& c : cases) {
    WebSocketClientSettings settings;
    settings.url = c.url;
    settings.allowInsecure = c.allowInsecure;
    const auto problem = WebSocketClient::checkSettings(settings);
    // checkSettings returns the problem as text, or nothing when the address is usable, hence the
    // negation.
    EXPECT_EQ(!problem.has_value(), c.usable) << c.url << (problem ? ": " + *problem : "");
  }
  WebSocketClientSettings missingCa;
  // The same address passes in the table above, so only the missing authority file can cause this
  // refusal.
  missingCa.url = "wss://game.example.com/";
  missingCa.caFile = "/nonexistent/ca.pem";
  EXPECT_TRUE(WebSocketClient::checkSettings(missingCa).has_value());
}

TEST(WebSocketClientSettings, RefusedAddressEndsWithOneCloseAndNoOpen) {
  WebSocketClientSettings settings;
  settings.url = "ws://10.1.2.3:7350/";
  RecordingClient client(settings);
  client.send("never sent");
  client.start();
  ASSERT_TRUE(client.waitClosed());
  EXPECT_EQ(client.opens(), 0);
  EXPECT_NE(client.closeReason().find("not loopback"), std::string::npos) << client.closeReason();
  // Destroying a client that has already reported its close must not report a second one; the
  // count below is taken afterwards for that reason.
  client.destroy();
  EXPECT_EQ(client.closeReasons().size(), 1u);
}

}  // namespace
}  // namespace td::testing
