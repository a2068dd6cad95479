#pragma once
// The one owner of the interstitial ad for the whole run: initialises the ad service once,
// keeps an ad loaded ahead of time, shows it on request and tells the requester when it is
// over, however it ended. A copy made by loading the menu again removes itself.
#include <functional>
#include <string>

#include "platform/engine/ClassInstance.h"
#include "platform/engine/Component.h"
#include "platform/services/AdService.h"

namespace brim {

class AdsManager : public Component,
                   public AdInitializationListener,
                   public AdLoadListener,
                   public AdShowListener {
  BRIM_COMPONENT(AdsManager)

 public:
  static ClassInstance<AdsManager> Instance;  // owned by the engine; see ClassInstance.h

  std::string androidGameId = "YOUR_ANDROID_GAME_ID";
  std::string iosGameId = "YOUR_IOS_GAME_ID";
  std::string androidInterstitialAdUnitId = "Interstitial_Android";
  std::string iosInterstitialAdUnitId = "Interstitial_iOS";
  bool testMode = true;
  std::function<void()> onAdComplete;
  bool isAdLoaded = false;
  std::string interstitialAdUnitId;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnDestroy() override;

  void ShowInterstitialAd(std::function<void()> onComplete);
  void LoadInterstitialAd();
  bool IsInterstitialAdReady() const { return isAdLoaded; }

  void OnInitializationComplete() override;
  void OnInitializationFailed(AdInitializationError error, const std::string& message) override;
  void OnAdLoaded(const std::string& adUnitId) override;
  void OnAdFailedToLoad(const std::string& adUnitId, AdLoadError error, const std::string& message) override;
  void OnShowFailure(const std::string& adUnitId, AdShowError error, const std::string& message) override;
  void OnShowStart(const std::string& adUnitId) override;
  void OnShowClick(const std::string& adUnitId) override;
  void OnShowComplete(const std::string& adUnitId, AdShowCompletionState state) override;

 private:
  void InitializeAds();
  AdService& service();
};

}  // namespace brim
