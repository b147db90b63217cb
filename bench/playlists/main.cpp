// The playlist writer, the playlist update and Create PlayLists, each beside the least a caller
// could do for the same result. Save_PlayList of 100,000 library paths with the rating filter
// on, against the same look-up query per path plus a plain buffered write of the same bytes;
// Update_PlayLists of 200 playlists of 500 lines with 1,000 renamed files, against a plain read
// and write of the same files; Create PlayLists (one playlist per artist, album, year and genre
// of the 100,000 tracks) against the same files from one query with plain buffered writes, in
// real and in CPU time. Every benchmark runs several times with the repetitions interleaved;
// the medians count (goal: at most 2x each).

#include "bench/common/BriefRun.h"
#include "bench/common/BenchLibrary.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/SilentDialogs.h"
#include "core/AppGlobals.h"
#include "library/modDB.h"
#include "platform/base/Dialogs.h"
#include "platform/base/TextFile.h"
#include "playback/modDB_Playlists.h"
#include "playback/modPlaylist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>

namespace {

const int kRows = bench_common::sized(100000, 1000);
const int kPlaylists = bench_common::sized(200, 20);
constexpr int kLines = 500;
const int kRenamed = bench_common::sized(1000, 8);  // every 100th row of the library

QTemporaryDir* workDir = nullptr;
QStringList libraryPaths{QString()};  // slot 0 empty, as the listed paths
QString playlistFolder;
QVector<QByteArray> playlistBytes;  // each playlist as it is before the update


std::string trackFile(int i) {
  return "/music/Artist " + std::to_string(i % 997) + "/Album " + std::to_string(i % 4001) + "/" + std::to_string(i) +
         " Some Title.mp3";
}

bool makeLibrary() {
  workDir = new QTemporaryDir;
  const QString path = workDir->filePath(QStringLiteral("vexodb.mdb"));
  if (!bench::openBenchLibrary(path)) return false;
  modDB::Create_Relationship(app::UserName);
  sqlite3* h = modDB::MusicDB.handle();
  bench::insertTracks(h, kRows, trackFile);
  // Ratings 0 to 6 in turn.
  sqlite3_exec(h, "update bench_statstable set rating = id % 7", nullptr, nullptr, nullptr);
  for (int i = 0; i < kRows; ++i) libraryPaths.append(QString::fromStdString(trackFile(i)));
  if (!modDB::Init_UserTable()) return false;
  // The value lists Create PlayLists goes by.
  app::RootFolder = workDir->path() + u'/';
  QDir().mkpath(app::RootFolder + QStringLiteral("dat"));
  auto writeCache = [](const QString& name, const QString& prefix, int from, int to) {
    QFile f(app::RootFolder + QStringLiteral("dat/") + name);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (int i = from; i < to; ++i) f.write((prefix + QString::number(i) + QStringLiteral("\r\n")).toUtf8());
    return true;
  };
  QFile genres(app::RootFolder + QStringLiteral("dat/genre.dat"));
  return writeCache(QStringLiteral("artist.dat"), QStringLiteral("Artist "), 0, 997) &&
         writeCache(QStringLiteral("album.dat"), QStringLiteral("Album "), 0, 4001) &&
         writeCache(QStringLiteral("year.dat"), QString(), 1960, 2020) && genres.open(QIODevice::WriteOnly) &&
         genres.write("Rock\r\n") == 6;
}

QString writerFile() { return workDir->filePath(QStringLiteral("list.m3u")); }

void BM_SavePlayList(benchmark::State& state) {
  app::settings.PlayNonRatedSongsEnabled = true;
  for (auto _ : state) {
    if (modPlaylist::Save_PlayList(libraryPaths, writerFile(), false).isEmpty()) state.SkipWithError("not written");
  }
}

// The filter's query per path, then the same bytes in one buffered write.
void BM_QueryAndPlainWrite(benchmark::State& state) {
  sqlite3* h = modDB::MusicDB.handle();
  const char* sql =
      "SELECT s.rating FROM mytable m LEFT JOIN \"bench_statstable\" s ON s.id = m.ID WHERE m.File = ?1 LIMIT 2";
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    QByteArray bytes = QByteArrayLiteral("#EXTM3U# \r\n");
    for (int i = 1; i < libraryPaths.size(); ++i) {
      const QByteArray utf8 = libraryPaths.at(i).toUtf8();
      sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
      int rows = 0;
      bool awful = false;
      while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        awful = sqlite3_column_int(st, 0) == 1;
      }
      sqlite3_reset(st);
      if (rows == 1 && !awful) {
        bytes += utf8;
        bytes += "\r\n";
      }
    }
    sqlite3_finalize(st);
    QFile f(workDir->filePath(QStringLiteral("plain.m3u")));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
  }
}

