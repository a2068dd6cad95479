// The token shop: packs, purchases and their pop-ups, the carousels.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/DataDir.h"
#include "platform/engine/SceneFile.h"
#include "platform/services/SandboxStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "services/PopUpController.h"
#include "services/IAPManager.h"
#include "services/ScrollManager.h"
#include "services/ShopManager.h"
#include "StoreFixture.h"

namespace brim {
namespace {

// gtest makes a new object for every test, so each one starts in a newly built world. StoreFixture
// is the first base, so the header and the pop-up already exist when the constructor body below
// runs.
class ShopTest : public StoreFixture, public ::testing::Test {
 protected:
  ShopTest() {
    // Both references are set before the next frame, because the components check them as they
    // start and log an error for a missing one.
    GameObject* o = Create("Shop");
    iap = o->AddComponent<IAPManager>();
    iap->popUpController = popUp;
    shop = o->AddComponent<ShopManager>();
    shop->iapManager = iap;
    Frames(2);  // Start, then the store's answer
  }
  // The backend cast to its test type, so that a test can choose the store's next answer and read
  // back what it was asked.
  TestPurchaseService& store() { return *services().purchases_as<TestPurchaseService>(); }
  IAPManager* iap;
  ShopManager* shop;
};

TEST_F(ShopTest, EveryPackGrantsItsTokensThroughTheHeader) {
  ASSERT_TRUE(log().Contains("In-App Purchasing successfully initialized"));
  struct Case {
    int pack;
    const char* product;
    int tokens;
    const char* shown;
  } cases[] = {{0, "CoinsPack1", 10000, "10,000"},
               {1, "CoinsPack2", 30000, "30,000"},
               {2, "CoinsPack3", 50000, "50,000"},
               {3, "CoinsPack4", 100000, "100,000"},
               {4, "CoinsPack5", 300000, "300,000"}};
  // The wallet keeps growing from pass to pass, so each pass compares with the balance taken just
  // before it: pack 1 must add 30,000 whatever pack 0 left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    const int before = tokens();
    shop->buyCoinsPack(c.pack);
    Frames(1);
    EXPECT_EQ(store().purchasesAsked.back(), c.product);
    EXPECT_EQ(tokens() - before, c.tokens);
    EXPECT_EQ(title(), "Purchase Successful");
    EXPECT_EQ(message(), std::string("Successfully purchased ") + c.shown + " tokens!");
    EXPECT_TRUE(log().Contains(std::string("Purchase Complete - Product: ") + c.product));
    EXPECT_EQ(prefs().pendingWrites(), 0u);  // written through before the store is told
  }
  EXPECT_EQ(store().completed.size(), 5u);
  // Pack ids run from 0 to 4, so 5 is the first past the end and is worth no tokens. An unlisted
  // product maps to -1, which cannot be mistaken for pack 0.
  EXPECT_EQ(IAPManager::GetTokensForPack(5), 0);
  EXPECT_EQ(iap->GetPackIdFromProductId("CoinsPack6"), -1);
}

TEST_F(ShopTest, CardsShowTheStoresPriceOnceItIsKnown) {
  // The position in priceLabels is the pack id: label 0 belongs to CoinsPack1 and label 4 to
  // CoinsPack5.
  std::vector<Text*> labels;
  for (int i = 0; i < 5; ++i) {
    labels.push_back(Create("Buy" + std::to_string(i))->AddComponent<Text>());
    labels.back()->SetText("BUY");
    shop->priceLabels.push_back(labels.back());
  }
  // Prices turn up after the shop has started, and for two products only. The shop therefore has
  // to look again on later frames and fill one label without touching its neighbours.
  store().prices = {{"CoinsPack1", "$0.99"}, {"CoinsPack3", "$4.99"}};
  Frames(1);
  EXPECT_EQ(labels[0]->text(), "$0.99");
  EXPECT_EQ(labels[1]->text(), "BUY") << "a pack the store prices not yet keeps its button";
  EXPECT_EQ(labels[2]->text(), "$4.99");
  store().prices = {{"CoinsPack1", "$0.99"}, {"CoinsPack2", "$2.99"}, {"CoinsPack3", "$4.99"},
                    {"CoinsPack4", "$8.99"}, {"CoinsPack5", "$19.99"}};
  Frames(1);
  EXPECT_EQ(labels[1]->text(), "$2.99");
  EXPECT_EQ(labels[4]->text(), "$19.99");
}

TEST_F(ShopTest, ThePopUpBandIsGreenForASaleAndRedForAFailure) {
  popUp->band = Create("Band")->AddComponent<UIImage>();
  shop->buyCoinsPack(0);
  Frames(1);
  // Stops the test if the sale did not go through, since the band's colour would then say nothing
  // about success.
  ASSERT_EQ(title(), "Purchase Successful");
  EXPECT_EQ(popUp->tone(), PopUpController::Tone::Success);
  EXPECT_EQ(popUp->band->color, popUp->successColor);
  store().failNextPurchase = PurchaseFailureReason::PaymentDeclined;
  shop->buyCoinsPack(1);
  Frames(1);
  ASSERT_EQ(title(), "Purchase Failed");
  EXPECT_EQ(popUp->band->color, popUp->errorColor);
  // If the two colours were equal, the checks above would pass without telling a sale from a
  // failure.
  EXPECT_NE(popUp->errorColor, popUp->successColor);
}

TEST_F(ShopTest, UnknownProductGrantsNothingAndIsCompleted) {
  const int before = tokens();
  // Handed over directly, because no pack leads to this product. Complete tells the store that the
  // purchase is dealt with; left pending, it could be delivered again.
  EXPECT_EQ(iap->ProcessPurchase({{"SomethingElse", "t1"}}), PurchaseProcessingResult::Complete);
  EXPECT_EQ(tokens(), before);
  // The dash is the text the fixture put there, so nothing has written a title since.
  EXPECT_EQ(title(), "-");
  EXPECT_TRUE(log().Contains("Purchase Complete - Product: SomethingElse"));
}

TEST_F(ShopTest, RefusalsBeforeAnyPurchase) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    int pack;
    const char* title;
    const char* message;
  } cases[] = {
      {"offline", [&] { services().reachability().Force(false); }, 0, "No Internet Connection",
       "Please check your internet connection and try again."},
      {"bad pack", [&] { services().reachability().Force(true); }, 7, "Invalid Pack",
       "The selected token pack is not available."},
      {"store not ready", [&] { iap->m_StoreController = nullptr; }, 0, "Store Error",
       "Failed to initialize the store. Please try again later."},
  };
  // The cases share one world and run in order, each setup building on the last. The second has to
  // bring the connection back, or pack 7 would still be asked for offline, and the third relies on
  // that connection.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    const int before = tokens();
    shop->buyCoinsPack(c.pack);
    Frames(1);
    EXPECT_EQ(title(), c.title);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(tokens(), before);
  }
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Invalid pack ID: 7"));
  // None of the three refusals reached the store, so no payment can have been started.
  EXPECT_TRUE(store().purchasesAsked.empty());
}

