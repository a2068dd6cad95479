// The desktop sandbox store: its confirmation overlay, its ledger, and the promise that a
// paid purchase reaches the game exactly once even when the game stops in between.
#include "platform/services/SandboxStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIComponents.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Writes each store callback as one line of text, so a test can compare the whole sequence, order
// included. It is an Object as well as a listener, and Initialize is given the same recorder for
// both of its first two arguments.
struct Recorder : Object, StoreListener {
  // Null until OnInitialized has run, so purchases can start only after Open.
  StoreController* controller = nullptr;
  std::vector<std::string> events;
  // What the game answers to a purchase: Complete lets the ledger row become completed, Pending
  // leaves it paid, to be delivered again at the next start.
  PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
  void OnInitialized(StoreController* c) override {
    controller = c;
    events.push_back("init");
  }
  // A missing message is written as "-", which keeps it apart from an empty one.
  void OnInitializeFailed(InitializationFailureReason r, const std::optional<std::string>& m) override {
    events.push_back(std::string("init failed ") + ReasonName(r) + " " + m.value_or("-"));
  }
  PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& e) override {
    events.push_back("process " + e.purchasedProduct.id);
    return answer;
  }
  void OnPurchaseFailed(const Product& p, PurchaseFailureReason r) override {
    events.push_back("failed " + p.id + " " + ReasonName(r));
  }
  // Adds the message after a colon, so the text also shows which of the two overloads the store
  // called.
  void OnPurchaseFailed(const Product& p, const PurchaseFailureDescription& d) override {
    events.push_back("failed " + p.id + " " + ReasonName(d.reason) + ": " + d.message);
  }
};

const std::vector<ProductDefinition> kPacks = {{"CoinsPack1"}, {"CoinsPack2"}, {"CoinsPack3"}, {"CoinsPack4"}, {"CoinsPack5"}};

class SandboxStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIComponents::Register();
    // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
    // literal. Each test gets its own directory, and with it an empty ledger.
    char tmpl[] = "/tmp/brim-ledger-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string ledger() const { return dir + "/store_ledger.sqlite"; }

  // One run of the game: a store on the ledger file, initialised by `r`.
  std::unique_ptr<SandboxStore> Open(TestWorld& w, Recorder& r) {
    // The store refers to the world's engine, so tests declare the world first and the store last,
    // which destroys the store first. When Open returns, "init" has been recorded, followed by any
    // purchase the ledger still held as paid.
    auto s = std::make_unique<SandboxStore>(w.engine(), ledger());
    s->Initialize(&r, &r, kPacks);
    s->Poll(0);
    return s;
  }
  Text* Message(SandboxStore& s) { return Overlay::TextAt(s.overlay(), "Panel/Message"); }
  std::string dir;
};

TEST_F(SandboxStoreTest, BuyIsConfirmedInTheOverlayAndCompletedInTheLedger) {
  TestWorld w;
  Recorder r;
  auto s = Open(w, r);
  ASSERT_EQ(r.events, std::vector<std::string>{"init"});
  r.controller->InitiatePurchase("CoinsPack1");
  ASSERT_NE(s->overlay(), nullptr);
  ASSERT_NE(Message(*s), nullptr);
  EXPECT_EQ(Message(*s)->text(), "Buy 10,000 tokens for $0.99?");
  Overlay::ButtonAt(s->overlay(), "Panel/Buy")->Press();
  EXPECT_EQ(s->overlay(), nullptr);
  EXPECT_EQ(r.events.size(), 1u);  // delivered at the next poll, not inside the click
  s->Poll(0);
  EXPECT_EQ(r.events.back(), "process CoinsPack1");
  // The same purchase moves from paid to completed, so it is counted once in total.
  EXPECT_EQ(s->CountInLedger("completed"), 1);
  EXPECT_EQ(s->CountInLedger("paid"), 0);
}

TEST_F(SandboxStoreTest, CancelAndRefusals) {
  TestWorld w;
  Recorder r;
  auto s = Open(w, r);
  r.controller->InitiatePurchase("CoinsPack2");
  // This refusal is recorded ahead of the cancel below, because it is decided while the first
  // overlay is still open. That is why CoinsPack3 comes before CoinsPack2 in the expected events.
  r.controller->InitiatePurchase("CoinsPack3");  // the first is still open
  Overlay::ButtonAt(s->overlay(), "Panel/Cancel")->Press();
  // This id is not in kPacks.
  r.controller->InitiatePurchase("CoinsPack9");
  s->Poll(0);
  EXPECT_EQ(r.events, (std::vector<std::string>{"init", "failed CoinsPack3 ExistingPurchasePending",
                                                 "failed CoinsPack2 UserCancelled", "failed CoinsPack9 ProductUnavailable"}));
  // Neither a cancel nor a refusal may leave a row that a later start would deliver.
  EXPECT_EQ(s->CountInLedger("paid") + s->CountInLedger("completed"), 0);
}

