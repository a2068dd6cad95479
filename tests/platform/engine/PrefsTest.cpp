/*
 * Tests the preference store through its public calls and through the SQLite file it leaves on
 * disk, and then the choice of the folder that file lives in. Sets and deletes show in the getters
 * at once but wait in a queue until Save commits them, so most tests save, open a second store on
 * the same path and compare. Helpers using raw sqlite3 or file writes build, damage or lock the
 * profile beforehand, and LogCapture checks what the store reports about it.
 */
#include "platform/engine/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

#include "platform/engine/DataDir.h"
#include "platform/engine/Log.h"

namespace brim {
namespace {

namespace fs = std::filesystem;

// Reads in binary up to the end of the file, so NUL bytes are kept. A file that cannot be opened
// gives an empty string and no failure.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any existing content. The stream is a temporary, so it is flushed and closed when the
// statement ends and the next Open sees all the bytes.
void WriteBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Builds a database by hand, as another program (or an older build) might have left it.
void MakeDb(const std::string& path, const char* sql) {
  fs::create_directories(fs::path(path).parent_path());
  sqlite3* db = nullptr;
  // Opening creates a missing file but keeps an existing one, so this helper can also add a
  // trigger to a saved profile. A failed ASSERT here returns from the helper only; the calling
  // test runs on.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  // The message is copied before it is freed, and the connection is closed before the check,
  // because a failing ASSERT returns at once.
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// A second connection to the profile, holding an exclusive lock while it lives.
class ExclusiveLock {
 public:
  // A constructor cannot use the ASSERT macros, since they return from the function, so failures
  // are reported with EXPECT.
  explicit ExclusiveLock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~ExclusiveLock() {
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

// Gives each test its own temporary folder, so no profile is shared between tests.
class PrefsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "brim-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // Nested, so every open also has to create the folders.
    path_ = (fs::path(dir_) / "profiles" / "player" / "profile.sqlite3").string();
  }
  void TearDown() override {
    // With an error code, remove_all reports a failure instead of throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Every call builds a separate store with its own view of the file, which is how a test tells
  // saved values from values only held in memory.
  std::unique_ptr<Prefs> Open() { return std::make_unique<Prefs>(path_); }
  std::vector<std::string> DamagedFiles() const {
    std::vector<std::string> out;
    // The iterator throws if the folder does not exist, so call this only after a profile has been
    // written or opened.
    for (auto& e : fs::directory_iterator(fs::path(path_).parent_path())) {
      std::string name = e.path().filename().string();
      if (name.find("profile.sqlite3.damaged-") == 0) {
        out.push_back(e.path().string());
      }
    }
    return out;
  }

  std::string dir_;
  std::string path_;
};

// Checks each getter: the one matching the stored type returns it, the others their default.
void ExpectHolds(const Prefs& p, const std::string& key, const Prefs::Value& v) {
  SCOPED_TRACE(key);
  ASSERT_TRUE(p.HasKey(key));
  // None of these defaults is ever a value passed in as `v`, so a getter that falls back cannot be
  // mistaken for one that found the key.
  const int intDef = -12345;
  const float floatDef = -99.5f;
  const std::string strDef = "<default>";
  if (auto* i = std::get_if<int>(&v)) {
    EXPECT_EQ(p.GetInt(key, intDef), *i);
  } else {
    EXPECT_EQ(p.GetInt(key, intDef), intDef);
  }
  if (auto* f = std::get_if<float>(&v)) {
    float got = p.GetFloat(key, floatDef);
    // NaN compares unequal to itself, so it needs its own check.
    if (std::isnan(*f)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(got, *f);
      // -0.0f equals 0.0f, so only the sign bit shows that the negative zero survived.
      EXPECT_EQ(std::signbit(got), std::signbit(*f));
    }
  } else {
    EXPECT_EQ(p.GetFloat(key, floatDef), floatDef);
  }
  if (auto* s = std::get_if<std::string>(&v)) {
    EXPECT_EQ(p.GetString(key, strDef), *s);
  } else {
    EXPECT_EQ(p.GetString(key, strDef), strDef);
  }
}

void Set(Prefs& p, const std::string& key, const Prefs::Value& v) {
  if (auto* i = std::get_if<int>(&v)) p.SetInt(key, *i);
  else if (auto* f = std::get_if<float>(&v)) p.SetFloat(key, *f);
  else p.SetString(key, std::get<std::string>(v));
}

TEST_F(PrefsFileTest, TypedValuesReadBackBeforeAndAfterReopen) {
  // The values sit at the edges of each type. 3.0f must stay a float and not come back as an int,
  // and the string with a NUL is given its length of 3 because construction from the literal alone
  // would stop at "a".
  const std::vector<std::pair<std::string, Prefs::Value>> cases = {
      {"int zero", 0},
      {"int min", INT_MIN},
      {"int max", INT_MAX},
      {"float half", 0.5f},
      {"float third", 1.0f / 3.0f},
      {"float negative zero", -0.0f},
      {"float max", FLT_MAX},
      {"float denormal", std::numeric_limits<float>::denorm_min()},
      {"float infinity", -std::numeric_limits<float>::infinity()},
      {"float nan", std::numeric_limits<float>::quiet_NaN()},
      {"float whole", 3.0f},
      {"string empty", std::string()},
      {"string plain", std::string("Brimvolt")},
      {"string unicode", std::string("Zürich \xe6\x9d\xb1\xe4\xba\xac")},
      {"string embedded nul", std::string("a\0b", 3)},
      {"string long", std::string(100000, 'x')},
  };
  {
    auto p = Open();
    ASSERT_TRUE(p->hasDatabase());
    // All keys are set before any is checked, so a set that disturbed another key would show.
    for (auto& [key, v] : cases) Set(*p, key, v);
    for (auto& [key, v] : cases) ExpectHolds(*p, key, v);
    ASSERT_TRUE(p->Save());
  }
  auto p = Open();
  EXPECT_EQ(p->movedAsideTo(), "");
  for (auto& [key, v] : cases) ExpectHolds(*p, key, v);
}

TEST(PrefsTest, MissingKeysGiveTheDefault) {
  Prefs p;
  EXPECT_FALSE(p.HasKey("absent"));
  EXPECT_EQ(p.GetInt("absent"), 0);
  EXPECT_EQ(p.GetInt("absent", 7), 7);
  EXPECT_EQ(p.GetFloat("absent"), 0.0f);
  EXPECT_EQ(p.GetFloat("absent", 2.5f), 2.5f);
  EXPECT_EQ(p.GetString("absent"), "");
  EXPECT_EQ(p.GetString("absent", "none"), "none");
  EXPECT_FALSE(p.Raw("absent").has_value());
}

TEST_F(PrefsFileTest, SettingAnotherTypeReplacesTypeAndValue) {
  {
    // Both types are set before the first save here, so the change happens in the queue. The next
    // block changes the type of a row that is already in the file.
    auto p = Open();
    p->SetString("k", "text");
    p->SetInt("k", 5);
    ExpectHolds(*p, "k", 5);
    ASSERT_TRUE(p->Save());
  }
  {
    auto p = Open();
    ExpectHolds(*p, "k", 5);
    p->SetFloat("k", 1.25f);
    ASSERT_TRUE(p->Save());
  }
  auto p = Open();
  ExpectHolds(*p, "k", 1.25f);
}

TEST_F(PrefsFileTest, DeletesAreSavedLikeSets) {
  {
    auto p = Open();
    p->SetInt("a", 1);
    p->SetInt("b", 2);
    p->SetInt("c", 3);
    ASSERT_TRUE(p->Save());
    // These deletes hit rows already saved. For "c" the later set must win over the queued delete,
    // giving 30 after the reopen, while "a" stays gone.
    p->DeleteKey("a");
    p->DeleteKey("c");
    p->SetInt("c", 30);  // deleted then set again before the save
    EXPECT_FALSE(p->HasKey("a"));
    ASSERT_TRUE(p->Save());
  }
  {
    auto p = Open();
    EXPECT_FALSE(p->HasKey("a"));
    EXPECT_EQ(p->GetInt("b"), 2);
    EXPECT_EQ(p->GetInt("c"), 30);
    // DeleteAll has to cover the saved rows and also "before", which is only queued. "after" is
    // set later and must survive, so the save has to keep the order of the clear and the sets that
    // follow it.
    p->SetInt("before", 1);
    p->DeleteAll();
    EXPECT_FALSE(p->HasKey("b"));
    EXPECT_FALSE(p->HasKey("before"));
    p->SetString("after", "kept");
    ASSERT_TRUE(p->Save());
  }
  auto p = Open();
  EXPECT_FALSE(p->HasKey("b"));
  EXPECT_FALSE(p->HasKey("c"));
  EXPECT_FALSE(p->HasKey("before"));
  EXPECT_EQ(p->GetString("after"), "kept");
}

TEST_F(PrefsFileTest, WritesNotSavedAreNotInTheFile) {
  {
    auto p = Open();
    p->SetInt("a", 1);
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(p->pendingWrites(), 0u);
    p->SetInt("a", 2);
    p->SetInt("b", 3);
    // The store is destroyed with these changes still queued. Its destructor must not save them,
    // so the file keeps a = 1.
    p->DeleteAll();
    EXPECT_GT(p->pendingWrites(), 0u);
  }
  auto p = Open();
  EXPECT_EQ(p->GetInt("a"), 1);
  EXPECT_FALSE(p->HasKey("b"));
}

TEST_F(PrefsFileTest, TenThousandSetsCommitInOneSave) {
  {
    auto p = Open();
    for (int i = 0; i < 10000; ++i) p->SetInt("key" + std::to_string(i), i);
    EXPECT_EQ(p->pendingWrites(), 10000u);
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(p->pendingWrites(), 0u);
  }
  auto p = Open();
  // The default of -1 matches no stored value, whereas 0 would hide a missing "key0". ASSERT stops
  // at the first mismatch instead of printing thousands.
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(p->GetInt("key" + std::to_string(i), -1), i) << i;
}

TEST_F(PrefsFileTest, RepeatedSetsOfOneKeyQueueOneWrite) {
  {
    auto p = Open();
    for (int i = 0; i < 1000; ++i) p->SetInt("volume", i);
    p->SetInt("other", 1);
    p->DeleteKey("other");
    // The queue holds one entry per key: the 1000 sets of "volume" collapse into the last one, and
    // the set and delete of "other" leave a single delete. That delete stays queued although the
    // key never reached the file.
    EXPECT_EQ(p->pendingWrites(), 2u);
    ASSERT_TRUE(p->Save());
  }
  auto p = Open();
  EXPECT_EQ(p->GetInt("volume"), 999);
  EXPECT_FALSE(p->HasKey("other"));
}

TEST_F(PrefsFileTest, KeysAndValuesWithSqlRoundTrip) {
  // Either text would end a quoted SQL literal if it were pasted into a statement, so they come
  // back whole only when keys and values are bound as parameters.
  const std::string key = "x'); DROP TABLE prefs;--";
  const std::string value = "it's \"quoted\"'; DELETE FROM prefs; --";
  {
    auto p = Open();
    p->SetInt("plain", 1);
    p->SetString(key, value);
    p->SetInt("'", 2);
    ASSERT_TRUE(p->Save());
    // No such key exists, so this delete must remove nothing; read as SQL, its condition would
    // match every row. The checks after the reopen show that the other keys are still there.
    p->DeleteKey("' OR 1=1 --");
    ASSERT_TRUE(p->Save());
  }
  LogCapture cap;
  auto p = Open();
  EXPECT_EQ(p->movedAsideTo(), "");
  EXPECT_EQ(p->GetString(key), value);
  EXPECT_EQ(p->GetInt("'"), 2);
  EXPECT_EQ(p->GetInt("plain"), 1);
  EXPECT_FALSE(cap.Contains(LogLevel::Error, "")) << cap.Dump();
}

// `damage` gets the path of a profile whose folder has just been removed, so it has to create the
// folder and the file itself, as WriteBytes and MakeDb do.
struct DamageCase {
  const char* name;
  std::function<void(const std::string&)> damage;
};

TEST_F(PrefsFileTest, DamagedFileIsMovedAsideAndAFreshProfileStarts) {
  const std::vector<DamageCase> cases = {
      {"garbage bytes",
       [](const std::string& p) { WriteBytes(p, std::string(4096, '\x5a') + "not a database"); }},
      {"short garbage", [](const std::string& p) { WriteBytes(p, "garbage"); }},
      {"table of the wrong shape", [](const std::string& p) { MakeDb(p, "CREATE TABLE prefs(a, b);"); }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fs::path(path_).parent_path());
    c.damage(path_);
    // Taken before Open, because afterwards this path holds the fresh profile and the old bytes
    // are under the new name.
    const std::string original = ReadBytes(path_);
    {
      LogCapture cap;
      auto p = Open();
      const std::string moved = p->movedAsideTo();
      // Searching backwards from position 0 can only match at the very start, so this is a prefix
      // check; the rest of the name is left open.
      ASSERT_EQ(moved.rfind(path_ + ".damaged-", 0), 0u) << moved;
      EXPECT_EQ(ReadBytes(moved), original);  // nothing of the player's file is lost
      EXPECT_TRUE(cap.Contains(LogLevel::Error, path_)) << cap.Dump();
      EXPECT_TRUE(cap.Contains(LogLevel::Error, moved)) << cap.Dump();
      EXPECT_TRUE(p->hasDatabase());
      EXPECT_FALSE(p->HasKey("ok"));
      p->SetInt("fresh", 1);
      ASSERT_TRUE(p->Save());
    }
    // A second open must find a healthy file: the replacement is a real database that kept the new
    // key, and it is not moved aside again.
    LogCapture cap;
    auto p = Open();
    EXPECT_EQ(p->movedAsideTo(), "");
    EXPECT_EQ(p->GetInt("fresh"), 1);
    EXPECT_FALSE(cap.Contains(LogLevel::Error, "")) << cap.Dump();
  }
}

TEST_F(PrefsFileTest, UnreadableRowReadsAsItsDefaultAndTheOtherKeysStay) {
  struct Case {
    const char* name;
    const char* row;
    const char* warns;
  };
  // The second column is the type code: the good rows inserted below show 0 read as int, 1 as
  // float and 2 as string. 9999999999 is above the int maximum of 2147483647, so it must be
  // refused and not cut down to fit.
  const Case cases[] = {
      {"int row holding text", "('coins', 0, 'abc')", "'coins'"},
      {"int row out of range", "('coins', 0, 9999999999)", "'coins'"},
      {"row of unknown type", "('coins', 9, 1)", "'coins'"},
      {"row with a text type", "('coins', 'int', 1)", "'coins'"},
      {"null key", "(NULL, 0, 1)", "no text key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fs::path(path_).parent_path());
    // The bad row goes in after three good ones, in a table of the right shape. One bad row must
    // not get the whole file moved aside. SQLite accepts NULL in a TEXT primary key, which makes
    // the last case possible.
    MakeDb(path_, (std::string("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);"
                               "INSERT INTO prefs VALUES('level', 0, 7), ('name', 2, 'Ana'), ('vol', 1, 0.5), ") +
                   c.row + ";")
                      .c_str());
    LogCapture cap;
    auto p = Open();
    EXPECT_EQ(p->movedAsideTo(), "");
    EXPECT_EQ(p->GetInt("coins", 42), 42);
    EXPECT_EQ(p->GetInt("level"), 7);
    EXPECT_EQ(p->GetString("name"), "Ana");
    EXPECT_EQ(p->GetFloat("vol"), 0.5f);
    // Exactly one match, so the bad row is reported but not repeatedly.
    EXPECT_EQ(cap.Count(c.warns), 1) << cap.Dump();
    // Writing the key mends the row.
    p->SetInt("coins", 5);
    ASSERT_TRUE(p->Save());
    p.reset();
    EXPECT_EQ(Open()->GetInt("coins"), 5);
  }
}

// Overwrites part of the key index's first page, which quick_check does not look at.
void BreakKeyIndex(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  // A TEXT primary key is kept in an index of its own, apart from the table's rows. That lets this
  // helper spoil the lookups and leave the rows whole.
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  int page = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr);
  sqlite3_step(s);
  int pageSize = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  // The connection is closed before the raw write, so SQLite has no part in the change to the
  // file.
  sqlite3_close(db);
  // Pages are numbered from 1, so page p starts at (p - 1) * pageSize. With page 3 and a page size
  // of 4096, the write starts at 8192 + 4096 - 200 = 12088 and its 120 bytes end 80 short of the
  // page's end. SQLite fills a page with cells from the end backwards, so the junk lands among
  // them.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  // Past the page header: index cells hold the keys; a shifted key order breaks lookups.
  f.seekp(static_cast<std::streamoff>(page - 1) * pageSize + pageSize - 200);
  std::string junk(120, '\x01');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

TEST_F(PrefsFileTest, DamageTheQuickCheckMissesMovesTheFileAsideKeepingReadableRows) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    bool allKept;  // the table itself is intact
  };
  const Case cases[] = {
      {"broken key index", BreakKeyIndex, true},
      {"header naming a newer write format (the file would open read-only)",
       [](const std::string& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(18);
         f.put('\x47');
       },
       true},
      {"cut short by one byte",
       [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fs::path(path_).parent_path());
    {
      auto p = Open();
      // Enough rows to spread the table over several pages, so that losing one page still leaves
      // most keys readable.
      for (int i = 0; i < 300; ++i) p->SetInt("key" + std::to_string(i), i);
      ASSERT_TRUE(p->Save());
    }
    c.damage(path_);
    LogCapture cap;
    auto p = Open();
    ASSERT_NE(p->movedAsideTo(), "") << cap.Dump();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "keys that could still be read")) << cap.Dump();
    int kept = 0;
    for (int i = 0; i < 300; ++i) {
      std::string key = "key" + std::to_string(i);
      // A lost key is only left out of the count, but a key that is present must hold its own
      // number: a row may be missing after the rescue, never wrong.
      if (!p->HasKey(key)) continue;
      ++kept;
      EXPECT_EQ(p->GetInt(key), i) << key;  // what was carried over is what was written
    }
    if (c.allKept) {
      EXPECT_EQ(kept, 300);
    } else {
      EXPECT_GT(kept, 200);  // only the rows of the cut page are lost
    }
    // The fresh file holds the carried rows and takes new writes where reads find them.
    p->SetInt("key1", 1001);
    ASSERT_TRUE(p->Save());
    // Closes the store first, so the next open reads what was saved to the replacement file.
    p.reset();
    LogCapture again;
    auto q = Open();
    EXPECT_EQ(q->movedAsideTo(), "") << again.Dump();
    EXPECT_EQ(q->GetInt("key1"), 1001);
    if (c.allKept) {
      EXPECT_EQ(q->GetInt("key299"), 299);
    }
  }
}

TEST_F(PrefsFileTest, SecondDamagedFileDoesNotOverwriteTheFirst) {
  WriteBytes(path_, "first damaged file, which is not a database");
  // The temporary store is gone at the end of the statement. The next WriteBytes then overwrites
  // the fresh database it left at the same path, which makes a second damaged file.
  std::string first = Open()->movedAsideTo();
  WriteBytes(path_, "second damaged file, which is not a database");
  std::string second = Open()->movedAsideTo();
  ASSERT_NE(first, "");
  ASSERT_NE(second, "");
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadBytes(first), "first damaged file, which is not a database");
  EXPECT_EQ(ReadBytes(second), "second damaged file, which is not a database");
  // The two opens follow each other directly, so the names must differ even when hardly any time
  // has passed between them.
  EXPECT_EQ(DamagedFiles().size(), 2u);
}

TEST_F(PrefsFileTest, ProfileLockedByAnotherProcessIsNotMovedAside) {
  {
    auto p = Open();
    p->SetInt("coins", 50);
    ASSERT_TRUE(p->Save());
  }
  {
    // A locked file fails to open much as a damaged one does, but it is intact and in use. The
    // store must then run without a database and leave the file where it is; moving it would take
    // the player's progress away.
    ExclusiveLock lock(path_);
    LogCapture cap;
    auto p = Open();
    EXPECT_FALSE(p->hasDatabase());
    EXPECT_EQ(p->movedAsideTo(), "");
    EXPECT_TRUE(cap.Contains(LogLevel::Error, path_)) << cap.Dump();
    EXPECT_TRUE(DamagedFiles().empty());
  }
  EXPECT_EQ(Open()->GetInt("coins"), 50);
}

TEST_F(PrefsFileTest, FailedSaveRollsBackAndKeepsTheQueue) {
  auto p = Open();
  p->SetInt("coins", 10);
  ASSERT_TRUE(p->Save());
  p->SetInt("coins", 20);
  p->SetString("car", "Viper");
  {
    ExclusiveLock lock(path_);
    LogCapture cap;
    EXPECT_FALSE(p->Save());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, path_)) << cap.Dump();
    EXPECT_EQ(p->pendingWrites(), 2u);
    // Memory keeps the new value after the failed save, and both writes stay queued for the retry.
    EXPECT_EQ(p->GetInt("coins"), 20);
  }
  // A separate store reads the file itself; `p` would answer 20 from memory.
  EXPECT_EQ(Prefs(path_).GetInt("coins"), 10);  // nothing of the failed save reached the file
  ASSERT_TRUE(p->Save());
  EXPECT_EQ(p->pendingWrites(), 0u);
  auto again = Open();
  EXPECT_EQ(again->GetInt("coins"), 20);
  EXPECT_EQ(again->GetString("car"), "Viper");
}

