// The web site of a 10,000-track library (997 artists, 4001 albums, 60 years): the artist,
// album, year, genre and letter pages, the statistics pages and the four track-count pages,
// beside the baseline of writing the same pages from one bare-SQLite query per family, grouped
// in memory and filled from the template with plain string replacement (goal: at most 2x). Both
// run several times with the repetitions interleaved; the medians count.

#include "bench/common/BareSelect.h"
#include "bench/common/BenchLibrary.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/SilentDialogs.h"
#include "bench/common/WidgetBench.h"
#include "core/AppGlobals.h"
#include "exports/modExport.h"
#include "library/modDB.h"
#include "library/modDB_Caches.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

// Builds one library and writes its web pages by two routes, modExport's page families and a
// hand-written baseline, to compare their medians. makeLibrary opens the database, copies the
// templates and produces the value lists, so it must succeed before either route runs. In the
// baseline, bareFamily reads records, groups their row numbers by key and has a Page fill a file
// from a group; the statistics and count pages skip the grouping and give Page::write all their
// rows. Paths in the baseline start from the shared root folder.
constexpr int kRows = 10000;
// Ends in a space because the baseline appends its where and order clauses directly.
const char* const kJoined = "select * from mytable INNER JOIN bench_StatsTable ON mytable.id = bench_StatsTable.ID ";

// Pages the statistics and count families open go nowhere.
class NoBrowser : public QObject {
  Q_OBJECT
public Q_SLOTS:
  // QDesktopServices calls this slot by its name, so it must stay a slot named open that takes a
  // QUrl.
  void open(const QUrl&) {}
};

QTemporaryDir* workDir = nullptr;
QString root;

bool makeLibrary() {
  workDir = new QTemporaryDir;
  root = workDir->path() + QLatin1Char('/');
  app::RootFolder = root;
  app::UserName = QStringLiteral("bench");
  QDir().mkpath(root + QStringLiteral("templates"));
  for (const QString& name : QDir(QStringLiteral(VEXO_TEMPLATES)).entryList(QDir::Files))
    QFile::copy(QStringLiteral(VEXO_TEMPLATES "/") + name, root + QStringLiteral("templates/") + name);
  QDir().mkpath(root + QStringLiteral("db"));
  const QString path = root + QStringLiteral("db/vexodb.mdb");
  if (!bench::openBenchLibrary(path)) return false;
  sqlite3* h = modDB::MusicDB.handle();
  bench::insertTracks(h, kRows, [](int i) { return "/music/" + std::to_string(i) + " Some Title.mp3"; });
  // Derived from the ID so that each run gets the same data: ID 50 has 20 plays, rating 2 and is a
  // favourite, and its genre becomes Genre 0 below.
  sqlite3_exec(h,
               "insert into bench_statstable (id, playcount, rating, fav) select ID, ID % 30, ID % 6, ID % 50 = 0 "
               "from mytable",
               nullptr, nullptr, nullptr);
  sqlite3_exec(h, "update mytable set genre = 'Genre ' || (ID % 25)", nullptr, nullptr, nullptr);
  // Comes after the genre update, so that the lists hold the new genre names.
  modDB::Get_TreeviewData();  // the value lists
  return modDB::Get_RecordCount() == kRows;
}

void runFamilies() {
  modExport::Export_ArtistPages();
  modExport::Export_AlbumPages(QStringLiteral("11"));
  modExport::Export_YearPages();
  modExport::Export_GenrePages();
  modExport::Export_LetterPages();
  modExport::Export_StatsPages();
  for (const char* field : {"Artist", "genre", "Year", "Album"}) modExport::Export_TrackCountPage(QString::fromLatin1(field));
}

// --- the baseline --------------------------------------------------------------------------

QStringList lines(const QString& name) {
  QFile f(root + QStringLiteral("dat/") + name + QStringLiteral(".dat"));
  // A list that can't be opened gives an empty result, not an error; a family based on it then
  // writes no pages.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QString link(const QString& value) {
  // The address is percent-encoded and the visible text HTML-escaped, so A&B links to A%26B.htm
  // while its ampersand is escaped in the text.
  return QStringLiteral("<a href=\"") + QString::fromLatin1(QUrl::toPercentEncoding(value + QStringLiteral(".htm"))) +
         QStringLiteral("\"> ") + value.toHtmlEscaped() + QStringLiteral("</a>");
}

