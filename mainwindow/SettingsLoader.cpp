#include "mainwindow/SettingsLoader.h"

#include "library/modDB_Scan.h"
#include "platform/base/FileWrite.h"

#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "core/IniFile.h"
#include "core/modIni.h"
#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace settingsloader {

namespace {

const QString kOptions = QStringLiteral("options");

QString option(const QString& key) { return modIni::GetINI(kOptions, key); }

// The defaults the rows below found missing, written together once the table is read: one
// rewrite of the settings file instead of one per default.
QList<ini::Entry> pendingDefaults;

// One row of the loader's table: read the key; when set, apply it; when empty and the row has
// a default, apply and write the default. A conversion failure is reported and the row counts
// as missing, so one bad value never switches off the options after it.
void loadRow(const QString& section, const QString& key, const std::function<void(const QString&)>& apply,
             const QString* defaultText = nullptr) {
  try {
    const QString value = modIni::GetINI(section, key);
    if (!value.isEmpty()) {
      apply(value);
      return;
    }
    if (defaultText) {
      apply(*defaultText);
      // An empty default already written reads as missing too: it is not written at every start.
      if (!defaultText->isEmpty() || !ini::contains(modIni::IniFile, section, key))
        pendingDefaults.append({section, key, *defaultText});
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Load_Settings"), QStringLiteral("frmMain"), true);
  }
}

// A width or player mode must be a whole number text; anything else is a type mismatch.
double numberOf(const QString& text) { return vb::CDbl(text); }

}  // namespace

bool flagValue(const QString& text) { return vb::Val(text) != 0; }

WindowSettings Load_Settings() {
  WindowSettings w;
  app::Settings& s = app::settings;
  const QString zero = QStringLiteral("0"), one = QStringLiteral("1"), none;
  auto flag = [](bool& target) { return [&target](const QString& v) { target = flagValue(v); }; };
  auto text = [](QString& target) { return [&target](const QString& v) { target = v; }; };

  loadRow(QStringLiteral("treeview"), QStringLiteral("width"), [&](const QString& v) { w.treeviewWidth = numberOf(v); });
  loadRow(QStringLiteral("listview"), QStringLiteral("width"), [&](const QString& v) { w.listviewWidth = numberOf(v); });
  loadRow(kOptions, QStringLiteral("winamppath"), text(s.WinampPath));
  loadRow(kOptions, QStringLiteral("playermode"), [&](const QString& v) { s.PlayerMode = vb::CInt(v); });
  loadRow(kOptions, QStringLiteral("showfolders"), flag(s.ShowFoldersEnabled));
  loadRow(kOptions, QStringLiteral("playcount"), flag(s.PlayCountEnabled));
  loadRow(kOptions, QStringLiteral("CreateArtistFolders"), flag(s.CreateArtistFoldersEnabled), &zero);
  loadRow(kOptions, QStringLiteral("AutoSavePlaylists"), flag(s.AutoSavePlaylistsEnabled), &zero);
  loadRow(kOptions, QStringLiteral("UseFilter"), flag(s.UseFilterEnabled), &zero);
  loadRow(kOptions, QStringLiteral("ShowBookmarkButton"), flag(s.ShowBookmarkButtonEnabled), &one);
  loadRow(kOptions, QStringLiteral("UseGridLines"), flag(s.UseGridLinesEnabled), &zero);
  loadRow(kOptions, QStringLiteral("UseCheckBoxes"), flag(s.UseCheckBoxesEnabled), &zero);
  loadRow(kOptions, QStringLiteral("BackupDB"), flag(s.BackupDBEnabled), &zero);
  loadRow(kOptions, QStringLiteral("showerrors"), flag(s.ShowErrorsEnabled), &zero);
  // The editor is the versepad beside this program; a stored one that is gone (the programs
  // moved, the data folder came from another installation) gives way to it.
  const QString storedEditor = option(QStringLiteral("lyriceditor"));
  const QString editor = app::programFile(QStringLiteral("versepad"));
  if (!storedEditor.isEmpty() && (modFileFunctions::FileExists(storedEditor) || !modFileFunctions::FileExists(editor))) {
    w.editLyricsVisible = true;
  } else if (modFileFunctions::FileExists(editor)) {
    w.editLyricsVisible = true;
    modIni::WriteINI(kOptions, QStringLiteral("lyriceditor"), editor);
  }
  loadRow(kOptions, QStringLiteral("StripDriveLetter"), flag(s.StripDriveLetterEnabled), &zero);
  loadRow(kOptions, QStringLiteral("checkfornewfiles"), flag(s.CheckForNewFilesEnabled), &one);
  loadRow(kOptions, QStringLiteral("MusicEditor"), text(s.MusicEditorPath), &none);
  loadRow(kOptions, QStringLiteral("myplaylistprefix"), text(s.PlaylistPrefix), &none);
  loadRow(kOptions, QStringLiteral("playnonratedsongs"), flag(s.PlayNonRatedSongsEnabled), &one);
  if (!pendingDefaults.isEmpty()) ini::writeAll(modIni::IniFile, pendingDefaults);
  pendingDefaults.clear();

  w.playerVisible = s.PlayerMode == 0;
  switch (s.PlayerMode) {
    case 0: w.playerName = QStringLiteral("Internal Player"); break;
    case 1: w.playerName = QStringLiteral("Winamp"); break;
    case 2: w.playerName = QStringLiteral("Windows Media Player"); break;
    default: break;
  }
  if (!w.playerName.isEmpty()) modGeneral::Set_StatusText(w.playerName, 3);
  return w;
}

QString Get_CommandLineUser(const QStringList& arguments) {
  const QString commandLine = arguments.join(u' ');
  const qsizetype dash = commandLine.indexOf(u'-');
  return dash < 0 ? commandLine : commandLine.left(dash);
}

QString DefaultMusicFolder() { return app::RootFolder + QStringLiteral("music/"); }

QStringList Setup_MusicFolders() {
  QStringList folders;
  try {
    folders = modDB::musicFoldersThere();
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Setup_MusicFolders"), QStringLiteral("frmMain"), true);
  }
  return folders;
}

bool MusicFoldersNamed() {
  for (int i = 0; i <= 5; ++i)
    if (!modIni::GetINI(QStringLiteral("Musicfolders"), QStringLiteral("folder %1").arg(i)).trimmed().isEmpty())
      return true;
  return false;
}

void Setup_UserFolders() {
  app::UserPlaylistFolder = app::RootFolder + QStringLiteral("playlists/") + app::UserName + u'/';
  const QStringList folders = {
      app::RootFolder + QStringLiteral("playlists/"),
      app::UserPlaylistFolder,
      app::UserPlaylistFolder + QStringLiteral("myplaylist/"),
      app::RootFolder + QStringLiteral("dat/"),
      app::RootFolder + QStringLiteral("logs/"),
      app::RootFolder + QStringLiteral("temp/"),
      app::RootFolder + QStringLiteral("temp/stats/"),
      app::RootFolder + QStringLiteral("wav/"),
      DefaultMusicFolder(),
      app::RootFolder + QStringLiteral("screenshots/"),
      app::UserPlaylistFolder + QStringLiteral("auto/"),
      app::UserPlaylistFolder + QStringLiteral("auto/find_results/"),
  };
  for (const QString& folder : folders) {
    if (modFileFunctions::FolderExists(folder)) continue;
    if (!base::makeFolder(folder)) return;
  }
}

void Init_Dat() {
  for (const char* name : {"artist", "track", "album", "year", "genre"}) {
    const QString path = app::RootFolder + QStringLiteral("dat/") + QLatin1String(name) + QStringLiteral(".dat");
    if (modFileFunctions::FileExists(path) && !QFile::remove(path)) return;
  }
}

}  // namespace settingsloader
