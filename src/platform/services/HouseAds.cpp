/*
 * Shows house ads from a JSON list of cards as an overlay with a countdown and a delayed skip
 * button. Initialize must come first, then a Load for each Show. Show fills the overlay and
 * remembers the listener; Tick, run by each Poll, drives the clock. The ad ends through Finish,
 * whether its time ran out, the player skipped it or the overlay vanished. A non-empty
 * showingUnit_ is what marks an ad as running.
 */
#include "platform/services/HouseAds.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/ContentJson.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace brim {

HouseAds::HouseAds(Engine& engine) : HouseAds(engine, Settings{}) {}
HouseAds::HouseAds(Engine& engine, Settings s) : engine_(engine), settings_(s) {}

bool HouseAds::ReadCards(const std::string& path, std::vector<Card>& out, std::string& why) {
  std::string text;
  if (!ReadContentText(path, text, why)) return false;
  // With exceptions turned off, malformed text gives a discarded value, which the next test
  // catches.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("cards") || !doc["cards"].is_array()) {
    why = "expected an object with a \"cards\" array";
    return false;
  }
  out.clear();
  for (size_t i = 0; i < doc["cards"].size(); ++i) {
    auto& c = doc["cards"][i];
    // The defaults decide what is optional: a missing title becomes null and fails the string
    // test, while a missing kind or tagline becomes an empty string and passes.
    if (!c.is_object() || !c.value("title", nlohmann::json()).is_string() ||
        !c.value("kind", nlohmann::json("")).is_string() || !c.value("tagline", nlohmann::json("")).is_string()) {
      why = "/cards/" + std::to_string(i) + ": needs a string \"title\" (and string \"kind\", \"tagline\")";
      // One bad card rejects the whole list, so callers do not see half of it.
      out.clear();
      return false;
    }
    out.push_back({c.value("kind", ""), c["title"], c.value("tagline", "")});
  }
  if (out.empty()) why = "no cards";
  return !out.empty();
}

bool HouseAds::LoadCards(std::string& why) {
  // The file is read once. A failed read leaves cards_ empty, so the next Load tries again.
  if (!cards_.empty()) return true;
  const std::string path = engine_.contentDir() + "/" + kCardsFile;
  if (ReadCards(path, cards_, why)) return true;
  why = path + ": " + why;
  return false;
}

void HouseAds::Initialize(const std::string& gameId, bool testMode, AdInitializationListener* l, const Object* owner) {
  if (gameId.empty()) {
    Queue(owner, [l] { l->OnInitializationFailed(AdInitializationError::INVALID_ARGUMENT, "no game id"); });
    return;
  }
  testMode_ = testMode;
  initialized_ = true;
  Queue(owner, [l] { l->OnInitializationComplete(); });
}

void HouseAds::Load(const std::string& unit, AdLoadListener* l, const Object* owner) {
  if (!initialized_) {
    Queue(owner, [l, unit] { l->OnAdFailedToLoad(unit, AdLoadError::INITIALIZE_FAILED, "not initialised"); });
    return;
  }
  std::string why;
  // An empty unit must not get through, because showing() takes an empty showingUnit_ to mean that
  // no ad is running.
  if (unit.empty()) {
    Queue(owner, [l, unit] { l->OnAdFailedToLoad(unit, AdLoadError::INVALID_ARGUMENT, "no ad unit"); });
  } else if (!LoadCards(why)) {
    Log::Error("House ads: {}", why);
    Queue(owner, [l, unit] { l->OnAdFailedToLoad(unit, AdLoadError::NO_FILL, "no house ad to show"); });
  } else {
    loaded_[unit] = true;
    Queue(owner, [l, unit] { l->OnAdLoaded(unit); });
  }
}

