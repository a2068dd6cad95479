#include "platform/engine/Prefs.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/engine/Log.h"
#include "platform/engine/Storage.h"

namespace brim {
namespace {

namespace fs = std::filesystem;

// These numbers are stored in the type column, so renumbering them would make rows saved earlier
// fail the match in LoadAll.
enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

constexpr int kBusyTimeoutMs = 500;
// Files SQLite keeps beside the database. They belong to it: a stale journal left next to
// a fresh database would be replayed into it.
constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Returns null on failure and leaves the reason on the connection, so a caller must read
// sqlite3_errmsg before making another call on it.
Stmt Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return nullptr;
  }
  return Stmt(s);
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, which is SQLITE_BUSY.
bool IsBusy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The byte count is asked for after the text, since fetching text may convert the value and change
// its size. Using that count keeps embedded zero bytes; a NULL column gives an empty string.
std::string ColumnText(sqlite3_stmt* s, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

bool SameName(const std::string& a, const char* b) { return sqlite3_stricmp(a.c_str(), b) == 0; }

// Local time to the second, so two calls within one second return the same text; MoveAside adds a
// counter for that case.
std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Reads one row as its stored type into `out`. False (with `why`) when the value cannot be
// read as it. (An out parameter: GCC 12 warns falsely on an optional of this variant.)
bool ReadRow(sqlite3_stmt* r, const std::string& key, Prefs::Value& out, std::string& why) {
  if (sqlite3_column_type(r, 1) != SQLITE_INTEGER) {
    why = fmt::format("row '{}' has no integer type", key);
    return false;
  }
  sqlite3_int64 type = sqlite3_column_int64(r, 1);
  int vt = sqlite3_column_type(r, 2);
  if (type == kInt && vt == SQLITE_INTEGER) {
    sqlite3_int64 v = sqlite3_column_int64(r, 2);
    if (v < INT_MIN || v > INT_MAX) {
      why = fmt::format("row '{}' holds an int out of range", key);
      return false;
    }
    out.emplace<int>(static_cast<int>(v));
    return true;
  }
  if (type == kFloat && (vt == SQLITE_FLOAT || vt == SQLITE_INTEGER)) {
    out.emplace<float>(static_cast<float>(sqlite3_column_double(r, 2)));
    return true;
  }
  // SQLite stores NaN as NULL; reading it back as NaN keeps such a profile loadable.
  if (type == kFloat && vt == SQLITE_NULL) {
    out.emplace<float>(std::numeric_limits<float>::quiet_NaN());
    return true;
  }
  if (type == kString && vt == SQLITE_TEXT) {
    out.emplace<std::string>(ColumnText(r, 2));
    return true;
  }
  why = fmt::format("row '{}' has type {} with a value that does not match it", key, type);
  return false;
}

// Every row of `db` that can still be read as its type, by a plain scan of the table (the
// key index may be the damaged part). Stops quietly at the first page that cannot be read.
// The page size from the file header (bytes 16-17, big-endian; 1 stands for 65536).
uintmax_t HeaderPageSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[18] = {};
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return 0;
  uintmax_t ps = (uintmax_t{b[16]} << 8) | b[17];
  return ps == 1 ? 65536 : ps;
}

std::map<std::string, Prefs::Value, std::less<>> Salvage(const std::string& path) {
  std::map<std::string, Prefs::Value, std::less<>> out;
  // A partial last page would be read with zeros for its missing bytes, giving rows wrong
  // values: read a copy cut back to whole pages, so that page is refused instead.
  std::string source = path;
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  const uintmax_t ps = HeaderPageSize(path);
  if (!ec && ps >= 512 && size > ps && size % ps != 0) {
    source = path + ".salvage";
    fs::copy_file(path, source, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::resize_file(source, size - size % ps, ec);
    if (!ec) {
      // The header's page count must match, or SQLite refuses the schema page too.
      const uint32_t pages = static_cast<uint32_t>((size - size % ps) / ps);
      const unsigned char be[4] = {static_cast<unsigned char>(pages >> 24), static_cast<unsigned char>(pages >> 16),
                                   static_cast<unsigned char>(pages >> 8), static_cast<unsigned char>(pages)};
      std::fstream f(source, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(28);
      f.write(reinterpret_cast<const char*>(be), 4);
      if (!f) ec = std::make_error_code(std::errc::io_error);
    }
    if (ec) {
      fs::remove(source, ec);
      return out;
    }
  }
  struct Cleanup {
    std::string copy;
    ~Cleanup() {
      std::error_code e;
      if (!copy.empty()) fs::remove(copy, e);
    }
  } cleanup{source == path ? std::string() : source};
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(source.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return out;
  }
  // Forwards and then backwards through the table: a page that cannot be read ends a scan,
  // and the rows beyond it are reached from the other end.
  for (const char* sql : {"SELECT key, type, value FROM prefs NOT INDEXED ORDER BY rowid",
                          "SELECT key, type, value FROM prefs NOT INDEXED ORDER BY rowid DESC"}) {
    Stmt s = Prepare(db, sql);
    if (!s) break;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
      if (sqlite3_column_type(s.get(), 0) != SQLITE_TEXT) continue;
      std::string key = ColumnText(s.get(), 0), why;
      if (Prefs::Value v; ReadRow(s.get(), key, v, why)) out.insert_or_assign(std::move(key), std::move(v));
    }
  }
  sqlite3_close_v2(db);
  return out;
}
}  // namespace

Prefs::Prefs() : memoryOnly_(true) {}

Prefs::Prefs(const std::string& path) : path_(path) {
  if (path_.empty() || path_ == ":memory:") {
    memoryOnly_ = true;
    return;
  }
  Open();
}

Prefs::~Prefs() { CloseDb(); }

// sqlite3_close_v2 accepts a connection with live statements and frees it when the last one is
// finalized. TryOpen depends on this, because it closes while its statements are still in scope.
void Prefs::CloseDb() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Prefs::Open() {
  std::error_code ec;
  fs::path parent = fs::path(path_).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec) {
      Log::Error("Cannot create the folder {} for preferences ({}); preferences will not be saved this session",
                 parent.string(), ec.message());
      return;
    }
  }

  std::string why;
  OpenOutcome outcome = TryOpen(why);
  if (outcome == OpenOutcome::Ok) return;
  if (outcome == OpenOutcome::InUse) {
    // Another process holds the file; it is not damaged, so leave it where it is.
    Log::Error("Preferences file {} is in use ({}); preferences will not be saved this session", path_,
               why);
    return;
  }
  if (!fs::is_regular_file(path_, ec)) {
    Log::Error("Cannot open or create preferences file {} ({}); preferences will not be saved this session",
               path_, why);
    return;
  }

  std::string moveWhy;
  if (!MoveAside(moveWhy)) {
    Log::Error("Preferences file {} cannot be read ({}) and cannot be moved aside ({}); it is left "
               "untouched and preferences will not be saved this session",
               path_, why, moveWhy);
    return;
  }
  auto kept = Salvage(movedAside_);
  Log::Error("Preferences file {} cannot be read ({}); moved it to {} and started a fresh profile with the {} "
             "keys that could still be read",
             path_, why, movedAside_, kept.size());

  std::string freshWhy;
  if (TryOpen(freshWhy) != OpenOutcome::Ok) {
    Log::Error("Cannot create a fresh preferences file {} ({}); preferences will not be saved this session",
               path_, freshWhy);
  }
  for (auto& [key, value] : kept) Put(key, value);
  if (db_ && !kept.empty()) Save();
}