TEST_F(ShopTest, FailureReasonCodesAndDescriptions) {
  const std::string prefix = "Your purchase could not be completed. ";
  const char* texts[] = {"Purchasing is currently unavailable.",
                         "You have a pending purchase. Please try again later.",
                         "This token pack is currently unavailable.",
                         "There was an error verifying your purchase.",
                         "Purchase was cancelled.",
                         "Payment was declined.",
                         "This purchase has already been processed.",
                         "Please try again later.",
                         "Please try again later."};
  // The code is the index into texts, so 5 expects "Payment was declined." and both 7 and 8 expect
  // the general sentence. No frame runs between the call and the checks, so OnPurchaseFailed must
  // set the pop-up's text before it returns.
  for (int code = 0; code <= 8; ++code) {
    SCOPED_TRACE(code);
    iap->OnPurchaseFailed(Product{"CoinsPack1", ""}, static_cast<PurchaseFailureReason>(code));
    EXPECT_EQ(title(), "Purchase Failed");
    EXPECT_EQ(message(), prefix + texts[code]);
  }
  // This overload shows the store's own detail instead of a text chosen by reason. With an empty
  // detail the general sentence is expected, not "Payment was declined.", although the reason is
  // PaymentDeclined.
  for (std::string detail : {"", "Card expired."}) {
    iap->OnPurchaseFailed(Product{"CoinsPack2", ""},
                          PurchaseFailureDescription{"CoinsPack2", PurchaseFailureReason::PaymentDeclined, detail});
    EXPECT_EQ(message(), prefix + (detail.empty() ? "Please try again later." : detail));
  }
  // The log must carry the product and the reason as well, which the pop-up's message leaves out.
  EXPECT_TRUE(log().Contains("Purchase failed - Product: 'CoinsPack2', Purchase failure reason: PaymentDeclined, "
                             "Purchase failure details: Card expired."));
}

