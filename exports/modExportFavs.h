#pragma once
// Restore of the current user's statistics (favourite flag, mood, rating, play count) from the
// statistics file the XML backup writes, into the library as it is now: a library rebuilt, or
// moved to another disk, gets its users' statistics back.

#include <QString>
#include <QStringList>

#include <functional>

namespace modExportFavs {

// One line of the statistics file.
struct StatsLine {
  QString path;
  QString crc;
  int fav = 0, mood = 0, rating = 0, playcount = 0;
};
// Reads one line: the path and the CRC in double quotes (a doubled quote inside stands for
// one), then four whole numbers; rating and mood 0 to 6. False for any other line.
bool parseStatsLine(const QString& line, StatsLine& out);

// The part of the path below the volume that holds it, its leading "/" kept: below the longest
// of the mount points (other than "/") that holds it, else below /media/<user>/<label>/,
// /run/media/<user>/<label>/ or /mnt/<name>/; a path on "/" stays whole.
QString pathBelowVolume(const QString& path, const QStringList& mountPoints);

// The mount points (each with a trailing "/") the restore looks at; the machine's own unless a
// test installs its own.
void setMountPointSource(std::function<QStringList()> source);

// Tests: called each time the restore lets the window's events run, with the number of the
// file's lines it has worked through so far. Empty to stop.
void setEventsWatcher(std::function<void(qint64 linesDone)> watcher);

struct RestoreResult {
  bool ran = false;      // false when the file was missing or another restore runs
  int appliedLines = 0;  // lines that reached a track
  int applied = 0;       // tracks that took them (a track named by several lines counts once)
  int unreadable = 0;    // lines skipped because they could not be read
  bool stopped = false;  // the user pressed Esc
  int unmatchedLines = 0;  // lines that found no track (or several)
  QStringList unmatched;   // the paths of the first few of them
  QStringList filesNotRead;  // tracks whose file could not be read for its CRC
  int keptOnlyLines = 0;     // lines that went only to tracks whose files are not there now
};

// Reads the statistics file into the library and tells the user how many lines were restored
// (and, where it differs, into how many tracks), which lines matched no track and which tracks'
// files could not be read. A line goes to its
// own track: the track of its path (also below another mount point or folder), whether its file
// is there or out of reach for now (its disk away); where that path is gone, the one track whose
// bytes have the line's CRC. Where the track of its path is out of reach, the one track the user
// can play whose bytes have the line's CRC (the song moved) takes the line too, unless a line of
// its own names it. A file name alone never decides, and a track keeps its own statistics unless
// a line names it. The file is read a block at a time; window events run and Esc stops it every
// few lines. The restore holds no transaction while they run: its writes go into the library at
// the end, in one transaction of their own. What anyone changed meanwhile (this window, another
// program) lands on top of it, judged by each track's values when the restore began: a rating,
// favourite or mood changed stays as it was set, plays counted meanwhile are added to the line's
// count. A track renamed or moved meanwhile is the same track where it is now.
RestoreResult Restore_UserSettings();

}  // namespace modExportFavs

namespace modExportFavs {

// The menu's question ("This will attempt to Restore ..."); Yes runs the restore. While a restore
// runs, it asks nothing and says that one is running. Answers whether it ran.
bool confirmAndRestore();
// The first line of every box of a restore that failed.
QString notRestored();

}  // namespace modExportFavs