Prefs::OpenOutcome Prefs::TryOpen(std::string& why) {
  CloseDb();
  values_.clear();
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](OpenOutcome o) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    CloseDb();
    values_.clear();
    return o;
  };
  if (rc != SQLITE_OK) return fail(OpenOutcome::Failed);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The default rollback journal with synchronous=FULL is kept on purpose: saves are rare
  // (focus loss, scene change, quit), and a Save() that returned true must survive a power cut.

  // Opening is lazy: this is the first read of the file, so it also catches "not a database".
  {
    // The full check: quick_check does not compare the key index with the table, and a
    // broken index makes later writes go astray. The profile is small.
    Stmt check = Prepare(db_, "PRAGMA integrity_check(1)");
    if (!check) {
      rc = sqlite3_extended_errcode(db_);
      return fail(IsBusy(rc) ? OpenOutcome::InUse : OpenOutcome::Failed);
    }
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return fail(IsBusy(rc) ? OpenOutcome::InUse : OpenOutcome::Failed);
    std::string verdict = ColumnText(check.get(), 0);
    if (verdict != "ok") {
      CloseDb();
      why = "integrity check: " + verdict;
      return OpenOutcome::Failed;
    }
  }
  {
    // A write version above 2 in the header (bytes 18-19) makes SQLite open the file
    // read-only: every save would fail. This store never writes one, so it is damage.
    std::ifstream in(path_, std::ios::binary);
    unsigned char h[20] = {};
    if (in.read(reinterpret_cast<char*>(h), sizeof h) && (h[18] > 2 || h[19] > 2)) {
      CloseDb();
      why = fmt::format("file header is damaged (format versions {} and {})", h[18], h[19]);
      return OpenOutcome::Failed;
    }
  }
  {
    // A file cut short reads its missing bytes as zeros, which the check may take as valid.
    Stmt ps = Prepare(db_, "PRAGMA page_size");
    Stmt pc = Prepare(db_, "PRAGMA page_count");
    if (ps && pc && sqlite3_step(ps.get()) == SQLITE_ROW && sqlite3_step(pc.get()) == SQLITE_ROW) {
      const auto pageSize = static_cast<uintmax_t>(sqlite3_column_int64(ps.get(), 0));
      const auto want = pageSize * static_cast<uintmax_t>(sqlite3_column_int64(pc.get(), 0));
      std::error_code ec;
      const uintmax_t have = fs::file_size(path_, ec);
      if (!ec && pageSize > 0 && (have < want || have % pageSize != 0)) {
        CloseDb();
        why = fmt::format("file is cut short ({} bytes, pages of {})", have, pageSize);
        return OpenOutcome::Failed;
      }
    }
  }

  bool haveTable = false;
  {
    Stmt s = Prepare(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
    if (!s) return fail(OpenOutcome::Failed);
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(IsBusy(rc) ? OpenOutcome::InUse : OpenOutcome::Failed);
    haveTable = rc == SQLITE_ROW;
  }
  if (!haveTable) {
    // A new file holds nothing to lose yet: its empty table need not wait for the disk (a
    // first start would wait on it before its window opens). The first save is a full one
    // and takes the file to the disk with it; a file cut off before that reads as damaged
    // or empty, and a fresh one starts, as it would have.
    Exec(db_, "PRAGMA synchronous=OFF");
    const bool made = Exec(db_, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)");
    Exec(db_, "PRAGMA synchronous=FULL");
    if (!made) {
      return fail(IsBusy(sqlite3_extended_errcode(db_)) ? OpenOutcome::InUse : OpenOutcome::Failed);
    }
  } else {
    // The table must be the one this store writes: key (primary key), type, value.
    Stmt info = Prepare(db_, "PRAGMA table_info(prefs)");
    if (!info) return fail(OpenOutcome::Failed);
    std::vector<std::pair<std::string, int>> cols;  // name, primary-key position
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
      cols.emplace_back(ColumnText(info.get(), 1), sqlite3_column_int(info.get(), 5));
    }
    if (rc != SQLITE_DONE) return fail(OpenOutcome::Failed);
    bool shapeOk = cols.size() == 3 && SameName(cols[0].first, "key") && cols[0].second == 1 &&
                   SameName(cols[1].first, "type") && cols[1].second == 0 &&
                   SameName(cols[2].first, "value") && cols[2].second == 0;
    if (!shapeOk) {
      CloseDb();
      why = "table prefs does not have the columns key, type, value";
      return OpenOutcome::Failed;
    }
  }

  if (!LoadAll(why)) {
    CloseDb();
    values_.clear();
    return OpenOutcome::Failed;
  }
  if (sqlite3_db_readonly(db_, "main") == 1) {
    Log::Error("Preferences file {} is read-only; changes will not be saved", path_);
  }
  return OpenOutcome::Ok;
}


