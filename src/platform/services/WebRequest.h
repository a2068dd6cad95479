#pragma once
// Web GET with text replies. Requests run off the main thread; replies (text, or error text)
// are handed back on the main thread when the owner of the request polls, at the start of a
// frame. A reply whose owner has been destroyed in the meantime is dropped unseen.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Ref.h"

namespace brim {

struct WebReply {
  bool ok = false;      // transfer finished with a 2xx status
  long status = 0;      // HTTP status, 0 when none arrived
  std::string text;     // body on success
  std::string error;    // why it failed, for the log
};
using WebCallback = std::function<void(const WebReply&)>;

class WebClient {
 public:
  virtual ~WebClient() = default;
  // `owner` is the object whose lifetime bounds the callback (usually the asking component).
  virtual void Get(const std::string& url, const Object* owner, WebCallback done) = 0;
  // Delivers finished replies; main thread only.
  virtual void Poll() = 0;
  virtual size_t inFlight() const = 0;
  // Blocks until every request sent so far has finished or `timeout` passes (tests and
  // shutdown). Replies still wait for Poll.
  virtual bool WaitIdle(std::chrono::milliseconds timeout) = 0;
};

#ifndef __EMSCRIPTEN__
// Over libcurl: HTTPS only, peer certificate and host name verified, connect and total
// timeouts, a cap on the reply size.
class CurlWebClient : public WebClient {
 public:
  struct Settings {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    size_t maxReplyBytes = 64 * 1024;
    std::string caFile;  // extra trust anchors (PEM); empty = the system's store
  };
  CurlWebClient();
  explicit CurlWebClient(Settings s);
  ~CurlWebClient() override;

  void Get(const std::string& url, const Object* owner, WebCallback done) override;
  void Poll() override;
  size_t inFlight() const override;
  bool WaitIdle(std::chrono::milliseconds timeout) override;
  const Settings& settings() const { return settings_; }

 private:
  struct Job {
    std::string url;
    std::shared_ptr<LifeToken> owner;
    WebCallback done;
    WebReply reply;
  };
  void Run(std::shared_ptr<Job> job);
  WebReply Fetch(const std::string& url);

  Settings settings_;
  mutable std::mutex mu_;
  std::condition_variable idle_;
  std::vector<std::thread> threads_;
  std::deque<std::shared_ptr<Job>> finished_;
  size_t running_ = 0;
  std::shared_ptr<bool> stopping_ = std::make_shared<bool>(false);
};
#else
// In a browser: the page's fetch, which checks the certificate itself. HTTPS only, a total
// timeout and a cap on the reply size, as the desktop client has.
class FetchWebClient : public WebClient {
 public:
  struct Settings {
    unsigned totalTimeoutMs = 10000;
    size_t maxReplyBytes = 64 * 1024;
  };
  FetchWebClient();
  explicit FetchWebClient(Settings s);
  ~FetchWebClient() override;

  void Get(const std::string& url, const Object* owner, WebCallback done) override;
  void Poll() override;
  size_t inFlight() const override;
  // Nothing can wait on the page's only thread: says whether all have finished.
  bool WaitIdle(std::chrono::milliseconds timeout) override;

  struct Job {
    std::shared_ptr<LifeToken> owner;
    WebCallback done;
    WebReply reply;
  };
  // Shared with the requests under way, which may finish after the client is gone.
  struct State {
    size_t maxReplyBytes = 0;
    size_t running = 0;
    std::deque<std::shared_ptr<Job>> finished;
  };

 private:
  Settings settings_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};
#endif

// Scriptable replies for tests and `--services test`: each request is answered by `handler`
// and delivered at the next poll, like a reply from the network would be.
class TestWebClient : public WebClient {
 public:
  std::function<WebReply(const std::string& url)> handler;
  std::vector<std::string> requests;  // every URL asked for, in order

  void Get(const std::string& url, const Object* owner, WebCallback done) override;
  void Poll() override;
  size_t inFlight() const override { return queued_.size(); }
  bool WaitIdle(std::chrono::milliseconds) override { return true; }

 private:
  struct Queued {
    std::shared_ptr<LifeToken> owner;
    WebCallback done;
    WebReply reply;
  };
  std::deque<Queued> queued_;
};

}  // namespace brim