TEST_F(PrefsFileTest, SaveFailingMidwayWritesNothing) {
  { Prefs(path_).SetInt("x", 0); }  // creates the table
  // A trigger makes the second write of the transaction fail after the first succeeded.
  MakeDb(path_,
         "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'boom' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  // RAISE(ABORT) undoes only the statement that failed, so the insert of "first" disappears only
  // if Save rolls the whole transaction back.
  auto p = Open();
  p->SetInt("first", 1);
  p->SetInt("boom", 2);
  {
    LogCapture cap;
    EXPECT_FALSE(p->Save());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "refused")) << cap.Dump();
  }
  // Both writes must still be queued, including the one that succeeded before the rollback. Once
  // the trigger is dropped, the same queue saves in full.
  EXPECT_EQ(p->pendingWrites(), 2u);
  EXPECT_FALSE(Prefs(path_).HasKey("first"));
  MakeDb(path_, "DROP TRIGGER refuse;");
  ASSERT_TRUE(p->Save());
  auto again = Open();
  EXPECT_EQ(again->GetInt("first"), 1);
  EXPECT_EQ(again->GetInt("boom"), 2);
}

// A group of changes is saved whole or not at all, and a group that could not be saved leaves
// nothing behind in memory or in the queue.
TEST_F(PrefsFileTest, TransactionSavesWholeOrUndoesItself) {
  // The three ways a group can end. Only Commit may change the file; the other two must restore
  // both the values and the queue from before the group.
  enum class End { Commit, CommitWhileLocked, NoCommit };
  struct Case {
    const char* name;
    End end;
    bool saved;
  };
  for (const Case& c : {Case{"committed", End::Commit, true}, Case{"save fails", End::CommitWhileLocked, false},
                        Case{"scope left without commit", End::NoCommit, false}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fs::path(path_).parent_path());
    auto p = Open();
    p->SetInt("token", 100);
    p->SetInt("storyProgress", 3);
    ASSERT_TRUE(p->Save());
    p->SetString("name", "Ace");  // queued before the group: not part of it
    {
      LogCapture cap;
      Prefs::Transaction t(*p);
      EXPECT_TRUE(p->inTransaction());
      p->SetInt("token", 150);
      p->SetInt("storyProgress", 4);
      // This replaces the queued write of "name" from before the group. Undoing the group
      // therefore has to bring that write back, not just drop the delete.
      p->DeleteKey("name");
      // Reports success without writing anything, so code that saves on its own can run inside a
      // group without splitting it.
      EXPECT_TRUE(p->Save()) << "a save inside the group waits for the group";
      EXPECT_FALSE(Prefs(path_).HasKey("name")) << "nothing reaches the file before the group commits";
      EXPECT_EQ(Prefs(path_).GetInt("token"), 100);
      if (c.end == End::Commit) EXPECT_TRUE(t.Commit());
      if (c.end == End::CommitWhileLocked) {
        // The lock ends with this block, so the later save of what is left in the queue can
        // succeed.
        ExclusiveLock lock(path_);
        EXPECT_FALSE(t.Commit());
      }
    }
    EXPECT_FALSE(p->inTransaction());
    // A saved group gives 150 and 4, an undone one 100 and 3. "name" goes the other way: the group
    // deletes it, so it exists only when the group was undone.
    const int token = c.saved ? 150 : 100, progress = c.saved ? 4 : 3;
    EXPECT_EQ(p->GetInt("token"), token);
    EXPECT_EQ(p->GetInt("storyProgress"), progress);
    EXPECT_EQ(p->HasKey("name"), !c.saved);
    // What is left queued (only the write from before the group when it failed) saves alone.
    ASSERT_TRUE(p->Save());
    auto again = Open();
    EXPECT_EQ(again->GetInt("token"), token);
    EXPECT_EQ(again->GetInt("storyProgress"), progress);
    EXPECT_EQ(again->GetString("name", "-"), c.saved ? "-" : "Ace");
  }
}