TEST_F(SandboxStoreTest, KeyboardAndGamepadAnswerTheOverlay) {
  struct Case {
    // Called with true, then with false one frame later. The key cases act only on the first call,
    // while a pad button has to be let go by the second.
    std::function<void(Input&, bool)> press;
    const char* expect;
  } cases[] = {
      {[](Input& in, bool on) { if (on) in.PressKey(Key::Return); }, "process CoinsPack1"},
      {[](Input& in, bool on) { if (on) in.PressKey(Key::Escape); }, "failed CoinsPack1 UserCancelled"},
      {[](Input& in, bool on) { in.SetPadButton(PadButton::South, on); }, "process CoinsPack1"},
      {[](Input& in, bool on) { in.SetPadButton(PadButton::East, on); }, "failed CoinsPack1 UserCancelled"},
  };
  // Each case has a new world and recorder but the same ledger file, so the third case buys
  // CoinsPack1 when the first has already completed it: a completed pack can be bought again.
  for (const Case& k : cases) {
    TestWorld w;
    Recorder r;
    auto s = Open(w, r);
    r.controller->InitiatePurchase("CoinsPack1");
    // A keyboard player: the focus is shown, and lands on the overlay's first button.
    Input& in = w.engine().input();
    in.SetPadConnected(true);
    in.PressKey(Key::Down);
    w.Frames(1);
    k.press(in, true);
    w.Frames(1);
    k.press(in, false);
    w.Frames(1);
    // The answer only closes the overlay; the recorder hears of it in this poll.
    s->Poll(0);
    EXPECT_EQ(r.events.back(), k.expect);
  }
}

// Each block is one run of the game on the same ledger file. Leaving the block destroys the store,
// the recorder and the world, so the ledger is all that carries over.
TEST_F(SandboxStoreTest, UnfinishedPurchaseIsDeliveredAgainUntilCompleted) {
  {
    // The game pays, then stops before it has processed the purchase.
    TestWorld w;
    Recorder r;
    auto s = Open(w, r);
    r.controller->InitiatePurchase("CoinsPack5");
    // There is no Poll after this, so the purchase is paid in the ledger but the game has not
    // heard of it.
    Overlay::ButtonAt(s->overlay(), "Panel/Buy")->Press();
  }
  {
    // Next start: handed over at initialisation, but the game answers "pending".
    TestWorld w;
    Recorder r;
    // Must be set before Open, since Open already delivers the waiting purchase.
    r.answer = PurchaseProcessingResult::Pending;
    auto s = Open(w, r);
    EXPECT_EQ(r.events, (std::vector<std::string>{"init", "process CoinsPack5"}));
    EXPECT_EQ(s->CountInLedger("paid"), 1);
  }
  {
    TestWorld w;
    Recorder r;
    // This recorder keeps the default answer, Complete, which ends the redelivery.
    auto s = Open(w, r);
    EXPECT_EQ(r.events, (std::vector<std::string>{"init", "process CoinsPack5"}));
    EXPECT_EQ(s->CountInLedger("completed"), 1);
  }
  {
    // Completed for good: never again.
    TestWorld w;
    Recorder r;
    auto s = Open(w, r);
    EXPECT_EQ(r.events, std::vector<std::string>{"init"});
  }
}

TEST_F(SandboxStoreTest, ListenerGoneBeforeDeliveryKeepsThePurchasePaid) {
  TestWorld w;
  // On the heap, so that it can be destroyed while the store lives on.
  auto r = std::make_unique<Recorder>();
  auto s = Open(w, *r);
  r->controller->InitiatePurchase("CoinsPack1");
  Overlay::ButtonAt(s->overlay(), "Panel/Buy")->Press();
  r.reset();
  // With the listener gone there is nobody to answer, so the row must stay paid and not be counted
  // as processed.
  s->Poll(0);
  EXPECT_EQ(s->CountInLedger("paid"), 1);
  Recorder again;
  // The same store is initialised again with a new listener, which receives the kept purchase
  // without a restart.
  s->Initialize(&again, &again, kPacks);
  s->Poll(0);
  EXPECT_EQ(again.events, (std::vector<std::string>{"init", "process CoinsPack1"}));
}

TEST_F(SandboxStoreTest, InitialisationFailures) {
  TestWorld w;
  {
    Recorder r;
    // SQLite creates a missing file but not missing directories, so opening this ledger fails.
    SandboxStore s(w.engine(), dir + "/no/such/dir/ledger.sqlite");
    s.Initialize(&r, &r, kPacks);
    s.Poll(0);
    EXPECT_EQ(r.events, std::vector<std::string>{"init failed PurchasingUnavailable The store's ledger could not be opened."});
  }
  {
    Recorder r;
    SandboxStore s(w.engine(), ledger());
    // The ledger is fine here, but the only id asked for is not one the store sells. No message
    // comes with this reason, hence the "-" in the expected text.
    s.Initialize(&r, &r, {{"SomethingElse"}});
    s.Poll(0);
    EXPECT_EQ(r.events, std::vector<std::string>{"init failed NoProductsAvailable -"});
  }
}

}  // namespace
}  // namespace brim
