/*
 * Puts a thin layer between SQLite and its normal file layer. Open pairs each file SQLite asks for
 * with a real one, and most calls are passed straight on. Write, Truncate, Sync and Delete go
 * through Change first, which counts them, may end the process, and says whether to return an
 * error instead. The settings and the counter live in the single global g, so one FaultyFiles at a
 * time may exist.
 */
#include "support/FaultyFiles.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace brim::test {
namespace {

// Global because SQLite calls plain functions, and it outlives every FaultyFiles. killAt is a
// value of writes, not a distance from it, and 0 turns it off.
struct State {
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs vfs{};
  std::string failMatch;
  int killAt = 0;
  int writes = 0;
} g;

// SQLite allocates szOsFile bytes for this and hands it back as sqlite3_file*, which F casts to
// File. The real file sits in a separate block, since its size is known only at run time.
struct File {
  sqlite3_file base;  // first: SQLite sees this
  sqlite3_file* real;
  bool failing;
};

// Counts one changing call; ends the process when it is the chosen one. True: let it fail.
bool Change(bool failing) {
  ++g.writes;
  // Runs before the call is passed on, so the chosen change never reaches the disk while all
  // earlier ones have been handed to the real layer.
  if (g.killAt > 0 && g.writes >= g.killAt) _exit(FaultyFiles::kKilledStatus);
  return failing;
}

// SQLite passes a null name for temporary files. The empty match is tested separately because
// strstr finds an empty string in every path.
bool Failing(const char* path) { return path && !g.failMatch.empty() && std::strstr(path, g.failMatch.c_str()); }

File* F(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

int Close(sqlite3_file* f) {
  int rc = F(f)->real->pMethods ? F(f)->real->pMethods->xClose(F(f)->real) : SQLITE_OK;
  sqlite3_free(F(f)->real);
  return rc;
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return F(f)->real->pMethods->xRead(F(f)->real, b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  if (Change(F(f)->failing)) return SQLITE_FULL;
  return F(f)->real->pMethods->xWrite(F(f)->real, b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (Change(F(f)->failing)) return SQLITE_IOERR_TRUNCATE;
  return F(f)->real->pMethods->xTruncate(F(f)->real, size);
}
int Sync(sqlite3_file* f, int flags) {
  if (Change(F(f)->failing)) return SQLITE_IOERR_FSYNC;
  return F(f)->real->pMethods->xSync(F(f)->real, flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return F(f)->real->pMethods->xFileSize(F(f)->real, s); }
int Lock(sqlite3_file* f, int l) { return F(f)->real->pMethods->xLock(F(f)->real, l); }
int Unlock(sqlite3_file* f, int l) { return F(f)->real->pMethods->xUnlock(F(f)->real, l); }
int CheckLock(sqlite3_file* f, int* r) { return F(f)->real->pMethods->xCheckReservedLock(F(f)->real, r); }
int Control(sqlite3_file* f, int op, void* a) { return F(f)->real->pMethods->xFileControl(F(f)->real, op, a); }
int SectorSize(sqlite3_file* f) { return F(f)->real->pMethods->xSectorSize(F(f)->real); }
int Characteristics(sqlite3_file* f) { return F(f)->real->pMethods->xDeviceCharacteristics(F(f)->real); }

// Version 1 of the methods: no shared memory or memory mapping, so every page goes through
// Write (the profile and the ledger use the rollback journal, which needs neither).
const sqlite3_io_methods kMethods = {1,        Close,     Read, Write,      Truncate,       Sync,
                                     FileSize, Lock,      Unlock, CheckLock, Control, SectorSize,
                                     Characteristics};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* out, int flags, int* outFlags) {
  File* f = F(out);
  // SQLite calls xClose after a failed open if the method table is set, so it stays null until the
  // real open has succeeded.
  f->base.pMethods = nullptr;
  f->real = static_cast<sqlite3_file*>(sqlite3_malloc(g.real->szOsFile));
  if (!f->real) return SQLITE_NOMEM;
  std::memset(f->real, 0, g.real->szOsFile);
  // Decided once, at open: a file keeps this answer until it is closed, so choose the match before
  // opening the database. Delete compares the name afresh on each call.
  f->failing = Failing(name);
  int rc = g.real->xOpen(g.real, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    sqlite3_free(f->real);
    return rc;
  }
  f->base.pMethods = &kMethods;
  return SQLITE_OK;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  // With a rollback journal, deleting the journal is what commits a transaction, so a delete has
  // to count and fail like a write.
  if (Change(Failing(name))) return SQLITE_IOERR_DELETE;
  return g.real->xDelete(g.real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* n, int f, int* r) { return g.real->xAccess(g.real, n, f, r); }
int FullPath(sqlite3_vfs*, const char* n, int size, char* out) { return g.real->xFullPathname(g.real, n, size, out); }
void* DlOpen(sqlite3_vfs*, const char* n) { return g.real->xDlOpen(g.real, n); }
void DlError(sqlite3_vfs*, int n, char* m) { g.real->xDlError(g.real, n, m); }
void (*DlSym(sqlite3_vfs*, void* h, const char* s))(void) { return g.real->xDlSym(g.real, h, s); }
void DlClose(sqlite3_vfs*, void* h) { g.real->xDlClose(g.real, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g.real->xRandomness(g.real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g.real->xSleep(g.real, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return g.real->xCurrentTime(g.real, t); }
int LastError(sqlite3_vfs*, int n, char* m) { return g.real->xGetLastError ? g.real->xGetLastError(g.real, n, m) : 0; }

}  // namespace

FaultyFiles::FaultyFiles() {
  sqlite3_initialize();
  // Must run before the registration below. With a second FaultyFiles alive, the default found
  // here would be g.vfs itself, and every call would forward to itself without end.
  g.real = sqlite3_vfs_find(nullptr);
  g.failMatch.clear();
  g.killAt = 0;
  g.writes = 0;
  g.vfs = sqlite3_vfs{};
  g.vfs.iVersion = 1;
  g.vfs.szOsFile = sizeof(File);
  g.vfs.mxPathname = g.real->mxPathname;
  g.vfs.zName = "brim-faulty";
  g.vfs.xOpen = Open;
  g.vfs.xDelete = Delete;
  g.vfs.xAccess = Access;
  g.vfs.xFullPathname = FullPath;
  g.vfs.xDlOpen = DlOpen;
  g.vfs.xDlError = DlError;
  g.vfs.xDlSym = DlSym;
  g.vfs.xDlClose = DlClose;
  g.vfs.xRandomness = Randomness;
  g.vfs.xSleep = Sleep;
  g.vfs.xCurrentTime = CurrentTime;
  g.vfs.xGetLastError = LastError;
  // The 1 makes this layer the default, so code that opens a database without naming a layer gets
  // it.
  sqlite3_vfs_register(&g.vfs, 1);
}

FaultyFiles::~FaultyFiles() {
  sqlite3_vfs_unregister(&g.vfs);
  // Registering a known layer again with 1 only makes it the default once more.
  sqlite3_vfs_register(g.real, 1);
  g.failMatch.clear();
  g.killAt = 0;
}

void FaultyFiles::FailWritesTo(const std::string& match) { g.failMatch = match; }
void FaultyFiles::KillAt(int n) {
  // Turns a distance into a count: after 10 changes, KillAt(3) stores 13, and the third change
  // from now ends the process.
  g.killAt = n > 0 ? g.writes + n : 0;
}
int FaultyFiles::writes() const { return g.writes; }

}  // namespace brim::test
