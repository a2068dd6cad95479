/*
 * Drives interstitial ads as a chain of service callbacks: finished initialisation starts a load,
 * a successful load marks the ad ready, and a completed show starts the next load. Two fields link
 * the steps: isAdLoaded tells a request whether it can show at once, and onAdComplete holds the
 * requester's callback until the ad ends or fails.
 */
#include "services/AdsManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/services/Services.h"

namespace brim {

ClassInstance<AdsManager> AdsManager::Instance;

void AdsManager::Describe(Fields& f) {
  f.Field("androidGameId", androidGameId);
  f.Field("iosGameId", iosGameId);
  f.Field("androidInterstitialAdUnitId", androidInterstitialAdUnitId);
  f.Field("iosInterstitialAdUnitId", iosInterstitialAdUnitId);
  f.Field("testMode", testMode);
}

AdService& AdsManager::service() { return engine().System<Services>().ads(); }

void AdsManager::Awake() {
  // A second instance leaves before InitializeAds, so the service is not initialised again with a
  // listener about to be destroyed.
  if (Instance && Instance != this) {
    engine().Destroy(gameObject());
    return;
  }
  Instance = this;
  engine().DontDestroyOnLoad(gameObject());
  InitializeAds();
}

void AdsManager::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the surviving instance.
  if (Instance == this) Instance = nullptr;
}

void AdsManager::InitializeAds() {
  const bool ios = engine().device().platform == "IPhonePlayer";
  const std::string& gameId = ios ? iosGameId : androidGameId;
  // Chosen before Initialize because its completion callback loads this unit. Platforms other than
  // "IPhonePlayer", desktop included, take the Android ids.
  interstitialAdUnitId = ios ? iosInterstitialAdUnitId : androidInterstitialAdUnitId;
  service().Initialize(gameId, testMode, this, this);
}

void AdsManager::OnInitializationComplete() {
  Log::Info("Ads initialization complete.");
  LoadInterstitialAd();
}

void AdsManager::OnInitializationFailed(AdInitializationError error, const std::string& message) {
  Log::Error("Ads initialization failed: {} - {}", ErrorName(error), message);
}

void AdsManager::LoadInterstitialAd() {
  Log::Info("Loading Interstitial Ad for platform: {}", engine().device().platform);
  service().Load(interstitialAdUnitId, this, this);
}

void AdsManager::ShowInterstitialAd(std::function<void()> onComplete) {
  if (isAdLoaded) {
    onAdComplete = std::move(onComplete);
    service().Show(interstitialAdUnitId, this, this);
    return;
  }
  Log::Info("Ad not loaded yet. Loading ad...");
  // The callback is parked here, and OnAdLoaded shows the ad once it arrives.
  onAdComplete = std::move(onComplete);
  LoadInterstitialAd();
}

void AdsManager::OnAdLoaded(const std::string& adUnitId) {
  Log::Info("Ad loaded: {}", adUnitId);
  isAdLoaded = true;
  // With no callback stored, the ad just stays ready for ShowInterstitialAd.
  if (onAdComplete) service().Show(adUnitId, this, this);
}

void AdsManager::OnAdFailedToLoad(const std::string& adUnitId, AdLoadError error, const std::string& message) {
  Log::Error("Error loading Ad Unit {}: {} - {}", adUnitId, ErrorName(error), message);
  isAdLoaded = false;
  if (onAdComplete) {
    auto cb = onAdComplete;  // the callback may ask for another ad
    cb();
  }
}

void AdsManager::OnShowFailure(const std::string& adUnitId, AdShowError error, const std::string& message) {
  Log::Error("Error showing Ad Unit {}: {} - {}", adUnitId, ErrorName(error), message);
  isAdLoaded = false;
  if (onAdComplete) {
    auto cb = onAdComplete;
    cb();
  }
}

void AdsManager::OnShowStart(const std::string& adUnitId) { Log::Info("Ad started: {}", adUnitId); }

void AdsManager::OnShowClick(const std::string& adUnitId) { Log::Info("Ad clicked: {}", adUnitId); }

void AdsManager::OnShowComplete(const std::string& adUnitId, AdShowCompletionState state) {
  Log::Info("Ad completed: {} with state: {}", adUnitId, StateName(state));
  isAdLoaded = false;
  // Emptied before the call, so a request made inside the callback keeps its own callback. The
  // state is only logged and does not affect whether the callback runs.
  auto cb = std::move(onAdComplete);
  onAdComplete = nullptr;
  if (cb) cb();
  LoadInterstitialAd();
}

}  // namespace brim