TEST_F(ShopTest, FailedPurchaseFromTheStoreChangesNothing) {
  // Unlike the direct calls in the test above, this failure travels the whole way: shop, manager,
  // store and back.
  store().failNextPurchase = PurchaseFailureReason::UserCancelled;
  const int before = tokens();
  shop->buyCoinsPack(2);
  Frames(1);
  EXPECT_EQ(message(), "Your purchase could not be completed. Purchase was cancelled.");
  EXPECT_EQ(tokens(), before);
}

TEST(ShopInit, FailureIsLoggedAndShown) {
  // Each pass builds its own world, so the log and pop-up of the first cannot satisfy the checks
  // of the second.
  for (bool withMessage : {false, true}) {
    StoreFixture w;
    auto* store = w.services().purchases_as<TestPurchaseService>();
    // The failure must be in place before the frames below, during which the manager starts and
    // hears from the store.
    store->failInit = InitializationFailureReason::PurchasingUnavailable;
    if (withMessage) store->failInitMessage = "no store app";
    auto* iap = w.Create("Shop")->AddComponent<IAPManager>();
    iap->popUpController = w.popUp;
    w.Frames(2);
    EXPECT_TRUE(w.log().Contains(withMessage
                                     ? "Purchasing failed to initialize. Reason: PurchasingUnavailable. More details: no store app"
                                     : "Purchasing failed to initialize. Reason: PurchasingUnavailable."));
    EXPECT_EQ(w.title(), "Store Error");
    EXPECT_EQ(w.message(), "Failed to initialize the store. Please try again later.");
  }
}

// Neither reference is set, and a single frame is enough for both components to start and report
// it.
TEST(ShopInit, MissingReferencesAreLogged) {
  StoreFixture w;
  GameObject* o = w.Create("Shop");
  o->AddComponent<IAPManager>();
  o->AddComponent<ShopManager>();
  w.Frames(1);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "PopUpController reference is missing in IAPManager!"));
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "IAPManager reference is missing in ShopManager!"));
}

// The wallet needs no menu: a pack bought where no header is loaded is granted and completed.
TEST(ShopInit, WithNoMenuLoadedAPaidPackCompletes) {
  // A plain TestWorld, because StoreFixture would bring in the header and the pop-up. The
  // component registration that StoreFixture does must then be called here.
  TestWorld w;
  RegisterGameComponents();
  auto* iap = w.Create("Shop")->AddComponent<IAPManager>();
  w.Frames(2);
  auto* store = w.engine().System<Services>().purchases_as<TestPurchaseService>();
  const int before = w.prefs().GetInt(PrefKeys::PrefTokens, 0);
  iap->BuyCoinsPack(0);
  w.Frames(1);
  EXPECT_EQ(w.prefs().GetInt(PrefKeys::PrefTokens, 0), before + 10000);
  EXPECT_TRUE(store->unfinished.empty());
}

