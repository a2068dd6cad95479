// One data directory, one game: a second process on the same profile is turned away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/DataDir.h"
#include "support/RunGame.h"

namespace brim {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "brim-lock-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

TEST(DataDirLock, SecondGameOnTheSameDirectoryExitsWithTwo) {
  TempDir dir;
  // This test process stands for the first game: it holds the directory as the game does.
  std::unique_ptr<DataDirLock> held;
  std::string why;
  ASSERT_EQ(DataDirLock::Acquire(dir.path.string(), held, why), DataDirLock::Outcome::Held) << why;

  const std::string args = "--headless --frames 2 --data-dir " + dir.path.string();
  test::GameRun second = test::RunGame(args, test::Stderr::Separate);
  EXPECT_EQ(second.code, 2) << test::Tail(second.err);
  EXPECT_NE(second.err.find("the game is already running with the data directory " + dir.path.string()),
            std::string::npos)
      << test::Tail(second.err);
  EXPECT_FALSE(fs::exists(dir.path / "profile.sqlite3")) << "the second game must not touch the profile";

  held.reset();
  test::GameRun alone = test::RunGame(args, test::Stderr::Separate);
  EXPECT_EQ(alone.code, 0) << test::Tail(alone.err);
}

TEST(DataDirLock, HeldOncePerDirectoryAndFreedWithItsHolder) {
  TempDir a, b;
  std::unique_ptr<DataDirLock> first, second, other;
  std::string why;
  ASSERT_EQ(DataDirLock::Acquire(a.path.string(), first, why), DataDirLock::Outcome::Held) << why;
  // flock locks belong to the open file, so even the same process is refused a second hold.
  EXPECT_EQ(DataDirLock::Acquire(a.path.string(), second, why), DataDirLock::Outcome::InUse);
  EXPECT_EQ(DataDirLock::Acquire(b.path.string(), other, why), DataDirLock::Outcome::Held) << why;
  first.reset();
  EXPECT_EQ(DataDirLock::Acquire(a.path.string(), second, why), DataDirLock::Outcome::Held) << why;
  // A directory that does not exist yet is made, as the profile would make it.
  std::unique_ptr<DataDirLock> nested;
  EXPECT_EQ(DataDirLock::Acquire((a.path / "new" / "dir").string(), nested, why), DataDirLock::Outcome::Held) << why;
}

}  // namespace
}  // namespace brim
