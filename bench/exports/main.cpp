// The exports of a 100,000-track list (filled with the all-tracks view) and the library backup,
// each beside its baseline: the all-tracks join read through bare SQLite plus a plain buffered
// write of the same number of bytes (goal: at most 2x). The restore of 100,000 statistics lines
// beside bare SQLite updating the same rows in one transaction (goal: at most 2x). Every
// benchmark runs several times with the repetitions interleaved; the medians count.

#include "bench/common/BareSelect.h"
#include "bench/common/BenchLibrary.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/SilentDialogs.h"
#include "bench/common/WidgetBench.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "exports/modExport.h"
#include "exports/modExportFavs.h"
#include "library/modDB.h"
#include "mainwindow/ExportCommands.h"
#include "platform/base/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>

namespace {

constexpr int kRows = 100000;
constexpr int kFiles = 1000;
const char* const kViewText = "select * from mytable INNER JOIN bench_StatsTable ON mytable.ID = bench_StatsTable.ID ";

using bench::SilentDialogs;

QTemporaryDir* workDir = nullptr;
QString root;

bool makeLibrary() {
  workDir = new QTemporaryDir;
  root = workDir->path() + QLatin1Char('/');
  app::RootFolder = root;
  app::UserName = QStringLiteral("bench");
  const QString music = root + QStringLiteral("music/");
  QDir().mkpath(music);
  QDir().mkpath(root + QStringLiteral("templates"));
  QDir().mkpath(root + QStringLiteral("out"));
  if (!bench::writeStandInFiles(music, kFiles)) return false;
  QFile page(root + QStringLiteral("templates/6.htm"));
  if (!page.open(QIODevice::WriteOnly)) return false;
  page.write("<html><body><h1>$currentuser $date</h1><table><COMMENT>STARTROW</COMMENT>\r\n"
             "<tr><td>$num$</td><td>$file$</td><td>$artist$</td><td>$track$</td><td>$album$</td><td>$year$</td>"
             "<td>$genre$</td><td>$playcount$</td><td>$rating$</td></tr>\r\n<COMMENT>ENDROW</COMMENT></table>"
             "<p>$totalsongs</p></body></html>\r\n");
  page.close();
  QDir().mkpath(root + QStringLiteral("db"));
  const QString path = root + QStringLiteral("db/vexodb.mdb");
  if (!bench::openBenchLibrary(path)) return false;
  sqlite3* h = modDB::MusicDB.handle();
  const std::string folder = music.toStdString();
  bench::insertTracks(h, kRows, [&](int i) { return folder + std::to_string(i % kFiles) + " Some Title.mp3"; });
  // Every row rated (so every row has a statistics line) and with its CRC already stored.
  sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_exec(h,
               "insert into bench_statstable (id, playcount, rating, fav) select ID, ID % 30, ID % 6 + 1, ID % 5 = 0 "
               "from mytable",
               nullptr, nullptr, nullptr);
  sqlite3_exec(h, "update mytable set crc = printf('%08X', ID), mood = ID % 7", nullptr, nullptr, nullptr);
  sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
  return modDB::Get_RecordCount() == kRows;
}

qint64 fileSize(const QString& path) { return QFileInfo(path).size(); }

// The baseline: the join read through bare SQLite, then bytes bytes written through a buffer.
void baseline(benchmark::State& state, qint64 bytes) {
  QVector<RecordInfo> records;
  QVector<QString> files;
  const QByteArray data(bytes, 'x');
  const QString target = root + QStringLiteral("out/baseline.bin");
  for (auto _ : state) {
    bench::bareSelect(modDB::MusicDB.handle(), kViewText, records, files, kRows);
    QFile f(target);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    f.close();
  }
}

struct Export {
  const char* name;
  QString file;
  std::function<bool(const QString&)> write;
};

std::vector<Export>& exportsList() {
  static std::vector<Export> list = {
      {"Text", QStringLiteral("out/list.txt"), [](const QString& f) { return modExport::ExportListingToTextFile(f); }},
      {"Html", QStringLiteral("out/list.htm"), [](const QString& f) { return modExport::ExportToHTML(QStringLiteral("6"), f); }},
      {"Biff2", QStringLiteral("out/list.xls"), modExport::ExcelExport},
      {"XmlList", QStringLiteral("out/list.xml"), modExport::Export_XML},
      {"Backup", QStringLiteral("db/vexoxmlbackup.xml"),
       [](const QString& f) { return modExport::Export_XMLBackup(f, modExport::backupSql()); }},
  };
  return list;
}

void registerBenchmarks() {
  for (const Export& e : exportsList()) {
    const QString path = root + e.file;
    e.write(path);  // once, for the byte count of the baseline
    qint64 bytes = fileSize(path);
    if (std::string(e.name) == "Backup") bytes += fileSize(modExport::statsFilePath());
    benchmark::RegisterBenchmark((std::string("BM_") + e.name).c_str(),
                                 [e, path](benchmark::State& state) {
                                   for (auto _ : state)
                                     if (!e.write(path)) state.SkipWithError("the export failed");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark((std::string("BM_Baseline") + e.name).c_str(),
                                 [bytes](benchmark::State& state) { baseline(state, bytes); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
  }
  benchmark::RegisterBenchmark("BM_Restore",
                               [](benchmark::State& state) {
                                 int applied = 0;
                                 for (auto _ : state) applied = modExportFavs::Restore_UserSettings().applied;
                                 state.counters["applied"] = applied;
                               })
      ->Unit(benchmark::kMillisecond)
      ->MinTime(0.5);
  benchmark::RegisterBenchmark("BM_BaselineRestore", [](benchmark::State& state) {
    sqlite3* h = modDB::MusicDB.handle();
    for (auto _ : state) {
      sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
      sqlite3_stmt* mood = nullptr;
      sqlite3_stmt* stats = nullptr;
      sqlite3_prepare_v2(h, "update mytable set mood = ?1 where id = ?2", -1, &mood, nullptr);
      sqlite3_prepare_v2(h, "update bench_statstable set fav = ?1, playcount = ?2, rating = ?3 where id = ?4", -1,
                         &stats, nullptr);
      for (int id = 1; id <= kRows; ++id) {
        sqlite3_bind_int(mood, 1, id % 7);
        sqlite3_bind_int(mood, 2, id);
        sqlite3_step(mood);
        sqlite3_reset(mood);
        sqlite3_bind_int(stats, 1, id % 5 == 0);
        sqlite3_bind_int(stats, 2, id % 30);
        sqlite3_bind_int(stats, 3, id % 6 + 1);
        sqlite3_bind_int(stats, 4, id);
        sqlite3_step(stats);
        sqlite3_reset(stats);
      }
      sqlite3_finalize(mood);
      sqlite3_finalize(stats);
      sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
  })->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

}  // namespace

int main(int argc, char** argv) {
  // Before the application object, which keeps argc and argv.
  bench_common::interleavedRepetitions(argc, argv, 7);
  bench::WidgetBench widgets(argc, argv);
  SilentDialogs dialogs;
  ui::setDialogs(&dialogs);
  if (!makeLibrary()) return 1;
  app::RatingNames = {QStringLiteral("NotRated"), QStringLiteral("Poor"), QStringLiteral("Fair"),
                      QStringLiteral("Average"), QStringLiteral("Good"), QStringLiteral("Excellent"),
                      QStringLiteral("Classic")};
  app::MainWindowLoaded = true;
  browser::ImageList images;
  browser::ReportListView list;
  list.setImageList(&images);
  modListview::setListView(&list);
  modDB::Get_SQLResults(QString::fromLatin1(kViewText));
  modListview::Display_SQLResults();
  list.flush();
  if (list.itemCount() != kRows) {
    std::fprintf(stderr, "the list holds %d rows\n", list.itemCount());
    return 1;
  }
  exportcommands::installListSources(&list);
  registerBenchmarks();

  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Goal {
    const char* name;
    const char* measure;  // empty: printed, no goal of its own
  };
  const Goal goals[] = {{"Text", ""},
                        {"Biff2", ""},
                        {"Html", "HTML list page"},
                        {"XmlList", "XML list"},
                        {"Backup", "XML backup"},
                        {"Restore", "statistics restore"}};
  for (const Goal& g : goals) {
    const double mine = reporter.median(std::string("BM_") + g.name);
    const double base = reporter.median(std::string("BM_Baseline") + g.name);
    if (mine > 0 && base > 0)
      std::printf("%-8s %9.1f ms, baseline %9.1f ms: %.2f x (medians)\n", g.name, mine, base, mine / base);
  }
  for (const Goal& g : goals)
    if (*g.measure)
      bench_common::printGoal(reporter, g.measure, std::string("BM_") + g.name, std::string("BM_Baseline") + g.name, 2);
  exports::setListSource({});
  modListview::setListView(nullptr);
  modDB::Close_Database();
  ui::setDialogs(nullptr);
  delete workDir;
  return 0;
}
