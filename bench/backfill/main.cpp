// The restore of a generated 100,000-record backup, beside a bare baseline of the same work in
// one run: one QXmlStreamReader pass over the same file, then bare SQLite inserting the same
// rows (tracks and statistics) in one transaction. Prints both and the ratio (goal: at most 2).

#include "bench/common/BriefRun.h"
#include "backfill/modRestore.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "core/AppGlobals.h"
#include "library/modDB.h"
#include "platform/base/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

// Times two ways of loading one generated backup into SQLite. main() puts silent dialogs in place,
// then prepare() points app::RootFolder at a temporary folder and writes the backup there; both
// benchmarks need that done first. BM_Backfill_Restore hands the work to Restore_DB, while
// BM_Bare_StreamAndInsert parses the file itself and fills a fresh copy of the template in each
// iteration. Both read the same file, and the reporter's medians give the closing ratio. kRecords
// sizes the file and the checks alike: 100,000, or 5,000 in a brief run.
const int kRecords = bench_common::sized(100000, 5000);
QTemporaryDir* workDir = nullptr;

// The closing box (every music file is missing here) is answered without a screen.
class SilentDialogs : public ui::Dialogs {
public:
  ui::Answer message(const QString&, const QString&, ui::Buttons, ui::Icon) override { return ui::Answer::OK; }
  int choose(const QString&, const QString&, const QStringList&, ui::Icon) override { return -1; }
  QString input(const QString&, const QString&, const QString&) override { return {}; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
  QString pickFolder(const QString&, const QString&) override { return {}; }
};

// Draws nothing but keeps the last value set, so value() answers what setValue() stored.
// setMaximum() is ignored, so the value is not clamped to a range.
class NoBar : public ui::ProgressTarget {
public:
  bool isVisible() const override { return true; }
  void setVisible(bool) override {}
  void setMaximum(int) override {}
  void setValue(int v) override { value_ = v; }
  int value() const override { return value_; }

private:
  int value_ = 0;
};

// The ampersand must go first: in the other order the & of a fresh &apos; would itself be escaped,
// giving &amp;apos;. Angle brackets are left alone because the generated texts hold none.
QString escaped(QString text) {
  text.replace(u'&', QStringLiteral("&amp;")).replace(u'\'', QStringLiteral("&apos;"));
  return text;
}

// Builds the whole document in memory and writes it in one call. Answers false when the file does
// not open or takes fewer bytes than were built.
bool writeBackup(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray out("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<mytable>\r\n");
  for (int i = 0; i < kRecords; ++i) {
    // The order must match names below, and the bare benchmark also picks its fields by these
    // positions. The moduli repeat artists and albums while i keeps every file name distinct: i =
    // 4004 gives Artist 16, Album 3, year 2004 and, as a multiple of 4, an empty crc.
    const QString values[] = {
        escaped(QStringLiteral("/music/Artist %1/Album %2/%3 Rock & Roll's Title.mp3").arg(i % 997).arg(i % 4001).arg(i)),
        i % 4 ? QStringLiteral("1A2B3C4D") : QString(),
        QStringLiteral("Artist %1").arg(i % 997),
        QStringLiteral("Some Title %1").arg(i),
        QStringLiteral("Album %1").arg(i % 4001),
        QString::number(1960 + i % 60),
        QStringLiteral("Rock"),
        QString::number(i % 13),
        QString::number(i % 7),
        QString::number(i % 20),
        QString::number(i % 7),
        QStringLiteral("192"),
        QString::fromUtf8("a comment, M\u00f6tley"),
        QStringLiteral("2026-01-02 10:11:12"),
        QString::number(i % 9 == 0 ? 1 : 0),
    };
    static const char* const names[] = {"filename", "crc",         "artist", "track",   "album",
                                        "year",     "genre",       "playcount", "rating", "tracknumber",
                                        "mood",     "bitrate",     "comment", "lastplay", "fav"};
    out += "<record>\r\n";
    // 15 is the length of both arrays; a field added to them needs this bound raised too.
    for (int k = 0; k < 15; ++k) {
      out += '<';
      out += names[k];
      out += '>';
      // Latin-1 matches the encoding declared in the XML header, so the o with umlaut in the
      // comment goes out as one byte.
      out += values[k].toLatin1();
      out += "</";
      out += names[k];
      out += ">\r\n";
    }
    out += "</record>\r\n";
  }
  out += "</mytable>\r\n";
  return file.write(out) == out.size();
}

// The root folder ends in a slash because paths are made by appending to it. The folders are
// created before the copy and the write, since QFile creates none. When the template is missing,
// the backup is not written.
bool prepare() {
  workDir = new QTemporaryDir;
  app::RootFolder = workDir->path() + u'/';
  app::UserName = QStringLiteral("bench");
  QDir().mkpath(app::RootFolder + QStringLiteral("db/backup"));
  return bench::copyTemplate(backfill::modRestore::TemplatePath()) && writeBackup(backfill::modRestore::BackupPath());
}

void BM_Backfill_Restore(benchmark::State& state) {
  NoBar bar;
  for (auto _ : state) {
    // A new vector for each iteration, so no restore starts with the records of the one before.
    QVector<backfill::BackupRecord> records;
    const backfill::modRestore::Outcome outcome = backfill::modRestore::Restore_DB(records, bar);
    if (outcome.written != kRecords) state.SkipWithError("the restore did not write every record");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// One streaming pass collecting the texts, then the rows inserted with bare SQLite.
void BM_Bare_StreamAndInsert(benchmark::State& state) {
  const QString out = app::RootFolder + QStringLiteral("db/bare.mdb");
  for (auto _ : state) {
    // QFile::copy does not overwrite, so without this the template copy would fail from the second
    // iteration on.
    QFile::remove(out);
    if (!bench::copyTemplate(out)) state.SkipWithError("no template");
    QFile file(backfill::modRestore::BackupPath());
    if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("no backup");
    QVector<QStringList> rows;
    rows.reserve(kRecords);
    QXmlStreamReader xml(&file);
    xml.readNextStartElement();
    // The call above entered the root element; each turn here enters one record. The inner loop
    // ends at the record's closing tag, because readElementText() consumes each field up to its
    // own end tag. The texts arrive unescaped and in the order of the file.
    while (xml.readNextStartElement()) {
      QStringList texts;
      while (xml.readNextStartElement()) texts << xml.readElementText();
      rows << texts;
    }

    sqlite3* h = nullptr;
    sqlite3_open(QFile::encodeName(out).constData(), &h);
    sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "CREATE TABLE bench_statstable(id integer, playcount integer, rating integer, fav integer, "
                    "CONSTRAINT ID PRIMARY KEY (ID))", nullptr, nullptr, nullptr);
    // One transaction for all rows: otherwise each of the two inserts per record, 200,000 in a
    // full run, would be a commit of its own.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* track = nullptr;
    sqlite3_stmt* stats = nullptr;
    sqlite3_prepare_v2(h,
                       "insert into mytable (File, Artist, Track, Album, Year, Genre, Comment, AddedDate, sTime, "
                       "TrackNumber, crc, ModifiedDate) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, '2026-12-14', '', ?8, ?9, "
                       "'2026-12-14')",
                       -1, &track, nullptr);
    sqlite3_prepare_v2(h, "insert into bench_statstable values (?1, ?2, ?3, ?4)", -1, &stats, nullptr);
    for (const QStringList& r : rows) {
      // Positions in the record's texts for parameters ?1 to ?7; the last, 12, is the comment.
      // Track number and crc follow separately as ?8 and ?9. Mood, bitrate and lastplay are parsed
      // but not inserted.
      const int columns[] = {0, 2, 3, 4, 5, 6, 12};
      for (int c = 0; c < 7; ++c) {
        const QByteArray text = r[columns[c]].toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which it needs because text is gone before
        // the statement is stepped.
        sqlite3_bind_text(track, c + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
      }
      sqlite3_bind_int(track, 8, r[9].toInt());
      // An empty crc, as every fourth record has, is stored as "0".
      const QByteArray crc = r[1].isEmpty() ? QByteArray("0") : r[1].toUtf8();
      sqlite3_bind_text(track, 9, crc.constData(), int(crc.size()), SQLITE_TRANSIENT);
      sqlite3_step(track);
      // A stepped statement must be reset before new values can be bound for the next record.
      sqlite3_reset(track);
      // Read before the statistics insert, which is an insert on the same connection and can
      // change this value. It gives the statistics row the id of its track.
      sqlite3_bind_int64(stats, 1, sqlite3_last_insert_rowid(h));
      sqlite3_bind_int(stats, 2, r[7].toInt());
      sqlite3_bind_int(stats, 3, r[8].toInt());
      sqlite3_bind_int(stats, 4, r[14].toInt());
      sqlite3_step(stats);
      sqlite3_reset(stats);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    // Both statements go before the close, since sqlite3_close() refuses while a statement is
    // still open.
    sqlite3_finalize(track);
    sqlite3_finalize(stats);
    sqlite3_close(h);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The iteration count is fixed, so each repetition does exactly three full loads on either side.
BENCHMARK(BM_Backfill_Restore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Bare_StreamAndInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Before the application object, which keeps argc and argv.
  bench_common::interleavedRepetitions(argc, argv, 3);
  QCoreApplication application(argc, argv);
  // Initialize() takes the benchmark flags out of argv, so whatever is left afterwards is unknown
  // and ends the program.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SilentDialogs dialogs;
  // dialogs is a local of main() and so outlives every benchmark that may ask it.
  ui::setDialogs(&dialogs);
  if (!prepare()) return 1;

  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double a = reporter.median("BM_Backfill_Restore"), b = reporter.median("BM_Bare_StreamAndInsert");
  // A median is 0 when its benchmark did not run, for instance when filtered out on the command
  // line; the test also keeps b from dividing as zero. The goal line below is printed either way
  // and then says missed.
  if (a > 0 && b > 0)
    std::printf("100,000-record restore: backfill %.0f ms   bare stream + SQLite %.0f ms   ratio %.2f (medians)\n", a, b,
                a / b);
  bench_common::printGoal(reporter, "backfill restore vs bare stream and inserts", "BM_Backfill_Restore", "BM_Bare_StreamAndInsert", 2);
  benchmark::Shutdown();
  // Deleting the object removes the temporary folder with the backup and the databases in it.
  delete workDir;
  return 0;
}
