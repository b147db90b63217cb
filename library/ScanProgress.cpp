#include "library/ScanProgress.h"

#include "core/modGeneral.h"

namespace library {

ScanBars& scanBars() {
  static ScanBars bars;
  return bars;
}

void setScanBars(const ScanBars& bars) { scanBars() = bars; }

void showProgress(app::ProgressTarget* bar, qint64 value, qint64 maximum) {
  if (bar) modGeneral::Progress_Bar(value, maximum, *bar);
}

}  // namespace library
