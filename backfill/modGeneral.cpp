/*
 * Connects backfill to the core's error reporting, root folder and event handling, and turns
 * record counts into bar positions.
 */
#include "backfill/modGeneral.h"

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "platform/base/VbConv.h"

#include <cmath>

namespace backfill::modGeneral {

void Report_Error(const QString& text) {
  ::modGeneral::showPendingError(text, QStringLiteral("ERROR:"));
}

void installReporter() {
  ::modGeneral::setErrorReporter([](const QString& text, bool) { Report_Error(text); });
}

void Setup_Rootfolder() {
  try {
    app::RootFolder = app::resolveRootFolder();
  } catch (...) {
    ::modGeneral::Report_Failure(QStringLiteral("Setup_Rootfolder"), QStringLiteral("frmMain"), true);
  }
}

void Progress_Bar(qint64 index, qint64 total, ui::ProgressTarget& bar) {
  bar.setMaximum(100);
  if (total > 0) {
    // 1 of 8 is 12.5 and shows 12; 3 of 8 is 37.5 and shows 38.
    const double v = vb::roundHalfEven(static_cast<double>(index) / static_cast<double>(total) * 100.0);
    if (v >= 0 && v <= 100 && static_cast<int>(v) != bar.value()) bar.setValue(static_cast<int>(v));
  }
  // Runs even when the bar did not move, so a close request gets through during a restore.
  app::handlePendingEvents();
}

QString ProgramTitle() { return QStringLiteral("backfill"); }

}  // namespace backfill::modGeneral
