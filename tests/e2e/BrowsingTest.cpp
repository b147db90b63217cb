// vexo2 started on a fresh program folder with generated MP3 files, driven as a user would:
// the filter bar, the quick search with its automatic playlist, Top 40, a find-by view,
// bookmarks, back and forward, shuffle, an own playlist and the category playlists.

#include "platform/ui/CategoryTree.h"
#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "library/modDB.h"
#include "library/modDB_Stats.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "platform/base/TextFile.h"
#include "platform/ui/StatusPanels.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

using testing_support::makeMp3;
using testing_support::Mp3Tags;
using testing_support::ScriptedDialogs;

namespace {

QVector<int> listedIds(frmMain& w) {
  if (w.ListView1->itemCount() == 0) return {};
  modListview::Get_ListedIDs();
  return modListview::ListedIDs.mid(1);
}

QStringList playlistPaths(const QString& file) {
  QStringList lines;
  if (!textfile::readLines(file, lines)) return {"<missing>"};
  if (!lines.isEmpty() && lines.first().startsWith("#EXTM3U")) lines.removeFirst();
  return lines;
}

class BrowsingWindowTest : public testing_support::LoadedWindowTest {};

}  // namespace

TEST_F(BrowsingWindowTest, BrowsingAndPlaylistsAsAUserWouldUseThem) {
  ScriptedDialogs dialogs;
  QDir().mkpath(root.file("db/backup"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file("db/backup/vexonewdb.mdb")));
  const QStringList artists = {"Abba", "Beck", "Cher", "Dido"};
  for (int i = 0; i < 12; ++i) {
    Mp3Tags tags;
    tags.artist = artists[i % 4];
    tags.title = QStringLiteral("Song %1").arg(i);
    tags.album = tags.artist + " Hits";
    tags.year = QString::number(1990 + (11 - i));
    tags.genre = QStringLiteral("Pop");
    root.write(QStringLiteral("music/%1/%2.mp3").arg(tags.artist).arg(i, 2, 10, QChar(u'0')), makeMp3(tags));
  }
  modIni::WriteINI("Musicfolders", "folder 0", root.file("music/"));
  modIni::WriteINI("options", "UseFilter", "1");
  modIni::WriteINI("options", "AutoSavePlaylists", "1");
  qputenv("VEXO_ROOT", root.path().toUtf8());
  openWindow(QStringLiteral("alice"));
  frmMain& w = *window;
  ASSERT_EQ(modDB::Get_RecordCount(), 12);
  EXPECT_TRUE(w.picFilter->isVisibleTo(&w));
  // Ratings 2 to 6 in turn (none "Awfull", which the playlist writer may leave out); play
  // counts id + 1.
  for (int id = 1; id <= 12; ++id) {
    modDB::Set_Stat("rating", (id - 1) % 5 + 2, id);
    modDB::Set_Stat("playcount", id + 1, id);
  }

  // The filter: "Rating " ">=" "Good" on all tracks, then ordered by year.
  w.UseTreeviewNode("All");
  ASSERT_EQ(w.ListView1->itemCount(), 12);
  w.cbofilter->setCurrentIndex(w.cbofilter->findText("Rating "));
  w.cboFilterOp->setCurrentIndex(w.cboFilterOp->findText(">="));
  w.cboFilterVal->setCurrentIndex(w.cboFilterVal->findText("Good"));
  QTest::mouseClick(w.cmdFilter, Qt::LeftButton);
  ASSERT_EQ(w.ListView1->itemCount(), 6);
  for (int i = 1; i <= 6; ++i) EXPECT_GE(modDB::ResultRecords[i].rating, 4);
  w.cbofilter->setCurrentIndex(w.cbofilter->findText("Order By "));
  w.cboFilterVal->setCurrentIndex(w.cboFilterVal->findText("Year"));
  QTest::mouseClick(w.cmdFilter, Qt::LeftButton);
  ASSERT_EQ(w.ListView1->itemCount(), 6);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_GE(modDB::ResultRecords[i].rating, 4);
    if (i > 1) {
      EXPECT_LT(modDB::ResultRecords[i - 1].year, modDB::ResultRecords[i].year);
    }
  }
  QVector<int> ids;

  // The quick search, with the automatic playlist named after the selected node.
  w.TreeView1->setCurrentItem(w.TreeView1->node("All"));
  w.txtQuickSearch->setText("Abba");
  QTest::keyClick(w.txtQuickSearch, Qt::Key_Return);
  EXPECT_EQ(w.ListView1->itemCount(), 3);
  EXPECT_EQ(playlistPaths(app::UserPlaylistFolder + "auto/All.m3u").size(), 3);

  // Top 40 and a find-by view.
  QTest::mouseClick(w.cmdBack, Qt::LeftButton);
  w.mnuGetTop20->trigger();
  EXPECT_EQ(listedIds(w).first(), 12);
  w.ListView1->setSelected(1, true);  // the row the popup was opened on
  w.mnuPopup->setFindBy("Beck", "", "", "", "");
  w.mnuPopup->mnuTracksBy->trigger();
  EXPECT_EQ(w.ListView1->itemCount(), 3);

  // A bookmark added, chosen and removed.
  w.UseTreeviewNode("Artist\\C");
  w.UseTreeviewNode("Artist\\C\\Cher");
  w.TreeView1->setCurrentItem(w.TreeView1->node("Artist\\C\\Cher"));
  w.cmdBookmark->setVisible(true);
  QTest::mouseClick(w.cmdBookmark, Qt::LeftButton);
  ASSERT_EQ(w.cboBookmark->count(), 1);
  w.UseTreeviewNode("All");
  w.TreeView1->setCurrentItem(w.TreeView1->node("All"));
  w.cboBookmark->setCurrentIndex(0);
  w.cboBookmark_Click();
  EXPECT_EQ(browser::CategoryTree::keyOf(w.TreeView1->currentItem()), "Artist\\C\\Cher");
  EXPECT_EQ(w.ListView1->itemCount(), 3);
  QTest::mouseClick(w.cmdRemoveBookMark, Qt::LeftButton);
  EXPECT_EQ(w.cboBookmark->count(), 0);

  // Back and forward.
  const int at = modDB::ViewHistoryIndex;
  QTest::mouseClick(w.cmdBack, Qt::LeftButton);
  EXPECT_EQ(w.ListView1->itemCount(), 12);  // "All" before the bookmark's view
  QTest::mouseClick(w.cmdForward, Qt::LeftButton);
  EXPECT_EQ(modDB::ViewHistoryIndex, at);
  EXPECT_EQ(w.ListView1->itemCount(), 3);

  // Shuffle keeps the rows.
  w.UseTreeviewNode("All");
  QTest::mouseClick(w.cmdShuffle, Qt::LeftButton);
  ids = listedIds(w);
  EXPECT_EQ(QSet<int>(ids.begin(), ids.end()).size(), 12);

  // New PlayList From Selection "Rock" on two tracks.
  w.ListView1->setSelected(1, true);
  w.ListView1->setSelected(2, true);
  const QVector<int> chosen = {ids[0], ids[1]};
  dialogs.answerText("Rock");
  w.mnuPopup->mnuNewPlayListFromSelection->trigger();
  QStringList lines;
  ASSERT_TRUE(textfile::readLines(app::UserPlaylistFolder + "myplaylist/Rock.txt", lines));
  ASSERT_EQ(lines.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(lines[i].startsWith(QString::number(chosen[i]) + "|")) << lines[i].toStdString();
    EXPECT_GT(lines[i].size(), 4);
  }
  w.TreeView1->setCurrentItem(w.TreeView1->node("MyPlaylist\\Rock"));
  w.UseTreeviewNode("MyPlaylist\\Rock");
  EXPECT_EQ(listedIds(w), chosen);

  // Create PlayLists into a folder of the user's choice.
  w.UseTreeviewNode("Artist\\A");
  dialogs.answer(ui::Answer::Yes);
  dialogs.answerText(root.file("lists"));
  w.mnuCreatePlayLists->trigger();
  EXPECT_EQ(playlistPaths(root.file("lists/artist/A/Abba.m3u")).size(), 3);

  closeWindow();
}
