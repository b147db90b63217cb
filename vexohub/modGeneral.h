#pragma once
// vexohub's error box.

#include <QString>

namespace vexohub::modGeneral {

// A critical box titled "ERROR:" with the text, shown only while a failure is pending; no log,
// no count. Installed as core's reporter at start.
void Report_Error(const QString& text);
void installReporter();

}  // namespace vexohub::modGeneral
