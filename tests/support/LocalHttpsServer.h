#pragma once
// A real HTTPS server inside the test process, with a certificate authority made for the
// test run. Clients trust `pki.caFile()`; the server can present a certificate for
// "localhost" from that authority, one for another host name, or one from an authority the
// client does not know.
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace brim {

class TestPki {
 public:
  TestPki();
  ~TestPki();
  const std::string& caFile() const { return caFile_; }
  const std::string& dir() const { return dir_; }
  struct Issued;
  // A leaf certificate for `host`, signed by the test authority or by a stranger.
  std::shared_ptr<Issued> Issue(const std::string& host, bool byTestCa = true);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string dir_;
  std::string caFile_;
};

class LocalHttpsServer {
 public:
  enum class Cert { Good, WrongHost, UnknownAuthority };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  LocalHttpsServer(TestPki& pki, Cert cert = Cert::Good);
  ~LocalHttpsServer();
  // Answers GET `path` (every other path is 404). Register before the first base().
  void On(const std::string& path, Handler h);
  // "https://localhost:PORT"; starts serving.
  std::string base();
  int port() const { return port_; }

 private:
  void Start();
  std::shared_ptr<TestPki::Issued> cert_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
};

// Sets a response body and content type in one call (keeps tests free of httplib details).
void Reply(httplib::Response& res, int status, const std::string& body, const std::string& type = "application/json");

}  // namespace brim