TEST_F(PrefsFileTest, TransactionOpenedInsideAnotherJoinsIt) {
  auto p = Open();
  p->SetInt("credits", 1);
  ASSERT_TRUE(p->Save());
  {
    Prefs::Transaction outer(*p);
    p->SetInt("credits", 2);
    {
      Prefs::Transaction inner(*p);
      p->SetInt("Xp", 50);
      // The inner commit succeeds without touching the file; only the outermost scope decides
      // whether the joined changes are saved.
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(p->GetInt("Xp"), 50) << "the inner scope's end does not undo what the outer may still save";
    EXPECT_FALSE(Prefs(path_).HasKey("Xp"));
    // Declared after `outer`, so it is released before the outer scope ends.
    ExclusiveLock lock(path_);
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_EQ(p->GetInt("credits"), 1);
  EXPECT_FALSE(p->HasKey("Xp")) << "the outer scope undoes the joined changes too";
}

TEST_F(PrefsFileTest, UncreatableFileFallsBackToMemory) {
  // A regular file stands where the profile's parent folder should be, so creating that folder has
  // to fail.
  WriteBytes((fs::path(dir_) / "blocker").string(), "a file where a folder should be");
  const std::string path = (fs::path(dir_) / "blocker" / "profile.sqlite3").string();
  LogCapture cap;
  Prefs p(path);
  EXPECT_FALSE(p.hasDatabase());
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "blocker")) << cap.Dump();
  p.SetInt("coins", 5);
  EXPECT_EQ(p.GetInt("coins"), 5);
  // Drops the message from opening, so the next check can only be met by the failed save.
  cap.Clear();
  EXPECT_FALSE(p.Save());
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "save")) << cap.Dump();
  // Save fails here and the write stays queued, unlike in a store that was asked to be
  // memory-only, where Save succeeds and empties the queue.
  EXPECT_EQ(p.pendingWrites(), 1u);
  EXPECT_EQ(ReadBytes((fs::path(dir_) / "blocker").string()), "a file where a folder should be");
}

