/*
 * Fetches text over HTTPS and hands each reply to its callback from Poll. On the desktop, Get
 * starts a thread per request, which runs Fetch and queues the finished job under the mutex; in a
 * browser the page's fetch does the work and OnFetched queues the job in a state shared with the
 * client. The test client has its answer at once but still holds it until Poll. In all three, Poll
 * takes the queue away before calling anyone, and skips jobs whose owner is no longer alive.
 */
#include "platform/services/WebRequest.h"

#include <mutex>
#include <type_traits>

#include <fmt/format.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstring>
#else
#include <curl/curl.h>

#include "platform/engine/LazyLibrary.h"
#endif

namespace brim {

#ifndef __EMSCRIPTEN__

namespace {

// libcurl and what it brings (TLS, Kerberos, LDAP, SSH: about 5 MB resident) is loaded with
// the first request, so a run that asks the web nothing (a headless race) never maps it.
struct CurlApi {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) init = nullptr;
  decltype(&curl_easy_setopt) setopt = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_getinfo) getinfo = nullptr;
  decltype(&curl_easy_cleanup) cleanup = nullptr;
  decltype(&curl_easy_strerror) strerror = nullptr;
};

// Null with `why` filled when libcurl or one of its functions is missing.
const CurlApi* Curl(std::string* why) {
  static CurlApi api;
  static std::string error;
  static std::once_flag once;
  // Several request threads may arrive here together: call_once makes the others wait until the
  // functions are bound and curl is initialised. A failed load is not tried again; later calls
  // report the same stored error.
  std::call_once(once, [] {
    LazyLibrary so("libcurl.so.4", "libcurl has no ");
    so.Bind(api.globalInit, "curl_global_init");
    so.Bind(api.init, "curl_easy_init");
    so.Bind(api.setopt, "curl_easy_setopt");
    so.Bind(api.perform, "curl_easy_perform");
    so.Bind(api.getinfo, "curl_easy_getinfo");
    so.Bind(api.cleanup, "curl_easy_cleanup");
    so.Bind(api.strerror, "curl_easy_strerror");
    error = so.error();
    if (error.empty()) api.globalInit(CURL_GLOBAL_DEFAULT);
  });
  if (!error.empty()) {
    *why = error;
    return nullptr;
  }
  return &api;
}

struct Transfer {
  std::string body;
  size_t cap = 0;
  bool overCap = false;
  const bool* stopping = nullptr;
};

size_t OnData(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * n;
  // Checked before appending, so the body never exceeds the cap. With a cap of 65536, 60000 bytes
  // held and 8000 arriving make 68000, and the whole chunk is refused; a body of exactly 65536
  // passes.
  if (t->body.size() + bytes > t->cap) {
    t->overCap = true;
    return 0;  // makes curl stop with a write error
  }
  t->body.append(data, bytes);
  return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return *t->stopping ? 1 : 0;  // non-zero aborts: the client is shutting down
}

}  // namespace

CurlWebClient::CurlWebClient() : CurlWebClient(Settings{}) {}
CurlWebClient::CurlWebClient(Settings s) : settings_(std::move(s)) {}

CurlWebClient::~CurlWebClient() {
  {
    std::lock_guard lock(mu_);
    *stopping_ = true;
  }
  // Joined without the mutex, because each Run still needs it to queue its job. The flag set above
  // makes OnProgress abort transfers under way, so this need not last until their timeouts.
  for (auto& t : threads_) t.join();
}

void CurlWebClient::Get(const std::string& url, const Object* owner, WebCallback done) {
  auto job = std::make_shared<Job>();
  job->url = url;
  // The job keeps the life token rather than the object, so Poll can ask whether the owner is
  // alive after it has been destroyed. Without an owner the token stays null and the reply is
  // delivered regardless.
  if (owner) job->owner = owner->life();
  job->done = std::move(done);
  std::lock_guard lock(mu_);
  // Counted under the same lock that starts the thread: Run cannot reach its decrement until Get
  // has released the mutex, so the unsigned count never drops below zero.
  ++running_;
  threads_.emplace_back([this, job] { Run(job); });
}

