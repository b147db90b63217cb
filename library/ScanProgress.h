#pragma once
// The two progress bars the library's long loops drive: the main window's ProgressBar1 and the
// splash window's. The windows install them; without them the loops show no bar.

#include "core/UiHooks.h"

namespace library {

struct ScanBars {
  app::ProgressTarget* mainBar = nullptr;    // frmMain.ProgressBar1
  app::ProgressTarget* splashBar = nullptr;  // frmSplash.ProgressBar1
};

ScanBars& scanBars();
void setScanBars(const ScanBars& bars);
// The bar beside the texts of the moment: the splash window's during the start-up, the main
// window's once it is loaded.
app::ProgressTarget* barOfTheMoment();

// modGeneral::Progress_Bar on the bar when there is one. A call that would show the percent the
// bar already shows is left out when the last one shown is less than kProgressIntervalMs ago.
void showProgress(app::ProgressTarget* bar, qint64 value, qint64 maximum);
constexpr int kProgressIntervalMs = 20;

// One job on a bar: the bar shows this job's progress from empty and is emptied again when the
// job ends (however it ends), so the next job, or a text of another job, never stands beside
// the last one's 100 %.
class ProgressJob {
public:
  explicit ProgressJob(app::ProgressTarget* bar);
  ~ProgressJob();
  ProgressJob(const ProgressJob&) = delete;
  ProgressJob& operator=(const ProgressJob&) = delete;
  void show(qint64 value, qint64 maximum) { showProgress(bar_, value, maximum); }

private:
  app::ProgressTarget* bar_;
};

// A request to stop the scan that runs (the user closed the program during the start-up): the
// folder walk ends at its next poll, the add pass and the clean-up after the row they are at,
// and what was written so far stays. It holds until cleared.
void requestScanStop();
bool scanStopRequested();
void clearScanStop();

}  // namespace library
