#pragma once
// Interstitial advertisements: initialise once with a game id, load an ad unit ahead of time,
// show it full-screen and hear how it ended. Every answer arrives on the main thread at the
// start of a frame, through the listener passed with the call.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace brim {

enum class AdInitializationError { INTERNAL_ERROR, INVALID_ARGUMENT, AD_BLOCKER_DETECTED };
enum class AdLoadError { INITIALIZE_FAILED, INTERNAL_ERROR, INVALID_ARGUMENT, NO_FILL, TIMEOUT };
enum class AdShowError { NOT_INITIALIZED, NOT_READY, VIDEO_PLAYER_ERROR, INVALID_ARGUMENT, NO_CONNECTION, ALREADY_SHOWING, INTERNAL_ERROR };
enum class AdShowCompletionState { SKIPPED, COMPLETED, UNKNOWN };

const char* ErrorName(AdInitializationError e);
const char* ErrorName(AdLoadError e);
const char* ErrorName(AdShowError e);
const char* StateName(AdShowCompletionState s);

class AdInitializationListener {
 public:
  virtual ~AdInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(AdInitializationError error, const std::string& message) = 0;
};
class AdLoadListener {
 public:
  virtual ~AdLoadListener() = default;
  virtual void OnAdLoaded(const std::string& adUnitId) = 0;
  virtual void OnAdFailedToLoad(const std::string& adUnitId, AdLoadError error, const std::string& message) = 0;
};
class AdShowListener {
 public:
  virtual ~AdShowListener() = default;
  virtual void OnShowFailure(const std::string& adUnitId, AdShowError error, const std::string& message) = 0;
  virtual void OnShowStart(const std::string& adUnitId) = 0;
  virtual void OnShowClick(const std::string& adUnitId) = 0;
  virtual void OnShowComplete(const std::string& adUnitId, AdShowCompletionState state) = 0;
};

// `owner` bounds the listener's life: nothing is delivered once it is destroyed.
class AdService {
 public:
  virtual ~AdService() = default;
  virtual void Initialize(const std::string& gameId, bool testMode, AdInitializationListener* l, const Object* owner) = 0;
  virtual void Load(const std::string& adUnitId, AdLoadListener* l, const Object* owner) = 0;
  virtual void Show(const std::string& adUnitId, AdShowListener* l, const Object* owner) = 0;
  virtual void Poll(double unscaledNow) = 0;
  virtual bool showing() const = 0;
};

// Shared bookkeeping: queued answers, each bound to its listener's owner.
class AdServiceBase : public AdService {
 public:
  void Poll(double unscaledNow) override;

 protected:
  struct Pending {
    std::shared_ptr<LifeToken> owner;
    std::function<void()> call;
  };
  void Queue(const Object* owner, std::function<void()> call);
  virtual void Tick(double /*unscaledNow*/) {}
  std::vector<Pending> pending_;
};

// Scriptable ads for tests and `--services test`: loads succeed at the next poll, a shown ad
// ends at the poll after it started with `nextState`; failures can be scripted.
class TestAdService : public AdServiceBase {
 public:
  std::optional<AdInitializationError> failInit;
  std::optional<AdLoadError> failLoad;   // every load fails while set
  std::optional<AdShowError> failShow;   // every show fails while set
  AdShowCompletionState nextState = AdShowCompletionState::COMPLETED;
  bool holdLoads = false;  // loads wait until ReleaseLoads()
  std::string gameId;
  bool testMode = false;
  int initCalls = 0;
  std::vector<std::string> loads, shows;

  void Initialize(const std::string& gameId, bool testMode, AdInitializationListener* l, const Object* owner) override;
  void Load(const std::string& adUnitId, AdLoadListener* l, const Object* owner) override;
  void Show(const std::string& adUnitId, AdShowListener* l, const Object* owner) override;
  bool showing() const override { return showing_; }
  void ReleaseLoads();

 private:
  struct Held {
    std::string unit;
    AdLoadListener* l;
    const Object* owner;
    std::shared_ptr<LifeToken> life;
  };
  std::vector<Held> held_;
  bool showing_ = false;
};

}  // namespace brim
