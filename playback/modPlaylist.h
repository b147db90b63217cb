#pragma once
// The one writer of the suite's playlist files and the upkeep of the paths inside them: every
// command that writes a playlist goes through Save_PlayList; the file operations record each
// rename or move with Add_RenamedFile, and Update_PlayLists rewrites the playlists afterwards.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace modPlaylist {

// One file whose path changed while playlists may still name its old path.
struct RenamedFile {
  QString OldPath;
  int ID = 0;
};
// The changes recorded in this run, oldest first; never stored.
extern QVector<RenamedFile> RenamedFiles;

enum class PlaylistFormat { M3u, Pls };

// What one write did.
struct PlaylistWrite {
  QString file;      // the file written; empty when nothing was written
  int entries = 0;   // lines of paths written
  int leftOut = 0;   // entries the filter left out
  int broken = 0;    // entries left out because a line break in the path would split them
  bool failed = false;  // the file could not be written (the old one, if any, stays)
  bool ratingsUnread = false;  // the filter could not read the ratings: nothing was written
  QString reason;       // why, when it failed
};

struct PlaylistWriteOptions {
  bool askOverwrite = true;
  bool stripDrive = false;
  PlaylistFormat format = PlaylistFormat::M3u;
  // Write nothing when the filter leaves out every entry of a non-empty list (the play
  // commands: an empty playlist would play nothing).
  bool skipWhenAllLeftOut = false;
  // A file the program makes again whenever asked (the generated playlists): replaced whole
  // as any other, but not flushed to the disk.
  bool remakeable = false;
  // A file the user named (Save Listed, Save Selected): a failure is told in a box, the status
  // bar and the error log, as the exports tell theirs.
  bool tellFailure = false;
};

// Writes the entries 1 to the list's upper bound (slot 0 is never written) to file, after
// "#EXTM3U# " (or, for PLS, as [playlist] FileN= lines). The file is written to a temporary
// file and renamed into place. With "playnonratedsongs" on, entries outside the library and
// tracks rated 1 ("Awfull") are left out. A path holding a line break (CR or LF) is left out
// too: its line would name two files that do not exist. Nothing is written when the upper bound
// is 0, when the user declines to replace the file, or when writing fails.
PlaylistWrite Write_PlayList(const QStringList& paths, const QString& file, const PlaylistWriteOptions& options);
// The file's name when it was written, else the empty text. askOverwrite: ask before an
// existing (non-empty) file is replaced. stripDrive: each path relative to its volume's root.
QString Save_PlayList(const QStringList& paths, const QString& file, bool askOverwrite = true,
                      bool stripDrive = false);

// The path as written with stripDrive: relative to the root of its volume with its leading "/"
// kept (/media/u/STICK/Music/a.mp3 gives /Music/a.mp3); a path on "/" stays whole.
QString StripDrive(const QString& path);
// Where StripDrive finds the root of a path's volume (modFileFunctions::GetDrive by default);
// tests set another. An empty function restores the default.
void setDriveResolver(std::function<QString(const QString& path)> resolver);

// Records that the file with the library id was known under oldPath until now.
void Add_RenamedFile(int id, const QString& oldPath);
// Applies the recorded changes to every ".m3u" file under folder (and its sub-folders): each
// line equal to a recorded old path becomes the file's current path. Then forgets the records
// and lists the updated playlists in a message box. Does nothing while a run is under way.
void Update_PlayLists(const QString& folder);

// --- Save Listed As Playlist -------------------------------------------------------------------

// A writer of the listed tracks (modListview::DisplayedFiles, refreshed before the call) into a
// file of one type; true when the file was written. A writer of one line per track adds to
// brokenLines the tracks it left out because a line break in the name would split their line.
// The exports register theirs ("txt", "htm", "xls", "xml"; the web page's writer also copies its
// style sheet beside the page); "m3u" and "pls" are this module's.
using ListWriter = std::function<bool(const QString& file, int& brokenLines)>;
void setListWriter(const QString& extension, ListWriter writer);
ListWriter listWriter(const QString& extension);

// Saves the listed tracks (modListview::DisplayedFiles, refreshed here) to file by its
// extension. After a writer succeeded, the name goes to the recent playlists and the status bar
// reads "Saved Files To Playlist." (a web page adds neither), followed by BrokenLinesText when
// tracks were left out for a line break in their names. A type without a writer, or a
// writer that fails, says so in the status bar and records nothing. True when a file was written.
bool Save_Listed(const QString& file);
// Saves the selected tracks as a PLS file for ".pls", as M3U content for any other extension;
// the name then goes to the recent playlists. Nothing happens without a selection. True when the file was written.
bool Save_Selected(const QString& file);

// The texts of the status bar.
QString SavedText();          // "Saved Files To Playlist."
QString AllLeftOutText();     // the list held tracks, but the filter left out every one
QString BrokenLinesText(int n);  // n tracks left out for a line break in their names

}  // namespace modPlaylist
