/*
 * Chooses the backends behind the game's services and drives them. The constructor installs the
 * test set, so the accessors, which dereference their pointers, have something to return from the
 * start; InstallDesktop then swaps in the set for play. EarlyUpdate polls the four backends in
 * turn, and two static helpers check start-up settings.
 */
#include "platform/services/Services.h"

#include <chrono>
#include <filesystem>

#include <fmt/chrono.h>

#include "platform/engine/Log.h"
#include "platform/services/HouseAds.h"
#include "platform/services/SandboxStore.h"

namespace brim {

Services::Services(Engine& engine) : engine_(engine) { InstallTest(); }
Services::~Services() = default;

void Services::InstallTest() {
  mode_ = ServicesMode::Test;
  auto web = std::make_unique<TestWebClient>();
  // Stands in for the web time service with the device's clock; anything else is not found.
  web->handler = [](const std::string& url) {
    WebReply r;
    if (url.find("/api/Time/current/zone") == std::string::npos) {
      r.status = 404;
      r.error = "HTTP/1.1 404";
      return r;
    }
    auto now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    r.ok = true;
    r.status = 200;
    r.text = fmt::format(R"({{"dateTime":"{:%Y-%m-%dT%H:%M:%S}"}})", now);
    return r;
  };
  web_ = std::move(web);
  reachability_.Force(true);
  purchases_ = std::make_unique<TestPurchaseService>();
  ads_ = std::make_unique<TestAdService>();
  notifications_ = std::make_unique<RecordingNotifications>();
}

// Assigning a new backend destroys the one before it, so references taken earlier from web(),
// purchases() and the like must not be kept across this call.
void Services::InstallDesktop(const std::string& dataDir) {
  mode_ = ServicesMode::Desktop;
#ifdef __EMSCRIPTEN__
  web_ = std::make_unique<FetchWebClient>();
#else
  web_ = std::make_unique<CurlWebClient>();
#endif
  // The constructor has already forced reachability to true through InstallTest; this takes that
  // forced answer away again.
  reachability_.Force(std::nullopt);
  std::string ledger = ":memory:";
  if (dataDir != ":memory:") ledger = (std::filesystem::path(dataDir) / "store_ledger.sqlite").string();
  purchases_ = std::make_unique<SandboxStore>(engine_, ledger);
  ads_ = std::make_unique<HouseAds>(engine_);
#ifdef __EMSCRIPTEN__
  notifications_ = std::make_unique<NoNotifications>();
#else
  notifications_ = std::make_unique<LibnotifyNotifications>();
#endif
}

std::optional<ServicesMode> Services::ParseMode(std::string_view s) {
  if (s == "desktop") return ServicesMode::Desktop;
  if (s == "test") return ServicesMode::Test;
  return std::nullopt;
}

bool Services::ValidTimeService(std::string_view url, std::string& why) {
  constexpr std::string_view scheme = "https://";
  if (url.substr(0, scheme.size()) != scheme || url.size() == scheme.size()) {
    why = "the time service must be an https:// address";
    return false;
  }
  if (url.find_first_of(" \t\r\n?#") != std::string_view::npos) {
    why = "the time service is a scheme and host (and optional port), without spaces, query or fragment";
    return false;
  }
  return true;
}

void Services::EarlyUpdate() {
  Time& t = engine_.time();
  web_->Poll();
  purchases_->Poll(t.unscaledTime);
  ads_->Poll(t.unscaledTime);
  notifications_->Poll(t.realtimeSinceStartup);
}

}  // namespace brim
