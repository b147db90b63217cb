// The exports of a 100,000-track list (filled with the all-tracks view) and the library backup,
// each beside its baseline (goal: at most 2x):
// - the list exports (text, spreadsheet, HTML list, XML list) read the rows already in the list;
//   their baselines take the same rows from a plain array and format them straight into the same
//   bytes (checked byte for byte before the timing), written whole the same way;
// - the backup reads the library itself: its baseline reads the all-tracks join through bare
//   SQLite and writes as many bytes through a buffer.
// The restore of 100,000 statistics lines beside bare SQLite updating the same rows in one
// transaction (goal: at most 2x). Every benchmark runs several times with the repetitions
// interleaved; the medians count.

#include "bench/common/BriefRun.h"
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
#include "exports/ListRows.h"
#include "exports/modExportFavs.h"
#include "library/modDB.h"
#include "mainwindow/ExportCommands.h"
#include "platform/base/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

namespace {

const int kRows = bench_common::sized(100000, 5000);
const int kFiles = bench_common::sized(1000, 100);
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

// The backup's baseline: the join read through bare SQLite, then bytes bytes written through a
// buffer.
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

// The list's rows as a plain program holds them: read from the list once, before the timing.
QVector<exports::ListRow> memoryRows;

// A plain buffered writer: text (UTF-16, written as UTF-8) or bytes gathered a row at a time and
// written whenever 64 KB are waiting, into a file written whole (a temporary renamed over it).
class PlainFile {
public:
  QString text;
  QByteArray bytes;

  explicit PlainFile(const QString& path) : file_(path) { ok_ = file_.open(QIODevice::WriteOnly); }
  void filled() {
    if (text.size() + bytes.size() >= (1 << 16)) flush();
  }
  bool commit() {
    flush();
    return ok_ && file_.commit();
  }

private:
  void flush() {
    if (!text.isEmpty()) ok_ = ok_ && file_.write(text.toUtf8()) >= 0;
    if (!bytes.isEmpty()) ok_ = ok_ && file_.write(bytes) == bytes.size();
    text.resize(0);  // the room is kept for the next rows
    bytes.resize(0);
  }
  QSaveFile file_;
  bool ok_ = false;
};

// The plain list writers: each row's cells straight into the bytes the export writes.
void plainText(PlainFile& out) {
  out.text += QLatin1String("Vexo 2 - Text Listing\r\n\r\n");
  for (const exports::ListRow& r : memoryRows) {
    out.text += r.fileName + QLatin1String("\r\n");
    out.filled();
  }
}

// text onto out with the markup characters as entities (the apostrophe too in XML).
void appendEscaped(QString& out, const QString& text, bool apostrophe) {
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '"': out += QLatin1String("&quot;"); break;
      case '\'':
        if (apostrophe) {
          out += QLatin1String("&apos;");
          break;
        }
        [[fallthrough]];
      default: out += c;
    }
  }
}

void plainHtml(PlainFile& file) {
  // The template's lines are joined as read: the rows follow each other on one line.
  QString& out = file.text;
  out += QLatin1String("<html><body><h1>");
  appendEscaped(out, app::UserName, false);
  out += u' ';
  appendEscaped(out, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat), false);
  out += QLatin1String("</h1><table><COMMENT>STARTROW</COMMENT>");
  int number = 0;
  for (const exports::ListRow& r : memoryRows) {
    out += QLatin1String("<tr><td>") + QString::number(++number) + QLatin1String("</td><td><a href=\"file://") +
           QLatin1String(QUrl::toPercentEncoding(r.path, "/")) + QLatin1String("\"> ");
    appendEscaped(out, r.fileName, false);
    out += QLatin1String("</a></td>");
    for (const QString* text : {&r.artist, &r.track, &r.album, &r.year, &r.genre, &r.playcount, &r.rating}) {
      out += QLatin1String("<td>");
      appendEscaped(out, *text, false);
      out += QLatin1String("</td>");
    }
    out += QLatin1String("</tr>");
    file.filled();
  }
  out += QLatin1String("<COMMENT>ENDROW</COMMENT></table><p>") + QString::number(memoryRows.size()) +
         QLatin1String("</p></body></html>\r\n");
}

void plainXml(PlainFile& file) {
  auto element = [](QString& out, QLatin1String name, const QString& text) {
    out += u'<';
    out += name;
    out += u'>';
    appendEscaped(out, text, true);
    out += QLatin1String("</");
    out += name;
    out += QLatin1String(">\r\n");
  };
  QString& out = file.text;
  out += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<mytable>\r\n");
  for (const exports::ListRow& r : memoryRows) {
    out += QLatin1String("\r\n\r\n<record>\r\n");
    const std::pair<QLatin1String, const QString*> cells[] = {
        {QLatin1String("Filename"), &r.path}, {QLatin1String("artist"), &r.artist}, {QLatin1String("track"), &r.track},
        {QLatin1String("album"), &r.album},   {QLatin1String("year"), &r.year},     {QLatin1String("genre"), &r.genre},
        {QLatin1String("playcount"), &r.playcount}};
    for (const auto& [name, text] : cells) element(out, name, *text);
    const int rating = r.rating.toInt();
    element(out, QLatin1String("rating"),
            rating >= 0 && rating < app::RatingNames.size() ? app::RatingNames.at(rating) : r.rating);
    out += QLatin1String("</record>\r\n\r\n\r\n");
    file.filled();
  }
  out += QLatin1String("</mytable>\r\n");
}

