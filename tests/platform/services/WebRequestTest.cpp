// The curl client against a real HTTPS server in this process, with a certificate
// authority made for the run.
#include "platform/services/WebRequest.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "support/LocalHttpsServer.h"

namespace brim {
namespace {

using namespace std::chrono_literals;

// Nothing but a lifetime: a request tied to it is dropped once it is destroyed.
class Owner : public Object {};

struct Client {
  CurlWebClient web;
  // The defaults are tied to the cases in RepliesAndRefusals: 1500 ms is less than the 2500 ms
  // /slow takes, and 4096 bytes is less than the 10000 /big sends. Change them together.
  explicit Client(const std::string& ca, long totalMs = 1500, size_t cap = 4096)
      : web(CurlWebClient::Settings{1000, totalMs, cap, ca}) {}
  // Makes the asynchronous Get look synchronous. WaitIdle lets the transfer finish and Poll then
  // runs the callback on this thread, so the locals it captures by reference are still alive. The
  // null owner means the reply is tied to no object.
  WebReply Fetch(const std::string& url) {
    WebReply got;
    bool called = false;
    web.Get(url, nullptr, [&](const WebReply& r) {
      got = r;
      called = true;
    });
    EXPECT_TRUE(web.WaitIdle(10s));
    web.Poll();
    EXPECT_TRUE(called);
    return got;
  }
};

TEST(CurlWebClient, RepliesAndRefusals) {
  TestPki pki;
  LocalHttpsServer server(pki);
  server.On("/ok", [](const httplib::Request&, httplib::Response& res) { Reply(res, 200, R"({"a":1})"); });
  server.On("/fail", [](const httplib::Request&, httplib::Response& res) { Reply(res, 500, "oops", "text/plain"); });
  server.On("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(2500ms);
    Reply(res, 200, "late");
  });
  server.On("/big", [](const httplib::Request&, httplib::Response& res) { Reply(res, 200, std::string(10000, 'x')); });
  const std::string base = server.base();

  struct Case {
    const char* path;
    bool ok;
    const char* text;
    // An empty string is found in any text, so the /ok case puts no condition on the error.
    const char* errorHas;
  } cases[] = {
      {"/ok", true, R"({"a":1})", ""},
      {"/fail", false, "", "500"},
      {"/slow", false, "", "timed out"},
      {"/big", false, "", "larger than 4096 bytes"},
  };
  // One client serves all the cases, so a failed request must not spoil the next one.
  Client c(pki.caFile());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path);
    WebReply r = c.Fetch(base + k.path);
    EXPECT_EQ(r.ok, k.ok) << r.error;
    EXPECT_EQ(r.text, k.text);
    EXPECT_NE(r.error.find(k.errorHas), std::string::npos) << r.error;
  }
}

TEST(CurlWebClient, RefusesCertificatesItCannotTrust) {
  TestPki pki;
  // One certificate names another host, the other is signed by an authority that is not in the
  // client's CA file.
  for (auto cert : {LocalHttpsServer::Cert::WrongHost, LocalHttpsServer::Cert::UnknownAuthority}) {
    LocalHttpsServer server(pki, cert);
    server.On("/ok", [](const httplib::Request&, httplib::Response& res) { Reply(res, 200, "secret"); });
    Client c(pki.caFile());
    WebReply r = c.Fetch(server.base() + "/ok");
    EXPECT_FALSE(r.ok);
    // The body must not reach the caller when the certificate is refused.
    EXPECT_TRUE(r.text.empty());
    EXPECT_FALSE(r.error.empty());
  }
}

TEST(CurlWebClient, PlainHttpIsRefused) {
  Client c("");
  WebReply r = c.Fetch("http://127.0.0.1:9/api");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
}

TEST(CurlWebClient, ReplyWaitsForPollAndIsDroppedWhenItsOwnerIsGone) {
  TestPki pki;
  LocalHttpsServer server(pki);
  server.On("/ok", [](const httplib::Request&, httplib::Response& res) { Reply(res, 200, "hi"); });
  Client c(pki.caFile());
  int kept = 0, dropped = 0;
  Owner stays;
  auto gone = std::make_unique<Owner>();
  // `kept` rises only for a successful reply, while `dropped` below counts any call at all.
  c.web.Get(server.base() + "/ok", &stays, [&](const WebReply& r) { kept += r.ok; });
  c.web.Get(server.base() + "/ok", gone.get(), [&](const WebReply&) { ++dropped; });
  ASSERT_TRUE(c.web.WaitIdle(10s));
  EXPECT_EQ(kept, 0);  // nothing arrives off the main thread
  // Destroyed after the transfer has ended but before Poll, so the owner has to be checked at
  // delivery and not only when the request starts.
  gone.reset();
  c.web.Poll();
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(dropped, 0);
  // The dropped reply must leave the count too.
  EXPECT_EQ(c.web.inFlight(), 0u);
}

}  // namespace
}  // namespace brim
