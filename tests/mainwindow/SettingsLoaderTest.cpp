/*
 * Checks what start-up reads from and writes to the settings file and the data folder.
 * Load_Settings fills the global app::settings, writes missing defaults back and returns what the
 * main window needs to set itself up, such as the player's name and the tree width. Further tests
 * cover the user name from the command line, the music folders, the user's folders with their
 * caches, and the bookmark and filter boxes of the main window. The RootTest cases work in a
 * temporary root, and those that call a loader write their files first, since it reads them during
 * the call.
 */
#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/modIni.h"
#include "core/modGeneral.h"
#include "mainwindow/SettingsLoader.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

using testing_support::RootTest;
using testing_support::ScriptedDialogs;

TEST_F(RootTest, EmptySettingsFileGetsEveryDefaultWritten) {
  const auto w = settingsloader::Load_Settings();
  // The whole file is compared, so key order, spelling and line endings are fixed as well. The
  // player mode gets no line, although its value 0 is in force.
  EXPECT_EQ(root.read("vexo.ini"),
            QByteArray("[options]\r\n"
                       "CreateArtistFolders=0\r\n"
                       "AutoSavePlaylists=0\r\n"
                       "UseFilter=0\r\n"
                       "ShowBookmarkButton=1\r\n"
                       "UseGridLines=0\r\n"
                       "UseCheckBoxes=0\r\n"
                       "BackupDB=0\r\n"
                       "showerrors=0\r\n"
                       "StripDriveLetter=0\r\n"
                       "checkfornewfiles=1\r\n"
                       "MusicEditor=\r\n"
                       "myplaylistprefix=\r\n"
                       "playnonratedsongs=1\r\n"));
  const app::Settings& s = app::settings;
  EXPECT_TRUE(s.CheckForNewFilesEnabled && s.ShowBookmarkButtonEnabled && s.PlayNonRatedSongsEnabled);
  EXPECT_FALSE(s.ShowErrorsEnabled || s.UseFilterEnabled || s.ShowFoldersEnabled || s.PlayCountEnabled);
  EXPECT_EQ(s.PlayerMode, 0);
  EXPECT_TRUE(w.playerVisible);
  EXPECT_EQ(w.playerName, "Internal Player");
  // No stored width gives an empty optional, which lets the window tell "never set" from a width
  // of 0.
  EXPECT_FALSE(w.treeviewWidth.has_value());
  EXPECT_FALSE(w.editLyricsVisible);

  // A second start writes nothing new, and does not write the file again at all (a new file
  // would take the place of the old one).
  const QByteArray before = root.read("vexo.ini");
  const auto identity = [&] {
    struct stat st {};
    ::stat(QFile::encodeName(root.file("vexo.ini")).constData(), &st);
    return st.st_ino;
  };
  const auto inode = identity();
  settingsloader::Load_Settings();
  EXPECT_EQ(root.read("vexo.ini"), before);
  EXPECT_EQ(identity(), inode);
}

// Leading spaces are skipped and &H marks a hexadecimal number, so "&H10" is 16 and true while
// "&H0" is false. Any number but zero counts as true; text without a number, such as "yes", is
// false.
TEST_F(RootTest, FlagsAreNumbersAtTheStartOfTheText) {
  struct Row { const char* text; bool flag; } rows[] = {
      {"1", true}, {"-1", true}, {"2", true}, {"0", false}, {"yes", false}, {" 3", true}, {"&H0", false}, {"&H10", true},
  };
  for (const auto& r : rows) EXPECT_EQ(settingsloader::flagValue(r.text), r.flag) << r.text;
}

TEST_F(RootTest, EmptyValueIsRewrittenAndAnUnconvertibleValueStopsNothing) {
  ScriptedDialogs dialogs;
  app::settings.ShowErrorsEnabled = true;  // so the report is visible
  // The player mode is the value that cannot be converted. showerrors=1 is in the file because the
  // load reads that option too and would otherwise replace the flag set above.
  root.write("vexo.ini", "[options]\r\nUseFilter=\r\nplayermode=x\r\nshowerrors=1\r\n[treeview]\r\nwidth=3000\r\n");
  const auto w = settingsloader::Load_Settings();
  EXPECT_EQ(modIni::GetINI("options", "UseFilter"), "0");
  // Exactly one report: the empty UseFilter is repaired silently, and only the mode x is an error.
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, "Error 13 (Type mismatch) in procedure Load_Settings of Form frmMain");
  // The options after the bad one still load and get their defaults.
  EXPECT_TRUE(app::settings.CheckForNewFilesEnabled);
  EXPECT_EQ(modIni::GetINI("options", "playnonratedsongs"), "1");
  EXPECT_EQ(w.treeviewWidth.value_or(0), 3000);
}

TEST_F(RootTest, UnknownPlayerModeHidesThePlayer) {
  root.write("vexo.ini", "[options]\r\nplayermode=7\r\n");
  const auto w = settingsloader::Load_Settings();
  // An unknown mode is kept as read and not replaced by 0; only the display reacts to it.
  EXPECT_EQ(app::settings.PlayerMode, 7);
  EXPECT_FALSE(w.playerVisible);
  EXPECT_TRUE(w.playerName.isEmpty());
}

