/*
 * Plugs a box titled "ERROR:" into core's error reporting; the reporter's bool argument is
 * ignored.
 */
#include "vexohub/modGeneral.h"

#include "core/modGeneral.h"

namespace vexohub::modGeneral {

void Report_Error(const QString& text) {
  ::modGeneral::showPendingError(text, QStringLiteral("ERROR:"));
}

void installReporter() {
  ::modGeneral::setErrorReporter([](const QString& text, bool) { Report_Error(text); });
}

}  // namespace vexohub::modGeneral