void HouseAds::Show(const std::string& unit, AdShowListener* l, const Object* owner) {
  auto fail = [&](AdShowError e, const char* msg) {
    Queue(owner, [l, unit, e, m = std::string(msg)] { l->OnShowFailure(unit, e, m); });
  };
  if (!initialized_) return fail(AdShowError::NOT_INITIALIZED, "not initialised");
  if (showing()) return fail(AdShowError::ALREADY_SHOWING, "an ad is already showing");
  // A unit never loaded is added here as false, so it fails like one already used up.
  if (!loaded_[unit]) return fail(AdShowError::NOT_READY, "ad unit not loaded");
  GameObject* root = Overlay::Spawn(engine_, kOverlayResource, [this] { Skip(); });
  if (!root) return fail(AdShowError::INTERNAL_ERROR, "the ad could not be drawn");
  // Each load pays for one show. It is spent only after the overlay has spawned, so a failed spawn
  // leaves the unit ready for another try.
  loaded_[unit] = false;
  overlay_ = root;
  showingUnit_ = unit;
  showListener_ = l;
  showOwner_ = owner;
  // Kept beside the raw owner pointer, which must not be followed once the token says the owner is
  // gone.
  showLife_ = owner ? owner->life() : nullptr;
  startedAt_ = -1.0;  // starts at the next tick

  // Cards take turns across all units: three cards give 0, 1, 2, 0. The list cannot be empty here,
  // since a unit is marked loaded only after LoadCards succeeds.
  const Card& card = cards_[nextCard_++ % cards_.size()];
  if (Text* t = Overlay::TextAt(root, "Card/Kind")) t->SetText(card.kind);
  if (Text* t = Overlay::TextAt(root, "Card/Title")) t->SetText(card.title);
  if (Text* t = Overlay::TextAt(root, "Card/Tagline")) t->SetText(card.tagline);
  Button* skip = Overlay::ButtonAt(root, "Skip");
  if (skip) {
    skip->onClick.AddListener([this] { Skip(); });
    // Hidden until Tick reveals it. Skip() tests this same state, so no route can end the ad
    // early.
    skip->gameObject()->SetActive(false);
  }
  if (Button* card_ = Overlay::ButtonAt(root, "Card")) {
    card_->onClick.AddListener([this] {
      // Clicks reach the listener directly, not through the queue, so the owner's life is checked
      // here.
      if (showListener_ && (!showLife_ || showLife_->alive)) showListener_->OnShowClick(showingUnit_);
    });
  }
  Queue(owner, [l, unit] { l->OnShowStart(unit); });
}

void HouseAds::Skip() {
  if (!showing() || !overlay_) return;
  GameObject* skip = overlay_->Find("Skip");
  if (!skip || !skip->activeSelf()) return;  // not offered yet
  Finish(AdShowCompletionState::SKIPPED);
}

// Clears the running state before the answer is delivered, so the listener can call Show again
// from OnShowComplete. From Tick the answer goes out in the same Poll; from a skip it waits for
// the next one.
void HouseAds::Finish(AdShowCompletionState state) {
  if (overlay_) engine_.Destroy(overlay_.get());
  overlay_.reset();
  std::string unit = std::move(showingUnit_);
  showingUnit_.clear();
  AdShowListener* l = showListener_;
  showListener_ = nullptr;
  // The check comes before Queue because Queue calls life() on the owner.
  if (l && (!showLife_ || showLife_->alive)) Queue(showOwner_, [l, unit, state] { l->OnShowComplete(unit, state); });
}

void HouseAds::Tick(double unscaledNow) {
  now_ = unscaledNow;
  if (!showing()) return;
  if (!overlay_) return Finish(AdShowCompletionState::UNKNOWN);  // taken away under us
  // The clock starts at the first tick after Show, so time spent building the overlay does not
  // count.
  if (startedAt_ < 0) startedAt_ = now_;
  double elapsed = now_ - startedAt_;
  if (elapsed >= settings_.durationSeconds) return Finish(AdShowCompletionState::COMPLETED);
  // Rounds up, so with 5 seconds the count opens at 5 and shows 2 when 3 have passed. The test
  // above has already ended the ad at zero, so it never shows 0.
  int left = static_cast<int>(std::ceil(settings_.durationSeconds - elapsed));
  if (Text* t = Overlay::TextAt(overlay_.get(), "Countdown")) t->SetText(std::to_string(left));
  if (elapsed >= settings_.skipAfterSeconds)
    if (GameObject* skip = overlay_->Find("Skip"); skip && !skip->activeSelf()) skip->SetActive(true);
}

}  // namespace brim