TEST_F(RootTest, LyricEditorBesideTheProgramIsRecorded) {
  QTemporaryDir program;
  app::setProgramFolderForTests(program.path());
  // The guard restores the program folder even when an ASSERT leaves the test early, so later
  // tests do not look in a deleted folder.
  const auto back = qScopeGuard([] { app::setProgramFolderForTests(QString()); });
  root.write("versepad", "#!/bin/sh\n");  // a copy in the data folder is not the program's
  EXPECT_FALSE(settingsloader::Load_Settings().editLyricsVisible);
  EXPECT_EQ(modIni::GetINI("options", "lyriceditor"), "");
  // The file is never made executable, so being present beside the program is enough for the
  // editor to be recorded.
  QFile editor(program.filePath("versepad"));
  ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
  editor.write("#!/bin/sh\n");
  editor.close();
  EXPECT_TRUE(settingsloader::Load_Settings().editLyricsVisible);
  EXPECT_EQ(modIni::GetINI("options", "lyriceditor"), program.filePath("versepad"));
}

TEST(SettingsLoader, UserNameFromTheCommandLine) {
  // Arguments are joined by spaces up to the first one that starts with a dash, and "bob" followed
  // by an option keeps its trailing space. Normalising turns that space into an underscore, drops
  // the apostrophe, and gives one underscore each for the é and the slash, so "café/x" becomes
  // "caf__x".
  struct Row { QStringList args; const char* commandUser; const char* normalised; } rows[] = {
      {{"bob", "-x"}, "bob ", "bob_"},
      {{"john", "smith"}, "john smith", "john_smith"},
      {{"-x"}, "", ""},
      {{}, "", ""},
      {{"o'neil"}, "o'neil", "oneil"},
      {{"café/x"}, "café/x", "caf__x"},
  };
  for (const auto& r : rows) {
    const QString user = settingsloader::Get_CommandLineUser(r.args);
    EXPECT_EQ(user, QString::fromUtf8(r.commandUser)) << r.args.join(' ').toStdString();
    EXPECT_EQ(modGeneral::normaliseUserName(user), QString::fromUtf8(r.normalised));
  }
}

TEST_F(RootTest, MusicFoldersKeepKeyOrderWithoutGaps) {
  QDir().mkpath(root.file("one"));
  // Folder 0 has an empty value and the directory of folder 2 does not exist. Both are left out,
  // and the one that remains moves up to the first place.
  root.write("vexo.ini", ("[Musicfolders]\r\nfolder 0=\r\nfolder 1=" + root.file("one/") + "\r\nfolder 2=" +
                          root.file("gone/") + "\r\n").toUtf8());
  EXPECT_EQ(settingsloader::Setup_MusicFolders(), QStringList{root.file("one/")});
}

TEST_F(RootTest, UserFoldersAndCacheReset) {
  settingsloader::Setup_UserFolders();
  // The user in these tests is "tester", and the playlist folder ends in a slash, so file names
  // can be appended directly.
  EXPECT_EQ(app::UserPlaylistFolder, root.file("playlists/tester/"));
  for (const char* f : {"playlists/tester/myplaylist", "dat", "logs", "temp/stats", "wav", "music", "screenshots",
                        "playlists/tester/auto/find_results"})
    EXPECT_TRUE(QDir(root.file(f)).exists()) << f;
  root.write("dat/artist.dat", "Abba\r\n");
  root.write("dat/album.dat", "");
  settingsloader::Init_Dat();
  EXPECT_FALSE(QFile::exists(root.file("dat/artist.dat")));
  EXPECT_TRUE(QFile::exists(root.file("dat/album.dat")));  // an empty cache stays
}

#include "mainwindow/frmMain.h"

#include <QComboBox>

TEST_F(RootTest, BookmarksAndFilterCombos) {
  frmMain window;
  window.cboBookmark->addItem("kept");
  window.Setup_Bookmarks();  // no section: the combo keeps what it had
  EXPECT_EQ(window.cboBookmark->count(), 1);
  // An empty value marks a removed bookmark, so three keys give two entries. The doubled backslash
  // is one backslash in the file.
  root.write("vexo.ini", "[bookmarks]\r\nb1=Artist\\A\r\nb2=\r\nb3=Year\\80's\r\n");
  window.Setup_Bookmarks();
  ASSERT_EQ(window.cboBookmark->count(), 2);
  EXPECT_EQ(window.cboBookmark->itemText(1), "Year\\80's");
  root.write("vexo.ini", "[bookmarks]\r\nb1=\r\n");
  window.Setup_Bookmarks();  // only removed bookmarks: emptied
  EXPECT_EQ(window.cboBookmark->count(), 0);

  window.Setup_Filter();
  window.Load_FilterOpCombo();
  EXPECT_EQ(window.cbofilter->count(), 8);
  // The trailing space belongs to the item's text, so code comparing filter names has to include
  // it.
  EXPECT_EQ(window.cbofilter->currentText(), "Rating ");
  EXPECT_EQ(window.cbofilter->itemText(7), "Order By ");
  EXPECT_EQ(window.cboFilterOp->currentText(), "=");
  EXPECT_EQ(window.cboFilterOp->count(), 5);
}