// The desktop store end to end: the game stops between payment and completion; the next
// start grants the pack exactly once.
TEST(ShopSandbox, PaidPackSurvivesTheGameStoppingBeforeCompletion) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char tmpl[] = "/tmp/brim-shop-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  // One call stands for one run of the game: the world is built, used by the body and destroyed on
  // return. Only the files in dir, the prefs and the store's ledger, carry over to the next call.
  auto run = [&](const std::function<void(StoreFixture&, IAPManager&, SandboxStore&)>& body) {
    StoreFixture w;
    w.engine().SetPrefs(std::make_unique<Prefs>(PrefsPathIn(dir)));
    // Comes after SetPrefs, because the fixture's constructor has already run a frame on other
    // prefs. The desktop store is likewise installed before the manager exists, so that the
    // manager starts against it.
    w.ui->setInititialValue();
    w.services().InstallDesktop(dir);
    auto* iap = w.Create("Shop")->AddComponent<IAPManager>();
    iap->popUpController = w.popUp;
    w.Frames(2);
    body(w, *iap, *w.services().purchases_as<SandboxStore>());
  };
  // Lives outside the runs, since the later ones compare their balance with the one from before
  // the purchase.
  int start = 0;
  run([&](StoreFixture& w, IAPManager& iap, SandboxStore& store) {
    start = w.tokens();
    iap.BuyCoinsPack(4);
    // A failed ASSERT leaves only this lambda; the later runs would still be carried out.
    ASSERT_NE(store.overlay(), nullptr);
    // The press records the payment in the ledger. No frame follows it, so the body returns and
    // the world goes away with the purchase paid but not yet granted.
    Overlay::ButtonAt(store.overlay(), "Panel/Buy")->Press();
    // Paid; the game stops before the store hands the purchase over.
    EXPECT_EQ(store.CountInLedger("paid"), 1);
  });
  // Nothing is bought in this run. The two start-up frames alone must find the paid entry, grant
  // pack 4's 300,000 tokens, show the message and mark the entry completed.
  run([&](StoreFixture& w, IAPManager&, SandboxStore& store) {
    EXPECT_EQ(w.tokens(), start + 300000);
    EXPECT_EQ(w.message(), "Successfully purchased 300,000 tokens!");
    EXPECT_EQ(store.CountInLedger("completed"), 1);
  });
  run([&](StoreFixture& w, IAPManager&, SandboxStore& store) {
    // A balance of start + 600,000 here would mean that a completed entry had been delivered
    // again.
    EXPECT_EQ(w.tokens(), start + 300000);  // not twice
    EXPECT_EQ(store.CountInLedger("paid"), 0);
  });
  std::filesystem::remove_all(dir);
}

TEST(ScrollManagerTest, ArrowsFollowTheCarouselPosition) {
  StoreFixture w;
  // The content is 3000 wide in a 1000 wide view, so there are 2000 units to scroll; with content
  // no wider than the view, the position would have no range to test. The ref paths are written
  // from the root object, Shop.
  auto doc = nlohmann::json::parse(R"({
    "name": "Shop", "components": [{"type": "Canvas"}],
    "children": [
      {"name": "Bundles", "components": [
         {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [1000, 300]},
         {"type": "ScrollRect", "content": {"ref": "./Bundles/Content"}, "viewport": {"ref": "./Bundles"}}],
       "children": [{"name": "Content", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [3000, 0]}]}]},
      {"name": "Left", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Right", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]})");
  auto p = std::make_shared<Prefab>();
  p->path = "test/shop.json";
  p->doc = doc;
  GameObject* root = w.engine().Instantiate(p);
  ASSERT_NE(root, nullptr);
  // Added by hand after the prefab is built, so its references can be filled in before the frame
  // in which it starts.
  auto* sm = root->AddComponent<ScrollManager>();
  sm->scrollRectBundlePack = root->Find("Bundles")->GetComponent<ScrollRect>();
  sm->leftButtonBundlePack = root->Find("Left")->GetComponent<Button>();
  sm->rightButtonBundlePack = root->Find("Right")->GetComponent<Button>();
  w.Frames(1);
  ScrollRect* rect = sm->scrollRectBundlePack.get();
  // The carousel begins at its left end, position 0, where only the right arrow has somewhere to
  // go.
  EXPECT_FALSE(sm->leftButtonBundlePack->IsInteractable());
  EXPECT_TRUE(sm->rightButtonBundlePack->IsInteractable());

  // One press moves by 0.2, so from 0.95 it would reach 1.15 and must be held at 1.0. The arrows
  // are checked with no frame in between, so the press itself has to update them.
  rect->SetHorizontalNormalizedPosition(0.95f);
  sm->rightButtonBundlePack->Press();
  EXPECT_NEAR(rect->horizontalNormalizedPosition(), 1.0f, 1e-4f);
  EXPECT_FALSE(sm->rightButtonBundlePack->IsInteractable());
  EXPECT_TRUE(sm->leftButtonBundlePack->IsInteractable());

  // From 1.0 a full step fits, giving 0.8, and leaving the end must enable the right arrow again.
  sm->leftButtonBundlePack->Press();
  EXPECT_NEAR(rect->horizontalNormalizedPosition(), 0.8f, 1e-4f);
  EXPECT_TRUE(sm->rightButtonBundlePack->IsInteractable());
}

}  // namespace
}  // namespace brim
