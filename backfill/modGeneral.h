#pragma once
// backfill's own services: its error box, its program folder and its progress bar.

#include "platform/base/Progress.h"

#include <QString>

namespace backfill::modGeneral {

// The error box: a critical box titled "ERROR:" with the text, shown only while a failure is
// pending; no log, no count. Installed as core's reporter at start.
void Report_Error(const QString& text);
void installReporter();

// Sets RootFolder (the program's folder, or VEXO_ROOT's).
void Setup_Rootfolder();

// Shows index / total as a percentage (halves to the even neighbour) on a bar of maximum 100,
// then lets pending window events run.
void Progress_Bar(qint64 index, qint64 total, ui::ProgressTarget& bar);

// The title of backfill's own information boxes.
QString ProgramTitle();

}  // namespace backfill::modGeneral
