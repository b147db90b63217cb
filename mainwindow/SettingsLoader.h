#pragma once
// Reading vexo2's options at start-up: each option of section "options" is read into
// app::settings, and a missing option that has a default gets it written, so that after the
// first run "vexo.ini" lists them all.

#include <QString>
#include <optional>

namespace settingsloader {

// What the loader found for the window itself (the controls are the window's to set).
struct WindowSettings {
  std::optional<double> treeviewWidth;  // twips
  std::optional<double> listviewWidth;  // twips
  bool playerVisible = false;           // the embedded player shows only in player mode 0
  bool editLyricsVisible = false;       // "Edit Lyrics" in the list's popup
  QString playerName;                   // for status panel 3; empty for an unknown mode
};

// Reads every option in order. A value that does not convert is reported (procedure
// Load_Settings of Form frmMain) and treated as missing; the options after it still load.
WindowSettings Load_Settings();

// True when the number at the start of the text (decimal, or hexadecimal after "&H") is not 0.
bool flagValue(const QString& text);

// The user named on the command line: the text before the first "-", untrimmed; empty when
// there is none. The arguments are joined with blanks as the command line held them.
QString Get_CommandLineUser(const QStringList& arguments);

// The program's own music folder: made at every start, offered by the setup window's last row.
QString DefaultMusicFolder();
// The existing folders of "Musicfolders", "folder 0" to "folder 5", in key order.
QStringList Setup_MusicFolders();
// Whether any of "folder 0" to "folder 5" names a folder, there or not (a disk that is away
// still names its folder).
bool MusicFoldersNamed();
// The playlist and data folders under RootFolder, created when missing; stops at the first
// that cannot be made. Sets app::UserPlaylistFolder.
void Setup_UserFolders();
// Deletes the value-list caches so they are rebuilt (an empty cache file stays).
void Init_Dat();

}  // namespace settingsloader
