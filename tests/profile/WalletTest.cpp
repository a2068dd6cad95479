/*
 * Checks that the wallet keeps credits, tokens and experience in the engine's Prefs and guards
 * each change to them. Add clamps the sums, the spend calls refuse a price the balance can't
 * cover, and both tell the listeners of changed. AddAndSave also has to get the new amounts into
 * the profile file.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Prefs.h"
#include "profile/PrefKeys.h"
#include "profile/Wallet.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

TEST(Wallet, SumsStopAtTheEdgesOfTheStoredRange) {
  struct Case {
    const char* name;
    int start;
    long long change;
    int expected;
  } cases[] = {
      {"plain gain", 30, 70, 100},
      {"plain spend", 100, -40, 60},
      {"gain past the top", INT_MAX - 5, 10, INT_MAX},
      {"spend past the bottom", INT_MIN + 5, -10, INT_MIN},
      {"a change wider than 32 bits", 0, LLONG_MAX, INT_MAX},
      {"a spend wider than 32 bits", 0, LLONG_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    Wallet& wallet = Wallet::Of(w.engine());
    // Written after the wallet was fetched, so Add has to start from the stored amounts: a copy
    // taken earlier would miss the 30 in the first case.
    w.prefs().SetInt(PrefKeys::PrefCredits, c.start);
    w.prefs().SetInt(PrefKeys::PrefTokens, c.start);
    w.prefs().SetInt(PrefKeys::PrefXp, c.start);
    wallet.Add(c.change, c.change, c.change);
    EXPECT_EQ(wallet.credits(), c.expected);
    EXPECT_EQ(wallet.tokens(), c.expected);
    EXPECT_EQ(wallet.xp(), c.expected);
  }
}

TEST(Wallet, EveryChangeIsHeardOnceAndANullChangeNotAtAll) {
  TestWorld w;
  Wallet& wallet = Wallet::Of(w.engine());
  int heard = 0;
  int creditsSeen = -1;
  wallet.changed.AddListener([&] {
    ++heard;
    creditsSeen = wallet.credits();
  });
  wallet.Add(5, 7, 9);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(creditsSeen, 5) << "the listener reads the new amounts";
  wallet.Add(0, 0, 0);
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(wallet.SpendTokens(7));
  EXPECT_EQ(heard, 2);
}

TEST(Wallet, ASpendNeedsTheWholePrice) {
  TestWorld w;
  Wallet& wallet = Wallet::Of(w.engine());
  wallet.Add(100, 50);
  // One more than the balance is refused and nothing is taken; further down a price equal to the
  // balance passes and leaves 0.
  EXPECT_FALSE(wallet.SpendCredits(101));
  EXPECT_FALSE(wallet.SpendTokens(51));
  EXPECT_FALSE(wallet.SpendCredits(-5)) << "a negative price would pay the player";
  EXPECT_EQ(wallet.credits(), 100);
  EXPECT_EQ(wallet.tokens(), 50);
  EXPECT_TRUE(wallet.SpendCredits(100));
  EXPECT_TRUE(wallet.SpendTokens(50));
  EXPECT_EQ(wallet.credits(), 0);
  EXPECT_EQ(wallet.tokens(), 0);
}

// A grant written through survives the process: the next profile opened on the file has it.
TEST(Wallet, AddAndSaveReachesTheFile) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/brim-wallet-XXXXXX";
  const std::filesystem::path dir = mkdtemp(tmpl);
  const std::string file = (dir / "profile.sqlite3").string();
  {
    // The inner block destroys this world and its Prefs before the file is opened again, so the
    // value read below comes from the file.
    TestWorld w;
    w.engine().SetPrefs(std::make_unique<Prefs>(file));
    EXPECT_TRUE(Wallet::Of(w.engine()).AddAndSave(0, 10000));
  }
  Prefs reopened(file);
  EXPECT_EQ(reopened.GetInt(PrefKeys::PrefTokens, 0), 10000);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brim
