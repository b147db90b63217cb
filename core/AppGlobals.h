#pragma once
// The program-wide state the main window owns and every module reads: the program folder,
// the current user, whether the main window has finished loading, and the settings flags.

#include <QString>

namespace app {

// The program's folder with a trailing "/"; data files (settings, database, logs...) lie under it.
extern QString RootFolder;
// The current user; it names the per-user tables, settings section and folders.
extern QString UserName;
// True once the main window has finished its start-up (false again while the search window loads).
extern bool MainWindowLoaded;

// The flags the settings loader reads from section "options" of "vexo.ini".
struct Settings {
  bool ShowErrors = false;
  bool ShowFolders = false;
  bool CheckForNewFiles = true;
  bool BackupDB = false;
  bool UseCRC = false;
  QString MusicEditor;
  QString PlayCount;
};
extern Settings settings;

// The folder of the running program, or the one named by VEXO_ROOT, with a trailing "/".
// All seven programs resolve their folder with this.
QString resolveRootFolder();

}  // namespace app
