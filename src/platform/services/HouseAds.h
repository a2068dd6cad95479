#pragma once
// The desktop's ad service: house ads, full-screen cards made from the game's own content (a
// car of the garage, a race of the career) with a countdown and a skip button that appears
// after a few seconds. They are the game's own promotions, so test mode looks the same as
// live play (no test badge on a card the player sees). Time runs on the unscaled clock,
// so a paused game does not freeze an ad.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/services/AdService.h"
#include "platform/services/Overlay.h"

namespace brim {

class Engine;
class GameObject;

class HouseAds : public AdServiceBase {
 public:
  struct Card {
    std::string kind;     // "NEW CAR", "CAREER"
    std::string title;
    std::string tagline;
  };
  struct Settings {
    double durationSeconds = 5.0;
    double skipAfterSeconds = 3.0;
  };
  explicit HouseAds(Engine& engine);
  HouseAds(Engine& engine, Settings s);

  void Initialize(const std::string& gameId, bool testMode, AdInitializationListener* l, const Object* owner) override;
  void Load(const std::string& adUnitId, AdLoadListener* l, const Object* owner) override;
  void Show(const std::string& adUnitId, AdShowListener* l, const Object* owner) override;
  bool showing() const override { return !showingUnit_.empty(); }
  GameObject* overlay() const { return overlay_.get(); }
  void Skip();

  // Reads the cards; on failure `why` names the file and the fault.
  static bool ReadCards(const std::string& path, std::vector<Card>& out, std::string& why);

  static constexpr const char* kOverlayResource = "HouseAd";
  static constexpr const char* kCardsFile = "services/house_ads.json";

 protected:
  void Tick(double unscaledNow) override;

 private:
  bool LoadCards(std::string& why);
  void Finish(AdShowCompletionState state);

  Engine& engine_;
  Settings settings_;
  bool initialized_ = false;
  bool testMode_ = false;
  std::vector<Card> cards_;
  size_t nextCard_ = 0;
  std::map<std::string, bool> loaded_;
  std::string showingUnit_;
  AdShowListener* showListener_ = nullptr;
  const Object* showOwner_ = nullptr;
  std::shared_ptr<LifeToken> showLife_;
  Ref<GameObject> overlay_;
  double startedAt_ = -1.0;
  double now_ = 0.0;
};

}  // namespace brim
