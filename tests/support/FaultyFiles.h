#pragma once
// A SQLite file layer for tests that fails or ends the process at chosen writes: a full disk
// or a read-only profile without needing either, and a kill at every point of a save.
// While one lives it is the default file layer of every database opened in the process.
#include <string>

struct sqlite3_vfs;

namespace brim::test {

class FaultyFiles {
 public:
  FaultyFiles();
  ~FaultyFiles();
  FaultyFiles(const FaultyFiles&) = delete;
  FaultyFiles& operator=(const FaultyFiles&) = delete;

  // Every write, truncate, sync or delete of a file whose path contains `match` fails as on
  // a full disk; an empty `match` ends that.
  void FailWritesTo(const std::string& match);
  // The process ends at once (_exit with kKilledStatus, nothing flushed or unwound) at the
  // n-th write, truncate, sync or delete from now, on any file; 0 never.
  void KillAt(int n);
  // The writes, truncates, syncs and deletes so far.
  int writes() const;

  static constexpr int kKilledStatus = 86;
};

}  // namespace brim::test
