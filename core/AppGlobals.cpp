#include "core/AppGlobals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>

namespace app {

QString RootFolder;
QString UserName;
QString UserPlaylistFolder;
QStringList MusicFolders;
bool MainWindowLoaded = false;
QStringList RatingNames;
QStringList MoodNames;
Settings settings;

namespace {
QDate fixedToday;

// The local date, worked out again only after the local midnight or a minute (a time zone may
// change meanwhile): a scan asks for it once per file, and a local date costs a time zone look-up.
QDate systemToday() {
  thread_local QDate date;
  thread_local qint64 validFrom = 0, validUntil = 0;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now < validFrom || now >= validUntil) {
    date = QDateTime::fromMSecsSinceEpoch(now).date();
    validFrom = now;
    validUntil = std::min(date.addDays(1).startOfDay().toMSecsSinceEpoch(), now + 60000);
  }
  return date;
}

}  // namespace

QDate today() { return fixedToday.isValid() ? fixedToday : systemToday(); }

void setTodayForTests(const QDate& date) { fixedToday = date; }

void handlePendingEvents() {
  thread_local QElapsedTimer sinceHandled;
  if (sinceHandled.isValid() && sinceHandled.elapsed() < kEventsIntervalMs) return;
  QCoreApplication::processEvents();
  sinceHandled.start();
}

QString resolveRootFolder() {
  QString root = qEnvironmentVariable("VEXO_ROOT");
  if (root.isEmpty()) root = QCoreApplication::applicationDirPath();
  root = QDir(root).absolutePath();
  if (!root.endsWith(u'/')) root += u'/';
  return root;
}

}  // namespace app
