#pragma once
// The player's preference store: typed values (int, float, string) under string keys.
// Reads come from memory; sets apply at once and are queued; Save() commits the queue to
// SQLite in one transaction. A damaged database is moved aside and a fresh profile starts.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace brim {

class Prefs {
 public:
  using Value = std::variant<int, float, std::string>;

 private:
  struct Pending {
    std::string key;
    std::optional<Value> value;  // empty = delete; with `all` set = delete everything
    bool all = false;
  };

 public:

  // In-memory store with no file behind it (tests, --data-dir ":memory:").
  Prefs();
  // Opens (or creates) the database at `path` (":memory:" gives a memory-only store). On a damaged or unreadable file the file is
  // renamed to "<path>.damaged-<timestamp>", an error is logged and a fresh profile starts.
  explicit Prefs(const std::string& path);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Commits queued writes in one transaction. Returns false (and logs) on failure; the
  // writes stay queued for the next try. While a Transaction is open it waits for it (the
  // group's Commit() saves everything) and returns true.
  bool Save();

  // Changes that are saved together or not at all (a payout with the progress it goes with,
  // tokens with the purchase they pay for). Changes made while it is open apply in memory as
  // usual; Commit() saves them, with any writes queued before, in one SQLite transaction.
  // When that save fails, or the scope ends without a Commit(), every change made inside it
  // is undone in memory and dropped from the queue, so nothing half done is read or saved
  // later; writes queued before it stay queued. A scope opened while another is open joins
  // it: its Commit() returns true and the outer scope saves or undoes the whole.
  class Transaction {
   public:
    explicit Transaction(Prefs& prefs);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // True when the changes are saved (or held by an outer scope). At most once.
    bool Commit();
    bool committed() const { return done_ && ok_; }

   private:
    void Undo();
    Prefs& prefs_;
    bool joined_ = false;
    bool done_ = false;
    bool ok_ = false;
    std::map<std::string, Value, std::less<>> values_;
    std::vector<Pending> pending_;
    std::map<std::string, size_t, std::less<>> pendingIndex_;
  };
  bool inTransaction() const { return open_ != nullptr; }

  const std::string& path() const { return path_; }
  // The file a damaged database was moved to at open, if that happened.
  const std::string& movedAsideTo() const { return movedAside_; }
  size_t pendingWrites() const { return pending_.size(); }
  std::optional<Value> Raw(const std::string& key) const;
  // True while a database file backs the store (false when memory-only by design, or when
  // no file could be opened or created).
  bool hasDatabase() const { return db_ != nullptr; }

 private:
  enum class OpenOutcome { Ok, Failed, InUse };
  void Open();
  OpenOutcome TryOpen(std::string& why);
  bool LoadAll(std::string& why);
  bool MoveAside(std::string& why);
  bool Commit(std::string& why);
  void Put(const std::string& key, const Value& value);
  void Queue(const std::string& key, const Value* v);  // nullptr = delete
  void CloseDb();

  std::string path_;
  std::string movedAside_;
  bool memoryOnly_ = false;  // no file by design: Save() only clears the queue
  sqlite3* db_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  // One entry per key (a later write replaces the queued one), so a key set every frame
  // does not grow the queue; a delete-all, if queued, is always the first entry.
  std::vector<Pending> pending_;
  std::map<std::string, size_t, std::less<>> pendingIndex_;
  Transaction* open_ = nullptr;
};

}  // namespace brim