bool Prefs::LoadAll(std::string& why) {
  Stmt s = Prepare(db_, "SELECT key, type, value FROM prefs");
  if (!s) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  std::map<std::string, Value, std::less<>> loaded;
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    sqlite3_stmt* r = s.get();
    if (sqlite3_column_type(r, 0) != SQLITE_TEXT) {
      Log::Warning("Preferences file {}: a row has no text key; it is ignored", path_);
      continue;
    }
    std::string key = ColumnText(r, 0), rowWhy;
    // One unreadable value must not cost the rest of the profile: it reads as its default.
    if (Value v; ReadRow(r, key, v, rowWhy)) loaded.emplace(std::move(key), std::move(v));
    else Log::Warning("Preferences file {}: {}; '{}' reads as its default", path_, rowWhy, key);
  }
  if (rc != SQLITE_DONE) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  values_ = std::move(loaded);
  return true;
}

bool Prefs::MoveAside(std::string& why) {
  std::error_code ec;
  std::string base = path_ + ".damaged-" + Timestamp();
  std::string target = base;
  // exists() returns false on an error as well, which would look like a free name, so the
  // condition tests ec too. Taken names lead to the suffixes -2, -3 and so on.
  for (int n = 2; fs::exists(target, ec) || ec; ++n) {
    if (ec) {
      why = ec.message();
      return false;
    }
    target = base + "-" + std::to_string(n);
  }
  fs::rename(path_, target, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  movedAside_ = target;
  // The suffix goes after the new name, so SQLite still finds the side files next to the moved
  // database. If one cannot be moved, the false result keeps Open from creating a fresh database
  // beside it.
  for (const char* suffix : kSidecars) {
    std::string side = path_ + suffix;
    if (!fs::exists(side, ec)) continue;
    fs::rename(side, target + suffix, ec);
    if (ec) {
      why = fmt::format("moved the file but not {} ({})", side, ec.message());
      return false;
    }
  }
  return true;
}

// The stored type must match, here and in the other typed getters: after SetFloat("x", 2.0f),
// GetInt("x", 7) returns 7, not 2.
int Prefs::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float Prefs::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

void Prefs::SetInt(const std::string& key, int value) { Put(key, Value(value)); }

void Prefs::SetFloat(const std::string& key, float value) { Put(key, Value(value)); }

void Prefs::SetString(const std::string& key, const std::string& value) { Put(key, Value(value)); }

void Prefs::Put(const std::string& key, const Value& value) {
  values_.insert_or_assign(key, value);
  Queue(key, &value);
}

bool Prefs::HasKey(const std::string& key) const { return values_.find(key) != values_.end(); }

// The delete is queued even when the map lacks the key, and it replaces any queued set of that
// key.
void Prefs::DeleteKey(const std::string& key) {
  values_.erase(key);
  Queue(key, nullptr);
}

void Prefs::DeleteAll() {
  values_.clear();
  pending_.clear();
  pendingIndex_.clear();
  // The wipe makes earlier queued writes pointless, so they were dropped. It gets no entry in
  // pendingIndex_, so no later write can replace it: DeleteAll then SetInt("a", 5) queues the
  // wipe, then a = 5.
  pending_.push_back(Pending{"", std::nullopt, true});
}

std::optional<Prefs::Value> Prefs::Raw(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// SetInt("a", 1), SetInt("b", 2), DeleteKey("a") leaves two slots: a as a delete, b = 2. Slot
// numbers remain valid because pending_ only grows until it is cleared together with the index.
void Prefs::Queue(const std::string& key, const Value* v) {
  auto it = pendingIndex_.find(key);
  if (it == pendingIndex_.end()) {
    // The size is taken before push_back, so it is the index of the slot about to be added.
    it = pendingIndex_.emplace(key, pending_.size()).first;
    pending_.push_back(Pending{key, std::nullopt, false});
  }
  auto& slot = pending_[it->second].value;
  if (v) slot = *v;
  else slot.reset();
}

bool Prefs::Save() {
  // Inside a group the group's Commit() saves: a save on the way must not write half of it.
  if (open_) return true;
  if (pending_.empty()) return true;
  if (memoryOnly_) {
    pending_.clear();
    pendingIndex_.clear();
    return true;
  }
  if (!db_) {
    Log::Error("Cannot save preferences: no database is open at {}; {} changes kept in memory", path_,
               pending_.size());
    return false;
  }
  std::string why;
  if (!Commit(why)) {
    Log::Error("Saving preferences to {} failed ({}); {} changes kept for the next save", path_, why,
               pending_.size());
    return false;
  }
  pending_.clear();
  pendingIndex_.clear();
  StorageChanged();
  return true;
}

Prefs::Transaction::Transaction(Prefs& prefs) : prefs_(prefs) {
  if (prefs_.open_) {
    joined_ = true;
    return;
  }
  // The profile is a few hundred small values: a copy is the simplest exact undo.
  values_ = prefs_.values_;
  pending_ = prefs_.pending_;
  pendingIndex_ = prefs_.pendingIndex_;
  prefs_.open_ = this;
}

Prefs::Transaction::~Transaction() {
  if (!done_) {
    if (!joined_) Log::Warning("A group of profile changes ended without being saved; it is undone");
    Undo();
  }
}

void Prefs::Transaction::Undo() {
  if (joined_) return;
  prefs_.values_ = std::move(values_);
  prefs_.pending_ = std::move(pending_);
  prefs_.pendingIndex_ = std::move(pendingIndex_);
  prefs_.open_ = nullptr;
}

bool Prefs::Transaction::Commit() {
  if (done_) return ok_;
  done_ = true;
  if (joined_) return ok_ = true;
  prefs_.open_ = nullptr;
  ok_ = prefs_.Save();
  if (!ok_) {
    // Save() keeps failed writes queued for a later try; these must not reach the file on
    // their own later, so they go with the rest of the group.
    prefs_.open_ = this;
    Undo();
  }
  return ok_;
}

bool Prefs::Commit(std::string& why) {
  // The message is read before ROLLBACK, which would replace it. Autocommit is on when BEGIN
  // failed or SQLite has already rolled back by itself, and then there is nothing to undo.
  auto fail = [&] {
    why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    return false;
  };
  // IMMEDIATE takes the write lock at the start, so a competing writer shows up here and not
  // halfway through the queue.
  if (!Exec(db_, "BEGIN IMMEDIATE")) return fail();
  Stmt upsert = Prepare(db_,
                        "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
  Stmt erase = Prepare(db_, "DELETE FROM prefs WHERE key = ?1");
  if (!upsert || !erase) return fail();

  for (const Pending& p : pending_) {
    if (p.all) {
      if (!Exec(db_, "DELETE FROM prefs")) return fail();
      continue;
    }
    sqlite3_stmt* s = p.value ? upsert.get() : erase.get();
    // A statement that has been stepped must be reset before it can take new bindings for the next
    // key.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    // SQLITE_STATIC means SQLite does not copy the text. The strings live in pending_, which stays
    // unchanged until the step has used them.
    sqlite3_bind_text(s, 1, p.key.data(), static_cast<int>(p.key.size()), SQLITE_STATIC);
    if (p.value) {
      if (const int* i = std::get_if<int>(&*p.value)) {
        sqlite3_bind_int(s, 2, kInt);
        sqlite3_bind_int(s, 3, *i);
      } else if (const float* f = std::get_if<float>(&*p.value)) {
        sqlite3_bind_int(s, 2, kFloat);
        if (std::isnan(*f)) sqlite3_bind_null(s, 3);
        else sqlite3_bind_double(s, 3, static_cast<double>(*f));
      } else {
        const std::string& str = std::get<std::string>(*p.value);
        sqlite3_bind_int(s, 2, kString);
        sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
      }
    }
    if (sqlite3_step(s) != SQLITE_DONE) return fail();
  }
  upsert.reset();
  erase.reset();
  // A failed COMMIT can leave the transaction open, so it also goes through fail, and Save keeps
  // the queue.
  if (!Exec(db_, "COMMIT")) return fail();
  return true;
}

}  // namespace brim
