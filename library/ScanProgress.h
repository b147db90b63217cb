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

// modGeneral::Progress_Bar on the bar when there is one. A call that would show the percent the
// bar already shows is left out when the last one shown is less than kProgressIntervalMs ago.
void showProgress(app::ProgressTarget* bar, qint64 value, qint64 maximum);
constexpr int kProgressIntervalMs = 20;

// A request to stop the scan that runs (the user closed the program during the start-up): the
// folder walk ends at its next poll, the add pass and the clean-up after the row they are at,
// and what was written so far stays. It holds until cleared.
void requestScanStop();
bool scanStopRequested();
void clearScanStop();

}  // namespace library
