#include "platform/db/WalIndexVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace db::detail {
namespace {

// Every file is opened by the unix layer itself into the memory just after this header; only
// the main database file gets these methods in front of the unix layer's.
struct LayeredFile {
  sqlite3_file base;
  sqlite3_file* real;
  // The first wal-index regions this connection mapped (64 regions index a WAL of 260,000
  // pages; later ones are claimed only when mapped), each regionSize bytes.
  void* regions[64];
  int regionSize;
};

sqlite3_vfs* g_unix = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<LayeredFile*>(f)->real; }

int fileClose(sqlite3_file* f) {
  sqlite3_file* r = real(f);
  const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  f->pMethods = nullptr;
  return rc;
}
int fileRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), buf, n, at); }
int fileWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int fileSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int fileUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int fileCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int fileSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int fileDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
void fileShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
  auto* layered = reinterpret_cast<LayeredFile*>(f);
  std::fill(std::begin(layered->regions), std::end(layered->regions), nullptr);
  return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** pp) {
  if (real(f)->pMethods->iVersion < 3) {
    *pp = nullptr;
    return SQLITE_OK;
  }
  return real(f)->pMethods->xFetch(real(f), at, n, pp);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  if (real(f)->pMethods->iVersion < 3) return SQLITE_OK;
  return real(f)->pMethods->xUnfetch(real(f), at, p);
}

// Touches every page of a region for writing now, while a failure can still be answered: the
// kernel gives each page its disk blocks or says it cannot (EFAULT where a write would have
// raised SIGBUS). False only for that refusal: a kernel without the advice, or a mapping that is
// not writable (a read-only library), keeps SQLite's own behaviour.
bool claimBlocks(const void volatile* region, int size) {
#ifdef MADV_POPULATE_WRITE
  static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<std::uintptr_t>(const_cast<void*>(region));
  const std::uintptr_t start = at & ~(page - 1);
  const std::uintptr_t end = at + std::uintptr_t(size);
  return ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) == 0 || errno != EFAULT;
#else
  (void)region;
  (void)size;
  return true;
#endif
}

int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** pp) {
  errno = 0;
  const int rc = real(f)->pMethods->xShmMap(real(f), region, size, extend, pp);
  if (rc == SQLITE_IOERR_SHMSIZE && (errno == ENOSPC || errno == EDQUOT)) return SQLITE_FULL;
  if (rc != SQLITE_OK || *pp == nullptr) return rc;
  if (!claimBlocks(*pp, size)) {
    *pp = nullptr;
    return SQLITE_FULL;
  }
  auto* layered = reinterpret_cast<LayeredFile*>(f);
  if (region >= 0 && region < int(std::size(layered->regions))) layered->regions[region] = const_cast<void*>(*pp);
  layered->regionSize = size;
  return SQLITE_OK;
}

// Claims again every region this connection mapped; false when the disk has no blocks for one.
bool claimMapped(sqlite3_file* f) {
  auto* layered = reinterpret_cast<LayeredFile*>(f);
  for (void* region : layered->regions)
    if (region && !claimBlocks(region, layered->regionSize)) return false;
  return true;
}

// SQLite writes the wal-index only under an exclusive lock: one of the wal-index's own, or the
// database file's (closing the last connection, which then checkpoints without the others). A
// file system that writes a page anew elsewhere (btrfs) needs new blocks for a page written back
// since it was mapped, so the pages are claimed again before each exclusive lock is taken; a
// disk that has none left refuses the lock with "disk full" before anything is written.
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
  if (flags == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE) && !claimMapped(f)) return SQLITE_FULL;
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}

