// A logout, a closed terminal or Ctrl+C at the results screen: the race's rewards are in the
// profile and the game exits through its normal shutdown.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "profile/PrefKeys.h"

namespace {

namespace fs = std::filesystem;

// Reads an int key from the profile as another program would, without waiting on locks.
int ReadInt(const fs::path& db, const char* key, int def) {
  sqlite3* h = nullptr;
  int out = def;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(s) == SQLITE_ROW) out = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(h);
  return out;
}

TEST(StopSignal, RaceRewardsAreSavedAndTheGameExitsCleanly) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    char tmpl[] = "/tmp/brim_signal_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    const fs::path dir = tmpl;
    const fs::path db = dir / "profile.sqlite3";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      freopen("/dev/null", "w", stdout);
      freopen((dir / "log.txt").c_str(), "w", stderr);
      // Far more frames than the race needs: the run stays at the results screen.
      execl(BRIM_BINARY, BRIM_BINARY, "--headless", "--race", "0", "--autopilot", "--frames", "100000000",
            "--data-dir", dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The starting profile has 30 credits; the win pays more, saved when the results show.
    bool paid = false;
    for (int i = 0; i < 600 && !paid; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      paid = ReadInt(db, brim::PrefKeys::PrefCredits, 0) > 30;
    }
    EXPECT_TRUE(paid) << "the race's rewards did not reach the profile before the close";
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of exiting";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(ReadInt(db, brim::PrefKeys::PrefCredits, 0), 30);
    fs::remove_all(dir);
  }
}

}  // namespace