// The sheet's fixed opening (the format table, header, footer, headings and column widths),
// taken once from the export's own file: the baseline adds the rows' cells and the end.
QByteArray sheetHead;

void plainSheet(PlainFile& file) {
  auto le16 = [](QByteArray& out, int v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
  };
  QByteArray& out = file.bytes;
  out += sheetHead;
  const int rows = std::min(int(memoryRows.size()), 65534);
  for (int i = 0; i < rows; ++i) {
    const exports::ListRow& r = memoryRows[i];
    int column = 0;
    for (const QString* text : {&r.path, &r.artist, &r.track, &r.album, &r.year, &r.genre, &r.playcount, &r.rating}) {
      const QByteArray bytes = text->toLatin1().left(255);
      le16(out, 0x0004);  // a text cell
      le16(out, 8 + int(bytes.size()));
      le16(out, i + 2);
      le16(out, column++);
      out += QByteArray("\0\0\1", 3);  // shown, font 0, left aligned
      out += char(bytes.size());
      out += bytes;
    }
    file.filled();
  }
  le16(out, 0x000A);  // the end of the sheet
  le16(out, 0);
}

// Where the sheet's first list cell starts: the opening is everything before it.
QByteArray headOfSheet(const QByteArray& sheet) {
  const QByteArray firstCell = QByteArray::fromRawData("\x04\x00", 2);
  // The first text cell of row 3 (index 2), column 1 (index 0).
  for (qsizetype at = sheet.indexOf(firstCell); at >= 0; at = sheet.indexOf(firstCell, at + 1))
    if (at + 8 <= sheet.size() && sheet[at + 4] == 2 && sheet[at + 5] == 0 && sheet[at + 6] == 0 && sheet[at + 7] == 0)
      return sheet.left(at);
  return {};
}

struct Export {
  const char* name;
  QString file;
  std::function<bool(const QString&)> write;
  std::function<void(PlainFile&)> plain;  // the baseline's writer; none for the backup
};

std::vector<Export>& exportsList() {
  static std::vector<Export> list = {
      {"Text", QStringLiteral("out/list.txt"), [](const QString& f) { return modExport::ExportListingToTextFile(f); }, plainText},
      {"Html", QStringLiteral("out/list.htm"), [](const QString& f) { return modExport::ExportToHTML(QStringLiteral("6"), f); },
       plainHtml},
      {"Biff2", QStringLiteral("out/list.xls"), modExport::ExcelExport, plainSheet},
      {"XmlList", QStringLiteral("out/list.xml"), modExport::Export_XML, plainXml},
      {"Backup", QStringLiteral("db/vexoxmlbackup.xml"),
       [](const QString& f) { return modExport::Export_XMLBackup(f, modExport::backupSql()); }, {}},
  };
  return list;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Registers each export beside its baseline; false (with a message) when a plain writer does not
// make the export's bytes, so the two would not do the same work.
bool registerBenchmarks() {
  memoryRows = exports::listRows();
  for (const Export& e : exportsList()) {
    const QString path = root + e.file;
    if (!e.write(path)) {  // once: the bytes the baseline must match
      std::fprintf(stderr, "the %s export failed\n", e.name);
      return false;
    }
    const QByteArray made = readAll(path);
    if (std::string(e.name) == "Biff2") sheetHead = headOfSheet(made);
    benchmark::RegisterBenchmark((std::string("BM_") + e.name).c_str(),
                                 [e, path](benchmark::State& state) {
                                   for (auto _ : state)
                                     if (!e.write(path)) state.SkipWithError("the export failed");
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    if (!e.plain) {
      const qint64 bytes = made.size() + fileSize(modExport::statsFilePath());
      benchmark::RegisterBenchmark((std::string("BM_Baseline") + e.name).c_str(),
                                   [bytes](benchmark::State& state) { baseline(state, bytes); })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.5);
      continue;
    }
    const QString target = root + QStringLiteral("out/baseline.bin");
    auto writePlain = [e, target] {
      PlainFile out(target);
      e.plain(out);
      return out.commit();
    };
    const QByteArray plain = writePlain() ? readAll(target) : QByteArray();
    if (plain != made) {
      qsizetype at = 0;
      while (at < plain.size() && at < made.size() && plain[at] == made[at]) ++at;
      std::fprintf(stderr, "the plain %s writer differs from the export at byte %lld: \"%s\" against \"%s\"\n", e.name,
                   static_cast<long long>(at), plain.mid(at, 60).constData(), made.mid(at, 60).constData());
      return false;
    }
    benchmark::RegisterBenchmark((std::string("BM_Baseline") + e.name).c_str(),
                                 [writePlain](benchmark::State& state) {
                                   for (auto _ : state)
                                     if (!writePlain()) state.SkipWithError("the write failed");
                                 })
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
  return true;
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
  if (!registerBenchmarks()) return 1;

  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Goal {
    const char* name;
    const char* measure;
  };
  const Goal goals[] = {{"Text", "text list"},
                        {"Biff2", "spreadsheet list"},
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
    bench_common::printGoal(reporter, g.measure, std::string("BM_") + g.name, std::string("BM_Baseline") + g.name, 2);
  exports::setListSource({});
  modListview::setListView(nullptr);
  modDB::Close_Database();
  ui::setDialogs(nullptr);
  delete workDir;
  return 0;
}
