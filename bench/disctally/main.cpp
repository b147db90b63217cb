// Index_CD over a generated volume of 100,000 small files (a temporary folder mounted in a
// machine of our own), side by side with the least any indexer must do: a QDirIterator walk
// with one stat per entry, and the same rows inserted with bare SQLite in batches.
//
//   QT_QPA_PLATFORM=offscreen build/bench/disctally_bench

#include "bench/common/BriefRun.h"
#include "bench/common/RatioReporter.h"
#include "core/modFileFunctions.h"
#include "disctally/frmMain.h"
#include "disctally/modDB.h"
#include "disctally/modGeneral.h"
#include "tests/disctally/FakeMachine.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// Builds a tree of tiny files with a pretend mount table around it, then times the program's
// indexer and a plain walk with SQLite inserts on that tree, both filling cd_files in the same
// library. The shared Setup is built on first use, which main makes before it runs the benchmarks,
// so its cost is not timed. Both benchmarks clear the table before an iteration and again when
// they finish, because the other one works on the same file. Both also compare their row count
// with kFiles, so a run that skipped files is reported as an error.
const int kFiles = bench_common::sized(100000, 2000);
constexpr int kPerFolder = 100;

// The constructor returns at the first step it finds failed and leaves ready false, so main has a
// single flag to check. The temporary folder lives as long as this object and is removed with it.
struct Setup {
  QTemporaryDir dir;
  QString root, volume, library;
  bool ready = false;

  Setup() {
    root = dir.path() + u'/';
    volume = root + QStringLiteral("volume/");
    library = root + QStringLiteral("db/vexodb.mdb");
    QDir().mkpath(root + QStringLiteral("db"));
    if (!QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), library)) return;
    // QFile::copy carries over the permissions of the template, so a read-only template would give
    // a library that cannot be written.
    QFile::setPermissions(library, QFile::ReadOwner | QFile::WriteOwner);
    for (int i = 0; i < kFiles; ++i) {
      const QString folder = volume + QStringLiteral("folder%1/").arg(i / kPerFolder);
      // Only the first file of each hundred makes a folder: file250.txt goes into folder2, which
      // was made when i was 200.
      if (i % kPerFolder == 0) QDir().mkpath(folder);
      QFile f(folder + QStringLiteral("file%1.txt").arg(i));
      if (!f.open(QIODevice::WriteOnly)) return;
      f.write("x");
    }
    QDir().mkpath(root + QStringLiteral("system/proc/self"));
    QDir().mkpath(root + QStringLiteral("system/dev/disk/by-uuid"));
    QFile mounts(root + QStringLiteral("system/proc/self/mounts"));
    if (!mounts.open(QIODevice::WriteOnly)) return;
    // Lists the generated folder as the mount point of a second device. cleanPath drops the
    // trailing slash, since mount points are listed without one.
    mounts.write(QStringLiteral("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 %1 vfat rw 0 0\n")
                     .arg(QDir::cleanPath(volume))
                     .toUtf8());
    // Flushes the buffered lines to disk, so a reader of the table does not find it empty.
    mounts.close();
    // Ties the volume id to sdb1, the device of the second mount line. The link is relative and
    // leads to system/dev/sdb1, for which no file is made here.
    QFile::link(QStringLiteral("../../sdb1"), root + QStringLiteral("system/dev/disk/by-uuid/BEEF-0001"));
    qputenv("VEXO_ROOT", root.toUtf8());
    disctally::modGeneral::setSystemTree(std::make_shared<disctally_testing::FakeMachine>(root + QStringLiteral("system")));
    ready = true;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Works through the program's own connection, so BM_IndexCD calls it only once Form_Load has
// succeeded.
void emptyCatalogue() {
  disctally::modDB::CatalogDB.execute(QStringLiteral("delete * from cds"));
  disctally::modDB::CatalogDB.execute(QStringLiteral("delete * from cd_files"));
}