void CurlWebClient::Run(std::shared_ptr<Job> job) {
  job->reply = Fetch(job->url);
  std::lock_guard lock(mu_);
  finished_.push_back(std::move(job));
  --running_;
  idle_.notify_all();
}

WebReply CurlWebClient::Fetch(const std::string& url) {
  WebReply r;
  std::string why;
  const CurlApi* api = Curl(&why);
  if (!api) {
    r.error = "web requests are not available: " + why;
    return r;
  }
  CURL* c = api->init();
  if (!c) {
    r.error = "could not start a web request";
    return r;
  }
  Transfer t;
  t.cap = settings_.maxReplyBytes;
  t.stopping = stopping_.get();
  char err[CURL_ERROR_SIZE] = {0};
  api->setopt(c, CURLOPT_URL, url.c_str());
  api->setopt(c, CURLOPT_HTTPGET, 1L);
  // Only TLS, verified: a reply that decides rewards must come from the host it names.
  api->setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  api->setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  api->setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) api->setopt(c, CURLOPT_CAINFO, settings_.caFile.c_str());
  // Redirects are not followed, so a 301 comes back as a failed reply with the error "HTTP/1.1
  // 301".
  api->setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  api->setopt(c, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
  api->setopt(c, CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
  api->setopt(c, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM: we run on threads
  // Refuses early when the server announces too large a size; OnData enforces the same limit on
  // bytes that arrive without an announced length.
  api->setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxReplyBytes));
  api->setopt(c, CURLOPT_WRITEFUNCTION, OnData);
  api->setopt(c, CURLOPT_WRITEDATA, &t);
  // curl leaves the progress callback uncalled unless this is switched off, and shutdown relies on
  // that callback.
  api->setopt(c, CURLOPT_NOPROGRESS, 0L);
  api->setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  api->setopt(c, CURLOPT_XFERINFODATA, &t);
  api->setopt(c, CURLOPT_ERRORBUFFER, err);
  api->setopt(c, CURLOPT_USERAGENT, "Brimvolt/0.1");

  CURLcode rc = api->perform(c);
  api->getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  api->cleanup(c);
  // Tested before the general failure, since a chunk refused by OnData would otherwise be reported
  // as a plain write error.
  if (t.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
    r.error = fmt::format("reply larger than {} bytes", settings_.maxReplyBytes);
  } else if (rc != CURLE_OK) {
    // The error buffer holds the more detailed text, but curl may leave it empty; the generic text
    // for the code then serves.
    r.error = err[0] ? std::string(err) : std::string(api->strerror(rc));
  } else if (r.status < 200 || r.status >= 300) {
    r.error = fmt::format("HTTP/1.1 {}", r.status);
  } else {
    r.ok = true;
    r.text = std::move(t.body);
  }
  return r;
}

void CurlWebClient::Poll() {
  std::deque<std::shared_ptr<Job>> done;
  {
    std::lock_guard lock(mu_);
    done.swap(finished_);
    // Finished threads are joined here so they do not pile up over a long session.
    if (running_ == 0) {
      // With running_ at zero under the mutex, every thread has finished its last locked step in
      // Run, so joining here while holding the lock cannot deadlock.
      for (auto& t : threads_) t.join();
      threads_.clear();
    }
  }
  // The mutex is released by now, so a callback may call Get, which locks it again. The owner is
  // checked just before each callback, so an owner destroyed by an earlier one in the same batch
  // is skipped.
  for (auto& job : done) {
    if (job->owner && !job->owner->alive) continue;  // whoever asked is gone
    if (job->done) job->done(job->reply);
  }
}

size_t CurlWebClient::inFlight() const {
  std::lock_guard lock(mu_);
  return running_ + finished_.size();
}