void makePlaylists() {
  playlistFolder = workDir->filePath(QStringLiteral("playlists/"));
  QDir().mkpath(playlistFolder);
  for (int j = 0; j < kPlaylists; ++j) {
    QByteArray bytes = QByteArrayLiteral("#EXTM3U# \r\n");
    for (int i = 0; i < kLines; ++i) bytes += QByteArray::fromStdString(trackFile((j * kLines + i) % kRows)) + "\r\n";
    playlistBytes.append(bytes);
  }
  // Every hundredth track moved: each playlist names five of them.
  sqlite3_exec(modDB::MusicDB.handle(), "update mytable set file = file || '.moved' where (id - 1) % 100 = 0",
               nullptr, nullptr, nullptr);
}

void restorePlaylists() {
  for (int j = 0; j < kPlaylists; ++j) {
    QFile f(playlistFolder + QStringLiteral("list%1.m3u").arg(j));
    f.open(QIODevice::WriteOnly);
    f.write(playlistBytes.at(j));
  }
  modPlaylist::RenamedFiles.clear();
  for (int k = 0; k < kRenamed; ++k) modPlaylist::Add_RenamedFile(k * 100 + 1, libraryPaths.at(k * 100 + 1));
}

void BM_UpdatePlayLists(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    restorePlaylists();
    state.ResumeTiming();
    modPlaylist::Update_PlayLists(playlistFolder);
  }
  QFile check(playlistFolder + QStringLiteral("list0.m3u"));
  check.open(QIODevice::ReadOnly);
  if (!check.readAll().contains(".moved")) state.SkipWithError("nothing updated");
}

// Each playlist read and written again as it is.
void BM_PlainReadWrite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    restorePlaylists();
    state.ResumeTiming();
    for (int j = 0; j < kPlaylists; ++j) {
      const QString path = playlistFolder + QStringLiteral("list%1.m3u").arg(j);
      QFile in(path);
      in.open(QIODevice::ReadOnly);
      const QByteArray bytes = in.readAll();
      in.close();
      textfile::writeAtomic(path, bytes);
    }
  }
}

// Both sides write into a folder of their own that stays from one run to the next: each run
// replaces the files of the one before, and neither flushes them to the disk.
void BM_CreatePlayLists(benchmark::State& state) {
  app::settings.PlayNonRatedSongsEnabled = false;  // the setting's default
  const QString out = workDir->filePath(QStringLiteral("created/"));
  int written = 0;
  for (auto _ : state) written = modDB::Create_CategoryPlayLists(out).written;
  state.counters["playlists"] = written;
  if (written == 0) state.SkipWithError("nothing written");
}

