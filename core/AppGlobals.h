#pragma once
// The program-wide state the main window owns and every module reads: the program folder,
// the current user, whether the main window has finished loading, and the settings flags.

#include <QDate>
#include <QString>
#include <QStringList>

namespace app {

// The program's folder with a trailing "/"; data files (settings, database, logs...) lie under it.
extern QString RootFolder;
// The current user; it names the per-user tables, settings section and folders.
extern QString UserName;
// RootFolder + "playlists/" + UserName + "/": the user's playlists and generated lists.
extern QString UserPlaylistFolder;
// The existing music folders of "Musicfolders" ("folder 0" to "folder 5"), in key order.
extern QStringList MusicFolders;
// True once the main window has finished its start-up (false again while the search window loads).
extern bool MainWindowLoaded;
// The names of ratings 0 to 6 ("NotRated" ... "Classic") and of moods 0 to 6 ("None" ...
// "Happy"), filled by the main window's start-up before the library is opened.
extern QStringList RatingNames;
extern QStringList MoodNames;

// The option values the settings loader reads from section "options" of "vexo.ini" at start-up
// and the options window changes; False, 0 or empty until loaded.
struct Settings {
  QString WinampPath;
  int PlayerMode = 0;  // 0 embedded player, 1 Winamp, 2 Windows Media Player
  bool ShowFoldersEnabled = false;
  bool PlayCountEnabled = false;
  bool CreateArtistFoldersEnabled = false;
  bool AutoSavePlaylistsEnabled = false;
  bool UseFilterEnabled = false;
  bool ShowBookmarkButtonEnabled = false;
  bool UseGridLinesEnabled = false;
  bool UseCheckBoxesEnabled = false;
  bool BackupDBEnabled = false;
  bool ShowErrorsEnabled = false;
  bool StripDriveLetterEnabled = false;
  bool CheckForNewFilesEnabled = false;
  QString MusicEditorPath;
  QString PlaylistPrefix;
  bool PlayNonRatedSongsEnabled = false;
  // Set by the options window's "Enable CRC Checking"; false until that window has been opened.
  bool UseCRCEnabled = false;
};
extern Settings settings;

// The system date; tests may fix it so that date views are repeatable.
QDate today();
void setTodayForTests(const QDate& date);  // an invalid date goes back to the system date

// Handles the pending events (QCoreApplication::processEvents) unless they were handled less
// than kEventsIntervalMs ago: a loop over thousands of files calls this once per file and
// stays as responsive (a click on Cancel is seen within the interval) at a fraction of the cost.
void handlePendingEvents();
constexpr int kEventsIntervalMs = 10;

// The folder of the running program, or the one named by VEXO_ROOT, with a trailing "/".
// All seven programs resolve their folder with this.
QString resolveRootFolder();

}  // namespace app
