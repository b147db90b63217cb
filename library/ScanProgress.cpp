#include "library/ScanProgress.h"

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "platform/base/VbConv.h"

#include <QElapsedTimer>
#include <cmath>

namespace library {

ScanBars& scanBars() {
  static ScanBars bars;
  return bars;
}

void setScanBars(const ScanBars& bars) { scanBars() = bars; }

app::ProgressTarget* barOfTheMoment() { return app::MainWindowLoaded ? scanBars().mainBar : scanBars().splashBar; }

namespace {
bool stopRequested = false;
}

void requestScanStop() { stopRequested = true; }
bool scanStopRequested() { return stopRequested; }
void clearScanStop() { stopRequested = false; }

void showProgress(app::ProgressTarget* bar, qint64 value, qint64 maximum) {
  if (!bar) return;
  // A loop over thousands of files calls this once per file, but the bar moves once per
  // percent: a call that would show the same percent on a visible bar is left out, unless the
  // last one shown is a while ago (the events are still handled that often).
  static const app::ProgressTarget* lastBar = nullptr;
  static QElapsedTimer lastShown;
  if (maximum != 0 && bar == lastBar && lastShown.isValid() && lastShown.elapsed() < kProgressIntervalMs &&
      bar->isVisible()) {
    const double p = vb::roundHalfEven(static_cast<double>(value) / static_cast<double>(maximum) * 100.0);
    if (!std::isnan(p) && static_cast<int>(p) == bar->value()) return;
  }
  lastBar = bar;
  lastShown.start();
  modGeneral::Progress_Bar(value, maximum, *bar);
}

namespace {
void empty(app::ProgressTarget* bar) {
  if (!bar || bar->value() == 0) return;
  bar->setValue(0);
  if (app::MainWindowLoaded) app::hooks().showPercent(QString());
}
}  // namespace

ProgressJob::ProgressJob(app::ProgressTarget* bar) : bar_(bar) { empty(bar_); }

ProgressJob::~ProgressJob() { empty(bar_); }

}  // namespace library
