// Setting the year on 1,000 selected tracks through the main window's batch job (tag rewrites
// and row updates) beside the tag rewrites alone (Set_Id3Field) on copies of the same files.
// One run each; prints both times and their ratio (goal: at most 1.3x).

#include "bench/common/BriefRun.h"
#include "bench/common/BenchLibrary.h"
#include "bench/common/GeneratedMusic.h"
#include "bench/common/GeneratedTracks.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/SilentDialogs.h"
#include "bench/common/WidgetBench.h"
#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "mainwindow/frmMain.h"
#include "platform/base/Dialogs.h"
#include "tags/modMp3.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Builds a library, a main window and two equal sets of generated tracks once, then times two
// routes to the same tag change. setUp fills the globals that both benchmarks read, so it must
// succeed before they run. One benchmark goes through the window and its selected rows, the other
// calls the tag writer directly, and main compares the medians held by the reporter.
const int kFiles = bench_common::sized(1000, 100);

QTemporaryDir* workDir = nullptr;
frmMain* window = nullptr;
// Separate sets, so neither benchmark rewrites files the other one has touched.
QStringList batchFiles, plainFiles;

using bench::SilentDialogs;

bool setUp() {
  workDir = new QTemporaryDir;
  // The slash is appended because QTemporaryDir::path() ends without one.
  app::RootFolder = workDir->path() + u'/';
  const QString library = workDir->filePath(QStringLiteral("vexodb.mdb"));
  if (!bench::openBenchLibrary(library)) return false;
  modDB::Create_Relationship(app::UserName);
  if (!modDB::Init_UserTable()) return false;
  batchFiles = bench::writeGeneratedMusic(workDir->filePath(QStringLiteral("batch/")), kFiles);
  plainFiles = bench::writeGeneratedMusic(workDir->filePath(QStringLiteral("plain/")), kFiles);
  // Both sets must be complete, or the two times would cover different amounts of work.
  if (batchFiles.size() != kFiles || plainFiles.size() != kFiles) return false;
  window = new frmMain;
  modListview::Create_ListViewColumns();
  for (const QString& file : batchFiles) {
    RecordInfo r;
    r.file = file;
    r.id = modDB::Add_File(r);
    if (r.id == 0) return false;
    modListview::Add_ListViewItem(r);
  }
  window->ListView1->flush();
  // Rows are numbered from 1, so the loop runs up to and including itemCount().
  for (int i = 1; i <= window->ListView1->itemCount(); ++i) window->ListView1->setSelected(i, true);
  // Fails the setup unless the selection counts exactly kFiles, since a smaller one would make the
  // batch look faster.
  return modListview::Get_SelectedFiles() == kFiles;
}

void BM_SetYearOnSelection(benchmark::State& state) {
  for (auto _ : state) {
    window->SetAllValue = QStringLiteral("1999");
    window->File_Operations(frmMain::FileOp::SetYear);
  }
}

void BM_SetId3FieldAlone(benchmark::State& state) {
  for (auto _ : state)
    for (const QString& file : plainFiles) modMp3::Set_Id3Field(modMp3::FieldYear, file, QStringLiteral("1999"));
}

// One iteration is one pass over the whole set, so the reported milliseconds are for kFiles files,
// not for one file.
BENCHMARK(BM_SetYearOnSelection)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SetId3FieldAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Before the application object, which keeps argc and argv.
  bench_common::interleavedRepetitions(argc, argv, 3);
  bench::WidgetBench widgets(argc, argv);
  SilentDialogs dialogs;
  ui::setDialogs(&dialogs);
  if (!setUp()) return 1;
  bench_common::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double batch = reporter.median("BM_SetYearOnSelection"), plain = reporter.median("BM_SetId3FieldAlone");
  if (batch > 0 && plain > 0)
    std::printf("Set year on %d files: %.0f ms, tags alone %.0f ms: %.2fx (medians)\n", kFiles, batch, plain,
                batch / plain);
  bench_common::printGoal(reporter, "set year on a selection vs tag rewrites alone", "BM_SetYearOnSelection", "BM_SetId3FieldAlone", 1.3);
  // The window goes while the application object and the database still exist, and the folder goes
  // last because the database file lies in it.
  delete window;
  modDB::Close_Database();
  delete workDir;
  return 0;
}
