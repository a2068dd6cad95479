/*
 * Turns ad results into names for messages, queues listener answers and plays scripted ads. Calls
 * to a service only queue their answers; Poll delivers them later, so a listener is not entered
 * from inside its own Load or Show. Each queued answer holds its owner's life token, which Poll
 * checks just before the call.
 */
#include "platform/services/AdService.h"

namespace brim {

const char* ErrorName(AdInitializationError e) {
  switch (e) {
    case AdInitializationError::INTERNAL_ERROR: return "INTERNAL_ERROR";
    case AdInitializationError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
    case AdInitializationError::AD_BLOCKER_DETECTED: return "AD_BLOCKER_DETECTED";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "UNKNOWN";
}
const char* ErrorName(AdLoadError e) {
  switch (e) {
    case AdLoadError::INITIALIZE_FAILED: return "INITIALIZE_FAILED";
    case AdLoadError::INTERNAL_ERROR: return "INTERNAL_ERROR";
    case AdLoadError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
    case AdLoadError::NO_FILL: return "NO_FILL";
    case AdLoadError::TIMEOUT: return "TIMEOUT";
  }
  return "UNKNOWN";
}
const char* ErrorName(AdShowError e) {
  switch (e) {
    case AdShowError::NOT_INITIALIZED: return "NOT_INITIALIZED";
    case AdShowError::NOT_READY: return "NOT_READY";
    case AdShowError::VIDEO_PLAYER_ERROR: return "VIDEO_PLAYER_ERROR";
    case AdShowError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
    case AdShowError::NO_CONNECTION: return "NO_CONNECTION";
    case AdShowError::ALREADY_SHOWING: return "ALREADY_SHOWING";
    case AdShowError::INTERNAL_ERROR: return "INTERNAL_ERROR";
  }
  return "UNKNOWN";
}
const char* StateName(AdShowCompletionState s) {
  switch (s) {
    case AdShowCompletionState::SKIPPED: return "SKIPPED";
    case AdShowCompletionState::COMPLETED: return "COMPLETED";
    case AdShowCompletionState::UNKNOWN: return "UNKNOWN";
  }
  return "UNKNOWN";
}

void AdServiceBase::Queue(const Object* owner, std::function<void()> call) {
  // Without an owner the token is null, and Poll then delivers the answer unconditionally.
  pending_.push_back({owner ? owner->life() : nullptr, std::move(call)});
}

void AdServiceBase::Poll(double unscaledNow) {
  // Runs first, so answers queued by Tick go out in this same Poll.
  Tick(unscaledNow);
  // The queue is emptied before any call runs. An answer that queues another adds to pending_, not
  // to the batch being walked, so it waits for the next Poll.
  auto batch = std::move(pending_);
  pending_.clear();
  for (auto& p : batch)
    if (!p.owner || p.owner->alive) p.call();
}

void TestAdService::Initialize(const std::string& id, bool test, AdInitializationListener* l, const Object* owner) {
  ++initCalls;
  gameId = id;
  testMode = test;
  if (failInit)
    Queue(owner, [l, e = *failInit] { l->OnInitializationFailed(e, "scripted failure"); });
  else
    Queue(owner, [l] { l->OnInitializationComplete(); });
}

void TestAdService::Load(const std::string& unit, AdLoadListener* l, const Object* owner) {
  loads.push_back(unit);
  // Tested before holdLoads, so a scripted failure is answered even while loads are held.
  if (failLoad) {
    Queue(owner, [l, unit, e = *failLoad] { l->OnAdFailedToLoad(unit, e, "scripted failure"); });
    return;
  }
  if (holdLoads) {
    held_.push_back({unit, l, owner, owner ? owner->life() : nullptr});
    return;
  }
  Queue(owner, [l, unit] { l->OnAdLoaded(unit); });
}

void TestAdService::ReleaseLoads() {
  auto held = std::move(held_);
  held_.clear();
  for (auto& h : held)
    if (!h.life || h.life->alive) Queue(h.owner, [l = h.l, unit = h.unit] { l->OnAdLoaded(unit); });
}

void TestAdService::Show(const std::string& unit, AdShowListener* l, const Object* owner) {
  shows.push_back(unit);
  if (failShow) {
    Queue(owner, [l, unit, e = *failShow] { l->OnShowFailure(unit, e, "scripted failure"); });
    return;
  }
  showing_ = true;
  // Show leaves showing() true at once; the first Poll reports the start, and the second clears it
  // and reports the end. nextState is read at that end, so a test can still change it while the ad
  // runs.
  Queue(owner, [this, l, unit, owner] {
    l->OnShowStart(unit);
    // The ad runs for one frame, then ends.
    Queue(owner, [this, l, unit] {
      showing_ = false;
      l->OnShowComplete(unit, nextState);
    });
  });
}

}  // namespace brim