bool CurlWebClient::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  // Waits for the transfers only; true can still leave replies in finished_, which inFlight counts
  // until Poll takes them.
  return idle_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

#else

namespace {
struct Request {
  std::shared_ptr<FetchWebClient::State> state;
  std::shared_ptr<FetchWebClient::Job> job;
};

void OnFetched(emscripten_fetch_t* f) {
  // Takes back ownership of the Request that Get allocated. Its shared state keeps the queue valid
  // even when the client has been destroyed.
  std::unique_ptr<Request> req(static_cast<Request*>(f->userData));
  WebReply& r = req->job->reply;
  r.status = f->status;
  if (f->status == 0) {
    r.error = "no answer (offline, blocked, or timed out)";
  } else if (f->numBytes > req->state->maxReplyBytes) {
    r.error = fmt::format("reply larger than {} bytes", req->state->maxReplyBytes);
  } else if (f->status < 200 || f->status >= 300) {
    r.error = fmt::format("HTTP/1.1 {}", f->status);
  } else {
    r.ok = true;
    r.text.assign(f->data, static_cast<size_t>(f->numBytes));
  }
  // Closing frees the fetch and its data, so the body has to be copied into the reply before this.
  emscripten_fetch_close(f);
  --req->state->running;
  req->state->finished.push_back(std::move(req->job));
}
}  // namespace

FetchWebClient::FetchWebClient() : FetchWebClient(Settings{}) {}
FetchWebClient::FetchWebClient(Settings s) : settings_(s) { state_->maxReplyBytes = s.maxReplyBytes; }
// Requests still under way finish into the shared state and are dropped unseen.
FetchWebClient::~FetchWebClient() = default;

void FetchWebClient::Get(const std::string& url, const Object* owner, WebCallback done) {
  auto job = std::make_shared<Job>();
  if (owner) job->owner = owner->life();
  job->done = std::move(done);
  // Only TLS: a reply that decides rewards must come from the host it names.
  if (url.rfind("https://", 0) != 0) {
    job->reply.error = "only https:// addresses are fetched";
    // The refusal is queued rather than called back here, so the caller gets it from Poll like any
    // other reply.
    state_->finished.push_back(std::move(job));
    return;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = settings_.totalTimeoutMs;
  attr.onsuccess = OnFetched;
  attr.onerror = OnFetched;
  attr.userData = new Request{state_, std::move(job)};
  ++state_->running;
  emscripten_fetch(&attr, url.c_str());
}

void FetchWebClient::Poll() {
  // Emptied before the callbacks run: a Get made inside one may queue a refusal at once, which
  // then waits for the next Poll instead of changing the deque being walked.
  auto done = std::move(state_->finished);
  state_->finished.clear();
  for (auto& job : done) {
    if (job->owner && !job->owner->alive) continue;  // whoever asked is gone
    if (job->done) job->done(job->reply);
  }
}

size_t FetchWebClient::inFlight() const { return state_->running + state_->finished.size(); }

bool FetchWebClient::WaitIdle(std::chrono::milliseconds) { return state_->running == 0; }

#endif

void TestWebClient::Get(const std::string& url, const Object* owner, WebCallback done) {
  requests.push_back(url);
  Queued q;
  if (owner) q.owner = owner->life();
  q.done = std::move(done);
  if (handler) {
    // The handler runs during Get, so the reply reflects its state at the time of asking, not at
    // delivery.
    q.reply = handler(url);
  } else {
    q.reply.error = "no reply scripted";
  }
  queued_.push_back(std::move(q));
}

void TestWebClient::Poll() {
  // A request made from a callback goes into the emptied queue and is answered at the next Poll,
  // so a callback that always asks again cannot loop here forever.
  auto batch = std::move(queued_);
  queued_.clear();
  for (auto& q : batch) {
    if (q.owner && !q.owner->alive) continue;
    if (q.done) q.done(q.reply);
  }
}

}  // namespace brim