TEST(PrefsTest, MemoryOnlyStoreSavesByClearingTheQueue) {
  // No path and ":memory:" must behave alike. The check after the loop makes sure the second is
  // not taken for a file name in the working folder.
  for (Prefs* p : {new Prefs(), new Prefs(":memory:")}) {
    std::unique_ptr<Prefs> owned(p);
    EXPECT_FALSE(p->hasDatabase());
    p->SetInt("a", 1);
    p->DeleteKey("b");
    EXPECT_EQ(p->pendingWrites(), 2u);
    EXPECT_TRUE(p->Save());
    EXPECT_EQ(p->pendingWrites(), 0u);
    EXPECT_EQ(p->GetInt("a"), 1);
  }
  EXPECT_FALSE(fs::exists(":memory:"));
}

// Sets or unsets the data-dir variables for one test and puts them back afterwards.
class DataDirTest : public ::testing::Test {
 protected:
  static constexpr const char* kVars[] = {"BRIMVOLT_DATA_DIR", "XDG_DATA_HOME", "HOME"};
  void SetUp() override {
    for (const char* v : kVars) {
      const char* value = std::getenv(v);
      // The value is copied because a later setenv may invalidate the pointer from getenv. An
      // unset variable is kept as nullopt, so the teardown can tell it from one set to an empty
      // string.
      saved_.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) Put(name.c_str(), value);
  }
  // An empty string sets the variable to empty, and nullopt removes it. The cases need both, since
  // an empty variable has to be skipped like a missing one.
  static void Put(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DataDirTest, ResolvesInOrderOfPrecedence) {
  using Opt = std::optional<std::string>;
  struct Case {
    const char* name;
    std::string cli;
    Opt brimvolt, xdg, home;
    std::string expected;
    const char* warning = nullptr;  // a warning the choice must give
  };
  const std::string cwdFallback = (std::filesystem::current_path() / "brimvolt-data").string();
  // The fields are the command line, the three variables in order of precedence, the result and a
  // warning. The command line and BRIMVOLT_DATA_DIR name the folder itself and are used as given,
  // even when relative; XDG_DATA_HOME and HOME are base folders that get a subfolder added.
  const std::vector<Case> cases = {
      {"command line wins", "/cli", "/env", "/xdg", "/home/p", "/cli"},
      {"env variable next", "", "/env", "/xdg", "/home/p", "/env"},
      {"empty env variable skipped", "", "", "/xdg", "/home/p", "/xdg/brimvolt"},
      {"xdg data home", "", std::nullopt, "/xdg", "/home/p", "/xdg/brimvolt"},
      {"empty xdg skipped", "", std::nullopt, "", "/home/p", "/home/p/.local/share/brimvolt"},
      {"home fallback", "", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/brimvolt"},
      {"relative xdg ignored", "", std::nullopt, "rel/xdg", "/home/p", "/home/p/.local/share/brimvolt",
       "XDG_DATA_HOME is not an absolute path ('rel/xdg'); it is ignored"},
      {"nothing set", "", std::nullopt, std::nullopt, std::nullopt, cwdFallback,
       "HOME is not set; the profile is kept in "},
      {"relative xdg and no home", "", std::nullopt, "data", std::nullopt, cwdFallback,
       "HOME is not set; the profile is kept in "},
      {"command line with nothing set", "rel/dir", std::nullopt, std::nullopt, std::nullopt, "rel/dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three variables are written for every case, so nothing carries over from the case before
    // or from the real environment.
    Put("BRIMVOLT_DATA_DIR", c.brimvolt);
    Put("XDG_DATA_HOME", c.xdg);
    Put("HOME", c.home);
    LogCapture log;
    EXPECT_EQ(ResolveDataDir(c.cli), c.expected);
    if (c.warning) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << log.Dump();
      // Only the working-folder fallback has this wording. Its message must also name the folder,
      // which depends on where the test runs and so is checked apart from the fixed text.
      if (std::string(c.warning).find("kept in") != std::string::npos) {
        EXPECT_TRUE(log.Contains(c.expected)) << "the warning names where the profile went\n" << log.Dump();
      }
    } else {
      EXPECT_FALSE(log.Contains(LogLevel::Warning, "")) << log.Dump();
    }
  }
}

TEST(DataDirPathTest, ProfileLivesInTheDataDir) {
  EXPECT_EQ(PrefsPathIn("/data/brimvolt"), "/data/brimvolt/profile.sqlite3");
}

}  // namespace
}  // namespace brim