void BM_IndexCD(benchmark::State& state) {
  disctally::frmMain window;
  if (!window.Form_Load()) {
    state.SkipWithError("no library");
    return;
  }
  for (auto _ : state) {
    // Clearing is kept out of the time, and without it the second iteration would meet the rows of
    // the first.
    state.PauseTiming();
    emptyCatalogue();
    state.ResumeTiming();
    window.Index_CD(setup().volume);
  }
  // Each iteration starts from empty tables, so this count covers the last one alone. It expects
  // one row per file and none for folders.
  db::Recordset rs = disctally::modDB::CatalogDB.openRecordset(QStringLiteral("select count(*) from cd_files"));
  if (rs.value(0).toInt() != kFiles) state.SkipWithError("Index_CD missed files");
  emptyCatalogue();
  disctally::modDB::CatalogDB.close();
}

void BM_BareWalkAndInserts(benchmark::State& state) {
  sqlite3* h = nullptr;
  sqlite3_open(setup().library.toUtf8().constData(), &h);
  // SQLite records WAL mode in the database file itself, so it outlasts this connection.
  sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  const QString volume = setup().volume;
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3_exec(h, "delete from cd_files", nullptr, nullptr, nullptr);
    state.ResumeTiming();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "insert into cd_files (cdid, Filename, path, size, ext) values (?1, ?2, ?3, ?4, ?5)", -1, &st,
                       nullptr);
    int rows = 0;
    // Without an explicit transaction SQLite would commit after each insert.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    QDirIterator it(volume, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      const QFileInfo info = it.fileInfo();
      if (!info.isFile()) continue;
      const QByteArray name = info.fileName().toUtf8();
      // Takes the path relative to the volume, between slashes: volume ends in a slash, so
      // ".../volume/folder2" leaves "folder2" and gives "/folder2/".
      const QByteArray path = (u'/' + info.path().mid(volume.size()) + u'/').toUtf8();
      const QByteArray size = modFileFunctions::Get_FileSize2(static_cast<double>(info.size())).toUtf8();
      const QByteArray ext = modFileFunctions::Get_FileExt(info.fileName()).toUtf8();
      // A literal outlives the statement, so SQLite may keep the pointer. The arrays below die at
      // the end of each turn, hence SQLITE_TRANSIENT, which makes SQLite copy them.
      sqlite3_bind_text(st, 1, "BEEF0001", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, path.constData(), int(path.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, size.constData(), int(size.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, ext.constData(), int(ext.size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
      // Commits after rows 1000, 2000 and so on. When the total is a multiple of 1000, the COMMIT
      // after the loop closes a transaction with no rows in it.
      if (++rows % 1000 == 0) {
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
      }
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    if (rows != kFiles) state.SkipWithError("the walk missed files");
  }
  sqlite3_exec(h, "delete from cd_files", nullptr, nullptr, nullptr);
  sqlite3_close(h);
}

BENCHMARK(BM_BareWalkAndInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexCD)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Before the application object, which keeps argc and argv.
  bench_common::interleavedRepetitions(argc, argv, 3);
  // Has to come before QApplication, which picks its platform plugin while it is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (!setup().ready) {
    std::fprintf(stderr, "could not build the volume of %d files\n", kFiles);
    return 1;
  }
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double bare = reporter.median("BM_BareWalkAndInserts"), index = reporter.median("BM_IndexCD");
  // A median of zero means there is no figure to compare, and the check also keeps the ratio from
  // dividing by zero.
  if (bare > 0 && index > 0)
    std::printf("\nbare walk + inserts: %.1f ms   Index_CD: %.1f ms   ratio: %.2f (medians)\n", bare, index,
                index / bare);
  bench_common::printGoal(reporter, "Index_CD vs bare walk and inserts", "BM_IndexCD", "BM_BareWalkAndInserts", 2);
  benchmark::Shutdown();
  return 0;
}