// The same files from one query, written with plain buffered writes.
void BM_CreatePlayListsPlain(benchmark::State& state) {
  const std::string root = workDir->filePath(QStringLiteral("plain/")).toStdString();
  const char* const categories[] = {"artist", "album", "year", "genre"};
  const std::string sql =
      "select mytable.file, mytable.artist, mytable.album, mytable.year, mytable.genre from mytable "
      "INNER JOIN bench_StatsTable ON mytable.id = bench_StatsTable.ID ORDER BY mytable.ID";
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(modDB::MusicDB.handle(), sql.c_str(), -1, &st, nullptr);
    std::map<std::string, std::string> byValue[4];
    while (sqlite3_step(st) == SQLITE_ROW) {
      const char* file = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      for (int c = 0; c < 4; ++c) {
        std::string& body = byValue[c][reinterpret_cast<const char*>(sqlite3_column_text(st, c + 1))];
        if (body.empty()) body = "#EXTM3U# \r\n";
        body.append(file).append("\r\n");
      }
    }
    sqlite3_finalize(st);
    for (int c = 0; c < 4; ++c) {
      const bool byLetter = c < 2;
      for (const auto& [value, body] : byValue[c]) {
        std::string folder = root + categories[c] + '/';
        if (byLetter) folder += std::string(1, char(std::toupper(value[0]))) + '/';
        QDir().mkpath(QString::fromStdString(folder));
        if (FILE* f = std::fopen((folder + value + ".m3u").c_str(), "wb")) {
          std::fwrite(body.data(), 1, body.size(), f);
          std::fclose(f);
        }
      }
    }
  }
}

// Half a second of processor time each; in a brief run, one pass.
const double kMinTime = bench_common::briefRun() ? 0.001 : 0.5;
BENCHMARK(BM_SavePlayList)->Unit(benchmark::kMillisecond)->MinTime(kMinTime);
BENCHMARK(BM_QueryAndPlainWrite)->Unit(benchmark::kMillisecond)->MinTime(kMinTime);
BENCHMARK(BM_UpdatePlayLists)->Unit(benchmark::kMillisecond)->MinTime(kMinTime);
BENCHMARK(BM_PlainReadWrite)->Unit(benchmark::kMillisecond)->MinTime(kMinTime);
BENCHMARK(BM_CreatePlayLists)->Unit(benchmark::kMillisecond)->MinTime(kMinTime);
BENCHMARK(BM_CreatePlayListsPlain)->Unit(benchmark::kMillisecond)->MinTime(kMinTime);

}  // namespace

int main(int argc, char** argv) {
  bench_common::interleavedRepetitions(argc, argv, 7);
  benchmark::Initialize(&argc, argv);
  bench::SilentDialogs dialogs(ui::Answer::OK);  // every box answered OK at once
  ui::setDialogs(&dialogs);
  if (!makeLibrary()) return 1;
  makePlaylists();
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* ours, const char* plain, const char* what) {
    const double a = reporter.median(ours), b = reporter.median(plain);
    const double ca = reporter.medianCpu(ours), cb = reporter.medianCpu(plain);
    if (a > 0 && b > 0)
      std::printf("%s: %.2fx the plain work in real time, %.2fx in CPU time (medians)\n", what, a / b, ca / cb);
  };
  ratio("BM_SavePlayList", "BM_QueryAndPlainWrite", "Save_PlayList");
  ratio("BM_UpdatePlayLists", "BM_PlainReadWrite", "Update_PlayLists");
  ratio("BM_CreatePlayLists", "BM_CreatePlayListsPlain", "Create PlayLists");
  bench_common::printGoal(reporter, "Save_PlayList vs query and plain write", "BM_SavePlayList", "BM_QueryAndPlainWrite", 2);
  bench_common::printGoal(reporter, "Update_PlayLists vs plain read and write", "BM_UpdatePlayLists", "BM_PlainReadWrite",
                          2);
  const double cpuA = reporter.medianCpu("BM_CreatePlayLists"), cpuB = reporter.medianCpu("BM_CreatePlayListsPlain");
  bench_common::printGoal("Create PlayLists vs plain writes (CPU)", cpuA > 0 && cpuB > 0 ? cpuA / cpuB : 0, 2);
  bench_common::printGoal(reporter, "Create PlayLists vs plain writes (wall)", "BM_CreatePlayLists",
                          "BM_CreatePlayListsPlain", 2);
  modDB::Close_Database();
  delete workDir;
  return 0;
}
