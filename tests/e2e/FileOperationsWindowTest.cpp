// The loaded main window working on the files of two selected tracks as a user does: copy with
// artist folders, move (a saved playlist follows), rename, year on both, Decode To Wav,
// Counter-Strike, delete. The library follows the disk at every step.

#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "core/AppGlobals.h"
#include "core/UiHooks.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "library/modDB_Tracks.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "tags/clsID3.h"
#include "tags/modID3v2Tags.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using testing_support::ScriptedDialogs;

namespace {

class FileOperationsWindowTest : public testing_support::LoadedWindowTest {
protected:
  ScriptedDialogs dialogs;
  QTemporaryDir home;
  QByteArray savedData, savedPath;
  QString abba, queen;

  void SetUp() override {
    savedData = qgetenv("XDG_DATA_HOME");
    savedPath = qgetenv("PATH");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    abba = root.write("Music/Abba - Waterloo.mp3", testing_support::makeMp3({"Waterloo", "Abba", "Gold", "1974"}));
    queen = root.write("Music/Killer Queen.mp3", testing_support::makeMp3({"Killer Queen", "Queen", "Sheer", "1974"}));
    modID3v2Tags::installFolderTagSource();  // as the program does at start
    withSkinsFolder = false;
    loadWindow(2);
  }
  void TearDown() override {
    LoadedWindowTest::TearDown();
    qputenv("PATH", savedPath);
    if (savedData.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", savedData);
  }
  void showAll() {
    window->Use_Treeview("All");
    window->ListView1->flush();
  }
  // Selects exactly the rows of these paths.
  void select(const QStringList& paths) {
    showAll();
    for (int i = 1; i <= window->ListView1->itemCount(); ++i)
      window->ListView1->setSelected(i, paths.contains(window->ListView1->item(i).key.section('|', 1)));
  }
  QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(FileOperationsWindowTest, TwoTracksThroughEveryFileCommand) {
  // Copy with artist folders: the copy of "Abba - Waterloo.mp3" loses its folder's name.
  const QString stick = home.path() + "/stick/";
  QDir().mkpath(stick);
  select({abba, queen});
  dialogs.answerText(stick);
  dialogs.answer(ui::Answer::Yes);
  dialogs.answer(ui::Answer::Yes);
  window->mnuPopup->mnuCopySelectedFiles->trigger();
  EXPECT_TRUE(QFileInfo::exists(stick + "Abba/Waterloo.mp3"));
  EXPECT_TRUE(QFileInfo::exists(stick + "Queen/Killer Queen.mp3"));

  // Year on both: tags and rows.
  select({abba, queen});
  window->SetAllValue = "2001";
  window->File_Operations(frmMain::FileOp::SetYear);
  for (const QString& path : {abba, queen}) {
    clsID3 tag;
    tag.FileName(path);
    EXPECT_EQ(tag.Year(), "2001");
    RecordInfo r;
    modDB::Get_RecordInfo("select * from mytable where id = " + QString::number(modDB::Get_IDFromFile(path)));
    EXPECT_EQ(modDB::ResultRecords.last().year, 2001);
  }

  // Decode To Wav with a stand-in encoder first on the search path.
  QFile lame(home.path() + "/bin/lame");
  QDir().mkpath(home.path() + "/bin");
  ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
  lame.write("#!/bin/sh\nfor last; do :; done\nprintf 'RIFF----WAVEfmt ' > \"$last\"\n");
  lame.close();
  lame.setPermissions(lame.permissions() | QFileDevice::ExeOwner);
  qputenv("PATH", QFile::encodeName(home.path() + "/bin") + ":" + savedPath);
  select({abba});
  window->mnuPopup->mnuDecodeToWav->trigger();
  EXPECT_TRUE(read(root.file("wav/Abba - Waterloo.wav")).startsWith("RIFF"));

  // Counter-Strike with "cs" set.
  const QString cs = home.path() + "/cs/";
  QDir().mkpath(cs + "valve");
  QDir().mkpath(cs + "cstrike");
  modIni::WriteINI("options", "cs", cs);
  select({queen});
  window->findChild<QAction*>("mnuCS16")->trigger();
  EXPECT_EQ(read(cs + "cstrike/userconfig.cfg"),
            "alias playsong1 \"mp3 play mymp3\\1;echo Playing Mp3 file: Killer Queen\"\r\n"
            "bind \"KP_END\" \"playsong1\"\r\n"
            "bind \"KP_ENTER\" \"mp3 stop \"\r\n");

  // Move one: file and row follow, and Update Playlists fixes a saved playlist.
  const QString playlist = app::UserPlaylistFolder + "mine.m3u";
  QDir().mkpath(app::UserPlaylistFolder);
  QFile list(playlist);
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write((abba + "\r\n").toUtf8());
  list.close();
  const QString moved = home.path() + "/moved/";
  QDir().mkpath(moved);
  const int abbaId = modDB::Get_IDFromFile(abba);
  select({abba});
  dialogs.answerText(moved);
  dialogs.answer(ui::Answer::Yes);
  window->mnuPopup->mnuMoveSelectedFiles->trigger();
  abba = moved + "Abba - Waterloo.mp3";
  EXPECT_TRUE(QFileInfo::exists(abba));
  EXPECT_EQ(modDB::Get_FileFromID(abbaId), abba);
  window->mnuUpdatePlaylists_Click();
  EXPECT_EQ(read(playlist), (abba + "\r\n").toUtf8());

  // Rename one.
  const int queenId = modDB::Get_IDFromFile(queen);
  select({queen});
  dialogs.answerText("Queen - Killer Queen");
  window->mnuPopup->mnuRename->trigger();
  queen = root.file("Music/Queen - Killer Queen.mp3");
  EXPECT_TRUE(QFileInfo::exists(queen));
  EXPECT_EQ(modDB::Get_FileFromID(queenId), queen);

  // Delete one: to the trash, its row gone.
  select({queen});
  dialogs.answer(ui::Answer::Yes);
  window->mnuPopup->mnuDeleteFile->trigger();
  EXPECT_FALSE(QFileInfo::exists(queen));
  EXPECT_EQ(modDB::Get_FileFromID(queenId), "");
  showAll();
  EXPECT_EQ(window->ListView1->itemCount(), 1);
}

}  // namespace
