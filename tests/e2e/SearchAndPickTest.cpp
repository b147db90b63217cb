// vexo2 started on a fresh program folder with generated MP3 files: the library search window
// opened from its menu, a search with an apostrophe, a preset saved and loaded again, and the
// random picker opened from its menu, picking five tracks and keeping the number.

#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmRandomize.h"
#include "library/modDB.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using testing_support::makeMp3;
using testing_support::Mp3Tags;
using testing_support::ScriptedDialogs;

namespace {

// Runs the steps once the modal window the action opens is up, then lets the action return.
void whileOpen(QAction* action, const std::function<void()>& steps) {
  QTimer::singleShot(0, steps);
  action->trigger();
}

int totalPlays() {
  auto rs = modDB::MusicDB.openRecordset(QStringLiteral("select sum(playcount) from alice_statstable"));
  return rs.value(0).toInt();
}

class SearchAndPickWindowTest : public testing_support::LoadedWindowTest {};

}  // namespace

TEST_F(SearchAndPickWindowTest, SearchAndRandomPicksAsAUserWouldUseThem) {
  ScriptedDialogs dialogs;
  QDir().mkpath(root.file("db/backup"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEXO_DB_TEMPLATE), root.file("db/backup/vexonewdb.mdb")));
  const QStringList artists = {"O'Brien", "Beck", "Cher", "Dido"};
  for (int i = 0; i < 12; ++i) {
    Mp3Tags tags;
    tags.artist = artists[i % 4];
    tags.title = QStringLiteral("Song %1").arg(i);
    tags.album = QStringLiteral("Hits");
    tags.year = QString::number(1990 + i);
    tags.genre = QStringLiteral("Pop");
    root.write(QStringLiteral("music/%1.mp3").arg(i, 2, 10, QChar(u'0')), makeMp3(tags));
  }
  modIni::WriteINI("Musicfolders", "folder 0", root.file("music/"));
  modIni::WriteINI("options", "AutoSavePlaylists", "1");
  qputenv("VEXO_ROOT", root.path().toUtf8());
  openWindow(QStringLiteral("alice"));
  frmMain& w = *window;
  ASSERT_EQ(modDB::Get_RecordCount(), 12);
  EXPECT_EQ(w.mnuFind->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(w.mnuRandomTrack->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));

  // Find: Artist "O'Brien", then the search saved as a preset.
  whileOpen(w.mnuFind, [&] {
    frmFind& f = frmFind::Get();
    EXPECT_TRUE(f.isVisible());
    f.cboField[0]->setCurrentIndex(f.cboField[0]->findText("Artist"));
    f.cboField_Click(0);
    f.cboSearch[0]->setEditText("O'Brien");
    QTest::mouseClick(f.cmdFind, Qt::LeftButton);
    dialogs.answerText("obrien");
    QTest::mouseClick(f.cmdSavePreset, Qt::LeftButton);
    QTest::mouseClick(f.cmdExit, Qt::LeftButton);
  });
  EXPECT_FALSE(frmFind::IsLoaded());
  EXPECT_EQ(w.ListView1->itemCount(), 3);
  QFile playlist(app::UserPlaylistFolder + "auto/find_results/Artist is O'Brien.m3u");
  ASSERT_TRUE(playlist.open(QIODevice::ReadOnly));
  EXPECT_TRUE(playlist.readAll().startsWith("#EXTM3U# \r\n"));

  // The preset again, on another view: the same rows.
  w.UseTreeviewNode("All");
  ASSERT_EQ(w.ListView1->itemCount(), 12);
  whileOpen(w.mnuFind, [&] {
    frmFind& f = frmFind::Get();
    EXPECT_EQ(f.cboPresets->currentText(), "obrien");
    QTest::mouseClick(f.cmdLoadPreset, Qt::LeftButton);
    EXPECT_EQ(f.cboSearch[0]->currentText(), "O'Brien");
    QTest::mouseClick(f.cmdExit, Qt::LeftButton);
  });
  EXPECT_EQ(w.ListView1->itemCount(), 3);

  // Random Tracks: five of the whole library listed, none of them played, so none counted.
  const int playsBefore = totalPlays();
  whileOpen(w.mnuRandomTrack, [&] {
    frmRandomize& r = frmRandomize::Get();
    EXPECT_FALSE(r.Advanced);
    r.txtNumber->setText("5");
    QTest::mouseClick(r.cmdFind, Qt::LeftButton);
    QTest::mouseClick(r.cmdExit, Qt::LeftButton);
  });
  EXPECT_EQ(w.ListView1->itemCount(), 5);
  EXPECT_EQ(totalPlays(), playsBefore);
  whileOpen(w.mnuRandomTrack, [&] {
    frmRandomize& r = frmRandomize::Get();
    EXPECT_EQ(r.txtNumber->text(), "5");
    QTest::mouseClick(r.cmdExit, Qt::LeftButton);
  });

  closeWindow();
}