// A template split at its row markers, read once per family; its style sheet copied once.
struct Page {
  QString head, block, tail;
  explicit Page(const QString& name) {
    QFile f(root + QStringLiteral("templates/") + name + QStringLiteral(".htm"));
    f.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(f.readAll());
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const qsizetype start = text.indexOf(QLatin1String("<COMMENT>STARTROW</COMMENT>"));
    const qsizetype end = text.indexOf(QLatin1String("<COMMENT>ENDROW</COMMENT>"));
    // The start marker is 27 characters long and stays in the head; the end marker stays in the
    // tail. With markers at 100 and 200, the head is 127 characters, the block the 73 after it,
    // and the tail begins at 200. Both markers must be in the template.
    head = text.left(start + 27);
    block = text.mid(start + 27, end - start - 27);
    tail = text.mid(end);
    // QFile::copy doesn't overwrite, so an old style sheet has to go first.
    QFile::remove(root + QStringLiteral("temp/style") + name + QStringLiteral(".css"));
    QFile::copy(root + QStringLiteral("templates/style") + name + QStringLiteral(".css"),
                root + QStringLiteral("temp/style") + name + QStringLiteral(".css"));
  }
  // Fills the block once for each row number in at, in that order, and puts the rows between head
  // and tail. The numbers index records directly, so they must be in range.
  void write(const QString& file, const QVector<RecordInfo>& records, const QVector<int>& at) const {
    QString rows;
    int n = 0;
    for (int i : at) {
      const RecordInfo& r = records[i];
      // replace() changes the string in place, hence the copy of the block. The count pages carry
      // their totals in playcount, which is why $numtrack$ reads it too.
      rows += QString(block)
                  .replace(QLatin1String("$num$"), QString::number(++n))
                  .replace(QLatin1String("$file$"), link(r.file))
                  .replace(QLatin1String("$artist$"), link(r.artist))
                  .replace(QLatin1String("$track$"), r.track.toHtmlEscaped())
                  .replace(QLatin1String("$album$"), link(r.album))
                  .replace(QLatin1String("$year$"), link(QString::number(r.year)))
                  .replace(QLatin1String("$genre$"), link(r.genre))
                  .replace(QLatin1String("$playcount$"), QString::number(r.playcount))
                  .replace(QLatin1String("$numtrack$"), QString::number(r.playcount))
                  .replace(QLatin1String("$rating$"), QString::number(r.rating));
    }
    const QString total = QString::number(at.size());
    QFile f(root + QStringLiteral("temp/") + file + QStringLiteral(".htm"));
    f.open(QIODevice::WriteOnly);
    f.write((QString(head).replace(QLatin1String("$totalsongs"), total) + rows +
             QString(tail).replace(QLatin1String("$totalsongs"), total) + QStringLiteral("\r\n"))
                .toUtf8());
  }
};

// One bare query, its rows grouped by key, a page per value of the list that has rows.
void bareFamily(const char* sql, const QString& list, const QString& templ,
                const std::function<QString(const RecordInfo&)>& key) {
  QVector<RecordInfo> records;
  QVector<QString> files;
  bench::bareSelect(modDB::MusicDB.handle(), sql, records, files, kRows);
  QHash<QString, QVector<int>> groups;
  // The records start at 1; row 0 is not a track. Rows are appended in query order, so a group
  // keeps the order its SQL asked for: rows 3 and 7 with the key rock give the entry rock: 3, 7.
  for (int i = 1; i < records.size(); ++i) groups[key(records[i])].append(i);
  const Page page(templ);
  for (const QString& value : list.isEmpty() ? QStringList(groups.keys()) : lines(list)) {
    const auto it = groups.constFind(value.toCaseFolded());
    if (it != groups.cend()) page.write(value, records, *it);
  }
}