int fileLock(sqlite3_file* f, int level) {
  if (level == SQLITE_LOCK_EXCLUSIVE && !claimMapped(f)) return SQLITE_FULL;
  return real(f)->pMethods->xLock(real(f), level);
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  if (!(flags & SQLITE_OPEN_MAIN_DB)) return g_unix->xOpen(g_unix, name, f, flags, outFlags);
  auto* layered = reinterpret_cast<LayeredFile*>(f);
  layered->real = reinterpret_cast<sqlite3_file*>(layered + 1);
  layered->real->pMethods = nullptr;
  std::fill(std::begin(layered->regions), std::end(layered->regions), nullptr);
  layered->regionSize = 0;
  f->pMethods = nullptr;
  const int rc = g_unix->xOpen(g_unix, name, layered->real, flags, outFlags);
  if (layered->real->pMethods) f->pMethods = &g_methods;
  return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int sync) { return g_unix->xDelete(g_unix, name, sync); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_unix->xAccess(g_unix, name, flags, out); }
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_unix->xFullPathname(g_unix, name, n, out); }
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return g_unix->xDlOpen(g_unix, name); }
void vfsDlError(sqlite3_vfs*, int n, char* out) { g_unix->xDlError(g_unix, n, out); }
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_unix->xDlSym(g_unix, handle, symbol); }
void vfsDlClose(sqlite3_vfs*, void* handle) { g_unix->xDlClose(g_unix, handle); }
int vfsRandomness(sqlite3_vfs*, int n, char* out) { return g_unix->xRandomness(g_unix, n, out); }
int vfsSleep(sqlite3_vfs*, int micro) { return g_unix->xSleep(g_unix, micro); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return g_unix->xCurrentTime(g_unix, out); }
int vfsGetLastError(sqlite3_vfs*, int n, char* out) { return g_unix->xGetLastError(g_unix, n, out); }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_unix->xCurrentTimeInt64(g_unix, out); }

const char* registerLayer() {
  g_unix = sqlite3_vfs_find("unix");
  if (!g_unix || g_unix->iVersion < 2) return nullptr;
  g_methods = {};
  g_methods.iVersion = 3;
  g_methods.xClose = fileClose;
  g_methods.xRead = fileRead;
  g_methods.xWrite = fileWrite;
  g_methods.xTruncate = fileTruncate;
  g_methods.xSync = fileSync;
  g_methods.xFileSize = fileSize;
  g_methods.xLock = fileLock;
  g_methods.xUnlock = fileUnlock;
  g_methods.xCheckReservedLock = fileCheckReservedLock;
  g_methods.xFileControl = fileControl;
  g_methods.xSectorSize = fileSectorSize;
  g_methods.xDeviceCharacteristics = fileDeviceCharacteristics;
  g_methods.xShmMap = fileShmMap;
  g_methods.xShmLock = fileShmLock;
  g_methods.xShmBarrier = fileShmBarrier;
  g_methods.xShmUnmap = fileShmUnmap;
  g_methods.xFetch = fileFetch;
  g_methods.xUnfetch = fileUnfetch;

  g_vfs = {};
  g_vfs.iVersion = 2;
  g_vfs.szOsFile = int(sizeof(LayeredFile)) + g_unix->szOsFile;
  g_vfs.mxPathname = g_unix->mxPathname;
  g_vfs.zName = "vexo-unix";
  g_vfs.xOpen = vfsOpen;
  g_vfs.xDelete = vfsDelete;
  g_vfs.xAccess = vfsAccess;
  g_vfs.xFullPathname = vfsFullPathname;
  g_vfs.xDlOpen = vfsDlOpen;
  g_vfs.xDlError = vfsDlError;
  g_vfs.xDlSym = vfsDlSym;
  g_vfs.xDlClose = vfsDlClose;
  g_vfs.xRandomness = vfsRandomness;
  g_vfs.xSleep = vfsSleep;
  g_vfs.xCurrentTime = vfsCurrentTime;
  g_vfs.xGetLastError = vfsGetLastError;
  g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
  if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) return nullptr;
  return g_vfs.zName;
}

}  // namespace

const char* walIndexVfsName() {
  static const char* const name = registerLayer();
  return name;
}

}  // namespace db::detail
