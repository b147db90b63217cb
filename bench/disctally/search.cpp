// Search_CDFiles over 1,000,000 catalogued files of 50 discs, a text matching 1 % of the names,
// side by side with the statement the catalogue hands SQLite, prepared and stepped through the
// bare SQLite API into the same records.
//
//   build/bench/disctally_search_bench

#include "bench/common/RatioReporter.h"
#include "disctally/modDB.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/JetSql.h"
#include "platform/db/SqlQuote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

// Fills a copy of the template library with discs and files, then times the program's search
// against the same query run directly on SQLite. Both sides only read the one library, which is
// built once, on the first call of setup() in main, before any timing. The generated names decide
// how many rows must match, and both benchmarks compare their result with that number. The direct
// side also builds the full records, so the two differ in the layer between them and not in the
// result they produce.
constexpr int kFiles = 1000000;
constexpr int kDiscs = 50;
// 1,000,000 / 100 gives 10,000 matches. This has to agree with the i % 100 test that names the
// files in Setup.
constexpr int kMatching = kFiles / 100;
// Lower case here but "Needle" in the generated names, so the expected count is reached only if
// the match ignores case.
const QString kText = QStringLiteral("needle");

struct Setup {
  QTemporaryDir dir;
  QString library;
  bool ready = false;

  Setup() {
    library = dir.path() + QStringLiteral("/vexodb.mdb");
    if (!QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), library)) return;
    QFile::setPermissions(library, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* h = nullptr;
    if (sqlite3_open(library.toUtf8().constData(), &h) != SQLITE_OK) return;
    // One transaction spans all the inserts; otherwise each row would be committed on its own.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "insert into cds (cdid, label) values (?1, ?2)", -1, &st, nullptr);
    for (int d = 0; d < kDiscs; ++d) {
      // Gives eight upper-case hex digits, from 10000000 for disc 0 to 10000031 for disc 49. The
      // file rows below repeat this formula so that their cdid names an existing disc.
      const QByteArray id = QByteArray::number(0x10000000 + d, 16).toUpper();
      sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
      // The joined label is a temporary that is gone after this call, so SQLite must take its own
      // copy.
      sqlite3_bind_text(st, 2, ("DISC" + QByteArray::number(d)).constData(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(h, "insert into cd_files (cdid, Filename, path, size, ext) values (?1, ?2, ?3, '1 KB ', 'mp3')",
                       -1, &st, nullptr);
    for (int i = 0; i < kFiles; ++i) {
      const QByteArray id = QByteArray::number(0x10000000 + i % kDiscs, 16).toUpper();
      // Files 0, 100, 200 and so on get the matching name. As 100 is a multiple of the 50 discs, i
      // % kDiscs is 0 for each of them, and all matches lie on the first disc.
      const QByteArray name = (i % 100 == 0 ? "Song Needle " : "track ") + QByteArray::number(i) + ".mp3";
      // 200 files share a folder path, which makes 5,000 paths; file 200 is the first in
      // /Music/Folder1/.
      const QByteArray path = "/Music/Folder" + QByteArray::number(i / 200) + '/';
      sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, path.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // Ready only once the commit has gone through; the earlier returns leave it false.
    ready = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_SearchCDFiles(benchmark::State& state) {
  // Opening and closing stay outside the loop, so only the search itself is timed.
  disctally::modDB::Open_Database(setup().library);
  for (auto _ : state)
    if (disctally::modDB::Search_CDFiles(kText) != kMatching) state.SkipWithError("Search_CDFiles missed rows");
  disctally::modDB::CatalogDB.close();
}

void BM_BareStatement(benchmark::State& state) {
  sqlite3* h = nullptr;
  sqlite3_open(setup().library.toUtf8().constData(), &h);
  // SQLite keeps added functions per connection, so this one needs its own registration before a
  // statement that calls them can be prepared.
  db::registerJetFunctions(h);
  // The text the catalogue builds, as the layer translates it.
  const QByteArray sql =
      db::translateJetSql(QStringLiteral("Select * from cd_files where filename like ") +
                          db::sqlQuote(u'*' + db::sqlLikeLiteral(kText) + u'*'))
          .toUtf8();
  // A NULL column comes back as a null pointer with zero bytes, which fromUtf8 turns into a null
  // string.
  auto text = [](sqlite3_stmt* st, int c) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
  };
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
      state.SkipWithError("the statement does not prepare");
      break;
    }
    // The query selects *, so the column order depends on the table. Looking the positions up once
    // per statement spares a name comparison for each row, and ignoring case lets "Filename"
    // match.
    int cId = -1, cCdid = -1, cName = -1, cPath = -1, cSize = -1;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const char* name = sqlite3_column_name(st, c);
      if (sqlite3_stricmp(name, "id") == 0) cId = c;
      else if (sqlite3_stricmp(name, "cdid") == 0) cCdid = c;
      else if (sqlite3_stricmp(name, "filename") == 0) cName = c;
      else if (sqlite3_stricmp(name, "path") == 0) cPath = c;
      else if (sqlite3_stricmp(name, "size") == 0) cSize = c;
    }
    // Records start at index 1 and element 0 stays blank, so 10,000 matches make a size of 10,001;
    // the check below subtracts that one.
    QVector<disctally::CDFileRecord> rows(1);
    while (sqlite3_step(st) == SQLITE_ROW) {
      disctally::CDFileRecord r;
      r.id = sqlite3_column_int64(st, cId);
      r.cdid = text(st, cCdid);
      r.filename = text(st, cName);
      r.path = text(st, cPath);
      r.size = text(st, cSize);
      r.fullname = r.path + r.filename;
      rows.append(std::move(r));
    }
    sqlite3_finalize(st);
    if (rows.size() - 1 != kMatching) state.SkipWithError("the statement missed rows");
    // Keeps the compiler from dropping the work on records that nothing else reads.
    benchmark::DoNotOptimize(rows);
  }
  sqlite3_close(h);
}

BENCHMARK(BM_BareStatement)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchCDFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Before the application object, which keeps argc and argv.
  bench_common::interleavedRepetitions(argc, argv, 3);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // This first call builds the whole catalogue, so the benchmarks find it finished.
  if (!setup().ready) {
    std::fprintf(stderr, "could not build the catalogue of %d files\n", kFiles);
    return 1;
  }
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratio is search time over bare time: 1.5 would mean the search takes half as long again as
  // the bare statement.
  const double bare = reporter.median("BM_BareStatement"), layer = reporter.median("BM_SearchCDFiles");
  if (bare > 0 && layer > 0)
    std::printf("\nbare statement: %.1f ms   Search_CDFiles: %.1f ms   ratio: %.2f (medians)\n", bare, layer,
                layer / bare);
  bench_common::printGoal(reporter, "Search_CDFiles vs bare statement", "BM_SearchCDFiles", "BM_BareStatement", 1.5);
  benchmark::Shutdown();
  return 0;
}
