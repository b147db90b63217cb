/*
 * Runs work within a UserCommand, reports what it throws and returns whether the command failed.
 */
#include "core/CommandRoad.h"

namespace commandroad {

bool runOnRoad(const QString& what, const QStringList& places, const QString& procedure, const QString& owner,
               const std::function<void()>& work, const std::function<void()>& whenFailed) {
  modGeneral::UserCommand running(what, places);
  try {
    work();
  } catch (...) {
    modGeneral::Report_Failure(procedure, owner, true);
  }
  // Stands outside the try, so an exception from whenFailed reaches the caller.
  if (running.failed() && whenFailed) whenFailed();
  return running.failed();
}

}  // namespace commandroad