void baseline() {
  const std::string joined(kJoined);
  // The joined text is a temporary that lives until the call returns, which is long enough for its
  // c_str().
  bareFamily((joined + "order by mytable.ID").c_str(), QStringLiteral("artist"), QStringLiteral("1"),
             [](const RecordInfo& r) { return r.artist.toCaseFolded(); });
  bareFamily((joined + "order by album, mytable.ID").c_str(), QStringLiteral("album"), QStringLiteral("11"),
             [](const RecordInfo& r) { return r.album.toCaseFolded(); });
  bareFamily((joined + "order by mytable.ID").c_str(), QStringLiteral("year"), QStringLiteral("1"),
             [](const RecordInfo& r) { return QString::number(r.year); });
  bareFamily((joined + "order by mytable.ID").c_str(), QStringLiteral("genre"), QStringLiteral("1"),
             [](const RecordInfo& r) { return r.genre.toCaseFolded(); });
  bareFamily((joined + "order by artist, mytable.ID").c_str(), QString(), QStringLiteral("1"),
             [](const RecordInfo& r) { return r.artist.left(1).toUpper(); });
  for (const char* stats : {"where fav = 1 order by rating desc, playcount, mytable.ID",
                            "where playcount > 1 order by playcount desc, mytable.ID",
                            "where rating >= 1 order by rating desc, mytable.ID"}) {
    QVector<RecordInfo> records;
    QVector<QString> files;
    bench::bareSelect(modDB::MusicDB.handle(), (joined + stats).c_str(), records, files, kRows);
    QVector<int> all;
    for (int i = 1; i < records.size(); ++i) all << i;
    // The second word of the clause names the page: fav, playcount or rating.
    Page(QStringLiteral("2")).write(QString::fromLatin1(stats).section(QLatin1Char(' '), 1, 1), records, all);
  }
  for (const char* field : {"Artist", "genre", "Year", "Album"}) {
    sqlite3_stmt* st = nullptr;
    // A column name can't be a bound parameter, so the field, from the fixed list above, is joined
    // into the SQL.
    sqlite3_prepare_v2(modDB::MusicDB.handle(),
                       (std::string("select ") + field + ", count(artist) from mytable group by " + field).c_str(), -1,
                       &st, nullptr);
    QHash<QString, int> counts;
    while (sqlite3_step(st) == SQLITE_ROW)
      counts.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toCaseFolded(),
                    sqlite3_column_int(st, 1));
    // An unfinalized statement would hold the connection open when the database is closed at the
    // end.
    sqlite3_finalize(st);
    // An unused row 0, so that the rows count from 1 as the queried records do.
    QVector<RecordInfo> rows(1);
    QVector<int> all;
    for (const QString& value : lines(QString::fromLatin1(field).toLower())) {
      RecordInfo& r = rows.emplace_back();
      // Whatever the field, its value goes into artist and its count into playcount, because
      // Page::write takes the row's texts from there. A value without a group counts 0.
      r.artist = value;
      r.playcount = counts.value(value.toCaseFolded());
      all << int(rows.size()) - 1;
    }
    Page(QStringLiteral("10")).write(QString::fromLatin1(field) + QStringLiteral("count"), rows, all);
  }
}

int pageCount() { return int(QDir(root + QStringLiteral("temp")).entryList({QStringLiteral("*.htm")}).size()); }

}  // namespace

int main(int argc, char** argv) {
  // Before the application object, which keeps argc and argv.
  bench_common::interleavedRepetitions(argc, argv, 5);
  bench::WidgetBench widgets(argc, argv);
  bench::SilentDialogs dialogs;
  ui::setDialogs(&dialogs);
  NoBrowser browser;
  // From here on file addresses go to NoBrowser; the handler must be removed again before browser
  // goes out of scope.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
  if (!makeLibrary()) return 1;
  app::RatingNames = {QStringLiteral("NotRated"), QStringLiteral("Poor"), QStringLiteral("Fair"),
                      QStringLiteral("Average"), QStringLiteral("Good"), QStringLiteral("Excellent"),
                      QStringLiteral("Classic")};

  benchmark::RegisterBenchmark("BM_Families",
                               [](benchmark::State& state) {
                                 for (auto _ : state) runFamilies();
                                 state.counters["pages"] = pageCount();
                               })
      ->Unit(benchmark::kMillisecond)
      ->MinTime(1);
  benchmark::RegisterBenchmark("BM_BaselineFamilies",
                               [](benchmark::State& state) {
                                 // Outside the timed loop. The folder is made again at once
                                 // because Page::write opens files in it but doesn't create it,
                                 // and starting empty means the counter sees just the baseline's
                                 // pages.
                                 QDir(root + QStringLiteral("temp")).removeRecursively();
                                 QDir().mkpath(root + QStringLiteral("temp"));
                                 for (auto _ : state) baseline();
                                 state.counters["pages"] = pageCount();
                               })
      ->Unit(benchmark::kMillisecond)
      ->MinTime(1);

  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double mine = reporter.median("BM_Families");
  const double base = reporter.median("BM_BaselineFamilies");
  if (mine > 0 && base > 0)
    std::printf("Families %9.1f ms, baseline %9.1f ms: %.2f x (medians)\n", mine, base, mine / base);
  bench_common::printGoal(reporter, "HTML page families vs bare pages", "BM_Families", "BM_BaselineFamilies", 2);
  // Removed while browser still exists, since the handler refers to that object.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  modDB::Close_Database();
  ui::setDialogs(nullptr);
  delete workDir;
  return 0;
}

#include "main.moc"
