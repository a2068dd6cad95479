#pragma once
// The platform services the game talks to: web GET, network reachability, purchases,
// interstitial ads and local notifications. Chosen once at start-up: the desktop backends
// for play, the scriptable test backends with `--services test` (or BRIMVOLT_SERVICES=test).
// An engine nobody configured (tests) gets the test backends, so no test reaches the
// network or the desktop by accident. Every answer is delivered here, on the main thread
// at the start of a frame.
//
//   auto& s = engine.System<Services>();
//   s.web().Get(s.timeService + "/api/...", this, [](const WebReply& r) { ... });
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/services/AdService.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/PurchaseService.h"
#include "platform/services/Reachability.h"
#include "platform/services/WebRequest.h"

namespace brim {

enum class ServicesMode { Desktop, Test };

class Services : public EngineSystem {
 public:
  explicit Services(Engine& engine);
  ~Services() override;

  void EarlyUpdate() override;

  // Desktop: curl, the system's reachability, the sandbox store with its ledger in
  // `dataDir` (":memory:" keeps it in memory), house ads, libnotify.
  void InstallDesktop(const std::string& dataDir);
  void InstallTest();
  ServicesMode mode() const { return mode_; }
  // "desktop" or "test"; nothing for anything else.
  static std::optional<ServicesMode> ParseMode(std::string_view s);

  WebClient& web() { return *web_; }
  Reachability& reachability() { return reachability_; }
  PurchaseService& purchases() { return *purchases_; }
  AdService& ads() { return *ads_; }
  NotificationService& notifications() { return *notifications_; }

  void SetWeb(std::unique_ptr<WebClient> w) { web_ = std::move(w); }
  void SetPurchases(std::unique_ptr<PurchaseService> p) { purchases_ = std::move(p); }
  void SetAds(std::unique_ptr<AdService> a) { ads_ = std::move(a); }
  void SetNotifications(std::unique_ptr<NotificationService> n) { notifications_ = std::move(n); }

  // The backend in use when it is of type T (tests script them this way).
  template <class T>
  T* web_as() { return dynamic_cast<T*>(web_.get()); }
  template <class T>
  T* purchases_as() { return dynamic_cast<T*>(purchases_.get()); }
  template <class T>
  T* ads_as() { return dynamic_cast<T*>(ads_.get()); }
  template <class T>
  T* notifications_as() { return dynamic_cast<T*>(notifications_.get()); }

  // Base address of the web time service (scheme and host, no trailing slash).
  std::string timeService = kDefaultTimeService;
  static constexpr const char* kDefaultTimeService = "https://timeapi.io";
  // Accepts https addresses only; on refusal fills `why`.
  static bool ValidTimeService(std::string_view url, std::string& why);

 private:
  Engine& engine_;
  ServicesMode mode_ = ServicesMode::Test;
  std::unique_ptr<WebClient> web_;
  Reachability reachability_;
  std::unique_ptr<PurchaseService> purchases_;
  std::unique_ptr<AdService> ads_;
  std::unique_ptr<NotificationService> notifications_;
};

}  // namespace brim
