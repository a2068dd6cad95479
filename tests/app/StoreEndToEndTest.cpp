// The desktop sandbox store through the executable: a pack paid for whose processing never
// finished (the game was killed in between) is granted at the next start, and only once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include "support/RunGame.h"

namespace {

using brim::test::GameRun;
using brim::test::Tail;

GameRun Play(const std::string& dataDir, const std::string& script) {
  // The time service is pointed at a closed local port so no test run reaches the internet.
  return brim::test::RunGame("--headless --scene UI --services desktop --time-service https://127.0.0.1:9 --data-dir " +
                                 dataDir + " --script " BRIM_TEST_DIR "/app/scripts/" + script,
                             brim::test::Stderr::Merged);
}

// What the ledger holds when the game was killed after the payment and before it was told.
void LeaveUnfinishedPurchase(const std::string& dir) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/store_ledger.sqlite").c_str(), &db), SQLITE_OK);
  const char* sql =
      "CREATE TABLE transactions (transaction_id TEXT PRIMARY KEY, product_id TEXT NOT NULL, price TEXT NOT NULL,"
      " state TEXT NOT NULL CHECK (state IN ('paid', 'completed')), paid_at TEXT NOT NULL DEFAULT '',"
      " completed_at TEXT);"
      "INSERT INTO transactions (transaction_id, product_id, price, state) VALUES ('sandbox-1-1', 'CoinsPack5', '$19.99', 'paid');";
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(StoreEndToEnd, UnfinishedPurchaseIsGrantedOnceAtTheNextStarts) {
  char tmpl[] = "/tmp/brim-store-e2e-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  LeaveUnfinishedPurchase(dir);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    GameRun run = Play(dir, "shop_tokens_after_restart.script");
    EXPECT_EQ(run.code, 0) << Tail(run.out);
    EXPECT_EQ(run.out.find("Purchase Complete - Product: CoinsPack5") != std::string::npos, start == 0) << Tail(run.out);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
