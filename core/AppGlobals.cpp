#include "core/AppGlobals.h"

#include <QCoreApplication>
#include <QDir>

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
}

QDate today() { return fixedToday.isValid() ? fixedToday : QDate::currentDate(); }

void setTodayForTests(const QDate& date) { fixedToday = date; }

QString resolveRootFolder() {
  QString root = qEnvironmentVariable("VEXO_ROOT");
  if (root.isEmpty()) root = QCoreApplication::applicationDirPath();
  root = QDir(root).absolutePath();
  if (!root.endsWith(u'/')) root += u'/';
  return root;
}

}  // namespace app
