// A bought token pack against crashes and a profile that cannot be saved: paid once, granted
// exactly once, never lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/engine/DataDir.h"
#include "platform/services/Overlay.h"
#include "platform/services/SandboxStore.h"
#include "platform/ui/Button.h"
#include "services/IAPManager.h"
#include "StoreFixture.h"
#include "support/FaultyFiles.h"

namespace brim {
namespace {

namespace fs = std::filesystem;

constexpr int kPackTokens = 10000;  // pack 0

class PurchaseSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "brim-purchase-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    dir_ = (root_ / "data").string();
    // A first start makes the profile and the ledger; every case starts from a copy of it.
    Start([&](StoreFixture& w, IAPManager&, SandboxStore&) { start_ = w.tokens(); });
    fs::copy(dir_, root_ / "fresh", fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Reset() {
    fs::remove_all(dir_);
    fs::copy(root_ / "fresh", dir_, fs::copy_options::recursive);
  }

  // One start of the game on the data directory, up to the shop being ready.
  void Start(const std::function<void(StoreFixture&, IAPManager&, SandboxStore&)>& body) {
    StoreFixture w;
    w.engine().SetPrefs(std::make_unique<Prefs>(PrefsPathIn(dir_)));
    w.ui->setInititialValue();
    w.prefs().Save();
    w.services().InstallDesktop(dir_);
    auto* iap = w.Create("Shop")->AddComponent<IAPManager>();
    iap->popUpController = w.popUp;
    w.Frames(2);
    body(w, *iap, *w.services().purchases_as<SandboxStore>());
  }

  static void Buy(StoreFixture& w, IAPManager& iap, SandboxStore& store) {
    iap.BuyCoinsPack(0);
    ASSERT_NE(store.overlay(), nullptr);
    Overlay::ButtonAt(store.overlay(), "Panel/Buy")->Press();
    w.Frames(3);  // the store hands the purchase over; the game grants it and says so
  }

  fs::path root_;
  std::string dir_;
  int start_ = 0;
};

// The game is killed at each write, truncate, sync or delete of one purchase in turn, from
// the payment to the ledger's completion mark; the next start must leave the player with
// the pack exactly once if it was paid for, and not at all if it was not.
TEST_F(PurchaseSafetyTest, KilledAtAnyWriteTheNextStartGrantsExactlyOnce) {
  int points = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed at write " + std::to_string(at));
    Reset();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      test::FaultyFiles files;
      Start([&](StoreFixture& w, IAPManager& iap, SandboxStore& store) {
        files.KillAt(at);
        Buy(w, iap, store);
      });
      _exit(0);  // every write passed: the purchase ran to its end
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed instead of stopping at its kill point";
    const bool killed = WEXITSTATUS(status) == test::FaultyFiles::kKilledStatus;
    ASSERT_TRUE(killed || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);

    int paid = 0;
    for (int restart = 0; restart < 2; ++restart) {
      Start([&](StoreFixture& w, IAPManager&, SandboxStore& store) {
        paid = store.CountInLedger("completed") + store.CountInLedger("paid");
        EXPECT_LE(paid, 1);
        EXPECT_EQ(store.CountInLedger("paid"), 0) << "a paid purchase is handed over at the next start";
        EXPECT_EQ(w.tokens(), start_ + paid * kPackTokens) << "restart " << restart;
      });
    }
    if (!killed) break;
    ++points;
    if (::testing::Test::HasFailure()) break;  // one kill point's report is enough
  }
  EXPECT_GT(points, 10) << "the purchase should pass through many writes";
}

// A profile that cannot be saved (full disk, read-only file): the player is told the
// purchase is pending, nothing is granted that would vanish, and the next start that can
// save hands it over once.
TEST_F(PurchaseSafetyTest, UnsavedGrantStaysPendingUntilAStartThatCanSave) {
  Reset();
  test::FaultyFiles files;
  files.FailWritesTo("profile.sqlite3");
  Start([&](StoreFixture& w, IAPManager& iap, SandboxStore& store) {
    Buy(w, iap, store);
    EXPECT_EQ(w.title(), "Purchase Pending");
    EXPECT_NE(w.message().find("10,000 tokens are paid for, but your profile could not be saved"), std::string::npos)
        << w.message();
    EXPECT_EQ(w.tokens(), start_) << "tokens that cannot be saved are not shown as owned";
    EXPECT_FALSE(w.prefs().HasKey(PrefKeys::PrefGrantedPurchases));
    EXPECT_EQ(store.CountInLedger("paid"), 1);
    EXPECT_EQ(store.CountInLedger("completed"), 0);
  });
  // Still unsaveable at the next start: still pending, still not lost.
  Start([&](StoreFixture& w, IAPManager&, SandboxStore& store) {
    EXPECT_EQ(w.title(), "Purchase Pending");
    EXPECT_EQ(store.CountInLedger("paid"), 1);
  });
  files.FailWritesTo("");
  Start([&](StoreFixture& w, IAPManager&, SandboxStore& store) {
    EXPECT_EQ(w.message(), "Successfully purchased 10,000 tokens!");
    EXPECT_EQ(w.tokens(), start_ + kPackTokens);
    EXPECT_EQ(store.CountInLedger("completed"), 1);
  });
  Start([&](StoreFixture& w, IAPManager&, SandboxStore& store) {
    EXPECT_EQ(w.tokens(), start_ + kPackTokens);
    EXPECT_EQ(w.title(), "-") << "nothing more is handed over";
    EXPECT_EQ(store.CountInLedger("paid"), 0);
  });
}

TEST(GrantedPurchases, RecognisesEachTransactionAndKeepsTheNewest) {
  Prefs p;
  EXPECT_FALSE(IAPManager::AlreadyGranted(p, "t1"));
  IAPManager::RecordGranted(p, "t1");
  IAPManager::RecordGranted(p, "t2");
  for (const char* id : {"t1", "t2"}) EXPECT_TRUE(IAPManager::AlreadyGranted(p, id)) << id;
  for (const char* id : {"t", "t12", "", "t1\nt2"}) EXPECT_FALSE(IAPManager::AlreadyGranted(p, id)) << id;
  for (size_t i = 0; i < IAPManager::kGrantedKept; ++i) IAPManager::RecordGranted(p, "n" + std::to_string(i));
  EXPECT_FALSE(IAPManager::AlreadyGranted(p, "t1"));
  EXPECT_TRUE(IAPManager::AlreadyGranted(p, "n0"));
  EXPECT_TRUE(IAPManager::AlreadyGranted(p, "n" + std::to_string(IAPManager::kGrantedKept - 1)));
}

}  // namespace
}  // namespace brim
