// The loaded main window as a user meets it: a row clicked and "Save ID3 Tag" pressed keeps the
// file, a changed title is the only change another reader sees, and every library command of
// the Tools menu and the list's "Properties" reach their commands.

#include "platform/ui/ReportListView.h"
#include "browser/TrackPopupMenu.h"
#include "core/AppGlobals.h"
#include "core/modIni.h"
#include "exports/modExport.h"
#include "library/modDB.h"
#include "platform/db/SqlQuote.h"
#include "core/UiHooks.h"
#include "mainwindow/MainWindowShell.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSetupMusicDb.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/modFileProperties.h"
#include "tags/clsID3.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"
#include "tests/support/UrlRecorder.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <utility>

using testing_support::Mp3Tags;
using testing_support::ScriptedDialogs;

namespace {

Mp3Tags songTags(int i) {
  Mp3Tags t;
  t.title = QStringLiteral("Song %1").arg(i);
  t.artist = QStringLiteral("Artist");
  t.album = QStringLiteral("Album ♪");
  t.year = QStringLiteral("2001");
  t.genre = QStringLiteral("(17)");
  t.track = QStringLiteral("%1/12").arg(i);
  t.comment = QStringLiteral("Comment %1").arg(i);
  t.withV1 = true;
  t.frames = 20;
  return t;
}

// The frames another tag reader finds: mutagen's "mid3v2 -l" lines, "ID=value" each.
QMap<QString, QString> mutagenFrames(const QString& mid3v2, const QString& file) {
  QProcess p;
  p.start(mid3v2, {QStringLiteral("-l"), file});
  p.waitForFinished(30000);
  QMap<QString, QString> frames;
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq == 4) frames.insert(line.left(4), line.mid(5));
  }
  return frames;
}

// Chooses another menu command while the first question is on screen.
class ReentrantDialogs : public ScriptedDialogs {
public:
  QAction* during = nullptr;
  ui::Answer message(const QString& text, const QString& title, ui::Buttons buttons, ui::Icon icon) override {
    if (QAction* other = std::exchange(during, nullptr)) other->trigger();
    return ScriptedDialogs::message(text, title, buttons, icon);
  }
};

class TagPanelAndToolsTest : public testing_support::LoadedWindowTest {
protected:
  void SetUp() override {
    for (int i = 1; i <= 3; ++i)
      root.write(QStringLiteral("Music/%1 - Song.mp3").arg(i), testing_support::makeMp3(songTags(i)));
    loadWindow(3);
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    LoadedWindowTest::TearDown();
  }

  // The count page of a field ("Artist"), made from the library as the toolbar makes it, with
  // the templates the build puts beside the program; no browser opens it.
  QString countPage(const QString& field) {
    const QDir templates(QFileInfo(QStringLiteral(VEXO2_PROGRAM)).absolutePath() + QStringLiteral("/templates"));
    QDir().mkpath(root.file(QStringLiteral("templates")));
    for (const QString& name : templates.entryList(QDir::Files))
      QFile::copy(templates.filePath(name), root.file(QStringLiteral("templates/") + name));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    modExport::Export_TrackCountPage(field);
    return QString::fromUtf8(root.read(QStringLiteral("temp/") + field + QStringLiteral("count.htm")));
  }
  // The texts of a row of the list, in column order.
  QStringList cells(int row) const {
    QStringList texts;
    for (int c = 1; c <= window->ListView1->columnCount(); ++c) texts << window->ListView1->cellText(row, c);
    return texts;
  }

  ScriptedDialogs dialogs;
  testing_support::UrlRecorder opened;
};

// Whether the count page's line of a value (its text, empty cells, its number of tracks) counts
// that many tracks.
bool countsValue(const QString& page, const QString& value, int tracks) {
  const QRegularExpression line(QStringLiteral("> ?") + QRegularExpression::escape(value) +
                                QStringLiteral("(</a>)?</td>(<td></td>)*<td>") + QString::number(tracks) +
                                QStringLiteral("</td>"));
  return line.match(page).hasMatch();
}

// What "Save ID3 Tag" wrote is what the library holds: the row, the list at once, and the pages
// made from the library show the saved fields, also after a restart (no rescan reads them).
TEST_F(TagPanelAndToolsTest, SaveStoresTheSavedFieldsInTheRowTheListAndTheExports) {
  const QString file = root.file(QStringLiteral("Music/2 - Song.mp3"));
  const int row = rowOf(QStringLiteral("2 - Song.mp3"));
  ASSERT_NE(row, 0);
  const QString before = countPage(QStringLiteral("Artist"));
  ASSERT_TRUE(countsValue(before, QStringLiteral("Artist"), 3)) << before.toStdString();
  clickRow(row);
  control<QLineEdit>("txtArtist")->setText(QStringLiteral("New Band"));
  control<QLineEdit>("txtTitle")->setText(QStringLiteral("New Title"));
  control<QLineEdit>("txtAlbum")->setText(QStringLiteral("New Album"));
  control<QLineEdit>("txtYear")->setText(QStringLiteral("1987"));
  control<QComboBox>("cboGenre")->setEditText(QStringLiteral("Jazz"));
  control<QLineEdit>("txtTrackNum")->setText(QStringLiteral("9/12"));
  control<QLineEdit>("txtComment")->setText(QStringLiteral("Saved"));
  QTest::mouseClick(control<QPushButton>("cmdSaveId3"), Qt::LeftButton);
  ASSERT_EQ(statusText(), "ID3 Tag Saved: 2 - Song.mp3");

  const auto rowHolds = [&] {
    db::Recordset rs = modDB::MusicDB.openRecordset(
        QStringLiteral("select artist, track, album, year, genre, tracknumber, comment from mytable where file = ") +
        db::sqlQuote(file));
    QStringList values;
    for (int c = 0; c < 7; ++c) values << rs.value(c).toString();
    return values;
  };
  const QStringList saved{"New Band", "New Title", "New Album", "1987", "Jazz", "9", "Saved"};
  EXPECT_EQ(rowHolds(), saved);
  // The list shows the row as it now is, at once; the other rows keep theirs.
  const QStringList shown = cells(row);
  for (const QString& value : saved.mid(0, 6)) EXPECT_TRUE(shown.contains(value)) << shown.join(u'|').toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("Song 2"))) << shown.join(u'|').toStdString();
  EXPECT_TRUE(cells(rowOf(QStringLiteral("1 - Song.mp3"))).contains(QStringLiteral("Song 1")));
  // The artist count page counts the new artist's track and the old artist's two others.
  const QString page = countPage(QStringLiteral("Artist"));
  EXPECT_TRUE(countsValue(page, QStringLiteral("New Band"), 1)) << page.toStdString();
  EXPECT_TRUE(countsValue(page, QStringLiteral("Artist"), 2)) << page.toStdString();

  // A restart keeps what the save stored.
  restart();
  window->Use_Treeview(QStringLiteral("All"));
  window->ListView1->flush();
  EXPECT_EQ(rowHolds(), saved);
  EXPECT_TRUE(cells(rowOf(QStringLiteral("2 - Song.mp3"))).contains(QStringLiteral("New Band")));
}

TEST_F(TagPanelAndToolsTest, SaveKeepsTheFileAndWritesOnlyWhatChanged) {
  const QString file = root.file(QStringLiteral("Music/2 - Song.mp3"));
  const QByteArray before = root.read(QStringLiteral("Music/2 - Song.mp3"));
  const int row = rowOf(QStringLiteral("2 - Song.mp3"));
  ASSERT_NE(row, 0);

  // A row selected and Save pressed without touching the panel: the file is untouched.
  clickRow(row);
  EXPECT_EQ(control<QLineEdit>("txtTitle")->text(), "Song 2");
  EXPECT_EQ(control<QLineEdit>("txtTrackNum")->text(), "2/12");
  QTest::mouseClick(control<QPushButton>("cmdSaveId3"), Qt::LeftButton);
  EXPECT_EQ(statusText(), "ID3 Tag Unchanged: 2 - Song.mp3");
  EXPECT_EQ(root.read(QStringLiteral("Music/2 - Song.mp3")), before);

  const QString mid3v2 = QStandardPaths::findExecutable(QStringLiteral("mid3v2"));
  const QMap<QString, QString> framesBefore = mid3v2.isEmpty() ? QMap<QString, QString>() : mutagenFrames(mid3v2, file);

  clsID3 old;
  old.FileName(file);
  const QString oldArtist = old.Artist(), oldAlbum = old.Album(), oldYear = old.Year(),
                oldTrack = old.TrackNumber() + u'/' + old.TracksTotal(), oldComment = old.Comments();
  const int oldGenre = old.GenreID();

  // The title changed by typing, everything else as the click showed it.
  QLineEdit* title = control<QLineEdit>("txtTitle");
  title->selectAll();
  QTest::keyClicks(title, QStringLiteral("New Title"));
  QTest::mouseClick(control<QPushButton>("cmdSaveId3"), Qt::LeftButton);
  EXPECT_EQ(statusText(), "ID3 Tag Saved: 2 - Song.mp3");
  EXPECT_NE(root.read(QStringLiteral("Music/2 - Song.mp3")), before);

  clsID3 check;
  check.FileName(file);
  EXPECT_EQ(check.Title(), "New Title");
  EXPECT_EQ(check.Artist(), oldArtist);
  EXPECT_EQ(check.Album(), oldAlbum);
  EXPECT_EQ(check.Year(), oldYear);
  EXPECT_EQ(check.TrackNumber() + u'/' + check.TracksTotal(), oldTrack);
  EXPECT_EQ(check.Comments(), oldComment);
  EXPECT_EQ(check.GenreID(), oldGenre);
  EXPECT_EQ(oldTrack, "2/12");
  EXPECT_TRUE(dialogs.prompts().empty());

  // The same file as an independent reader sees it.
  if (mid3v2.isEmpty()) GTEST_SKIP() << "mid3v2 (python3-mutagen) is not installed: the second reader is not checked";
  const QMap<QString, QString> frames = mutagenFrames(mid3v2, file);
  EXPECT_EQ(frames.value(QStringLiteral("TIT2")), "New Title");
  EXPECT_EQ(frames.value(QStringLiteral("TPE1")), "Artist");
  EXPECT_EQ(frames.value(QStringLiteral("TALB")), QStringLiteral("Album ♪"));
  EXPECT_EQ(frames.value(QStringLiteral("TRCK")), "2/12");
  EXPECT_TRUE(frames.value(QStringLiteral("TYER"), frames.value(QStringLiteral("TDRC"))).startsWith("2001"));
  EXPECT_TRUE(frames.value(QStringLiteral("COMM")).endsWith("=Comment 2"))
      << frames.value(QStringLiteral("COMM")).toStdString();
  // Every other frame, the genre among them, is as it was.
  QMap<QString, QString> others = frames, othersBefore = framesBefore;
  others.remove(QStringLiteral("TIT2"));
  othersBefore.remove(QStringLiteral("TIT2"));
  EXPECT_EQ(others, othersBefore);
}

TEST_F(TagPanelAndToolsTest, ToolsMenuCommandsReachTheirHandlers) {
  auto* tools = window->menuBar()->findChild<QMenu*>(QStringLiteral("mnuTools"));
  ASSERT_NE(tools, nullptr);
  auto item = [&](const char* name) { return tools->findChild<QAction*>(QString::fromLatin1(name)); };
  auto menuOf = [&](const char* name) -> QString {
    for (QMenu* m : tools->findChildren<QMenu*>())
      if (m->actions().contains(item(name))) return m->title();
    return tools->actions().contains(item(name)) ? QString() : QStringLiteral("?");
  };

  // Commands that ask first: answered No, the question tells which command ran.
  struct Asking {
    const char* name;
    const char* caption;
    const char* submenu;
    const char* questionStart;
  } asking[] = {
      {"mnuGenerateMoods", "Generate Moods By Genre", "Generate Moods",
       "This will use info on each file in your music Library"},
      {"mnuGenerateMoodsonSelectedFiles", "Generate Moods on Selected Files", "Generate Moods",
       "This will use info on each Selected file"},
      {"mnuReScanid3TrackNumber", "ReScan ID3 Tag Track#", "File Processing", "This will Read the TrackNumber"},
      {"mnuRescanMp3Genres", "ReScan ID3 Tag Genres", "File Processing", "This will Read the Genre"},
      {"mnuRescanId3TagYears", "ReScan ID3 Tag Years", "File Processing", "This will Read the Year"},
  };
  window->ListView1->setSelected(1, true);  // the moods of the selection ask only with one
  for (const Asking& a : asking) {
    SCOPED_TRACE(a.name);
    ASSERT_NE(item(a.name), nullptr);
    EXPECT_EQ(item(a.name)->text(), a.caption);
    EXPECT_EQ(menuOf(a.name), a.submenu);
    dialogs.clear();
    dialogs.answer(ui::Answer::No);
    item(a.name)->trigger();
    ASSERT_EQ(dialogs.prompts().size(), 1u);
    EXPECT_TRUE(dialogs.prompts()[0].text.startsWith(QString::fromUtf8(a.questionStart)));
  }

  // While one library command runs (here: waits for its question), another one does nothing.
  {
    ReentrantDialogs nested;
    nested.during = item("mnuRescanMp3Genres");
    nested.answer(ui::Answer::No);
    item("mnuReScanid3TrackNumber")->trigger();
    ASSERT_EQ(nested.prompts().size(), 1u);
    EXPECT_TRUE(nested.prompts()[0].text.startsWith(QStringLiteral("This will Read the TrackNumber")));
  }
  ui::setDialogs(&dialogs);  // a scripted set uninstalls itself when it goes

  // "Check For NewFiles" adds a file that came after the start.
  ASSERT_NE(item("mnuCheckForNewFiles"), nullptr);
  EXPECT_EQ(item("mnuCheckForNewFiles")->text(), "Check For NewFiles");
  EXPECT_EQ(menuOf("mnuCheckForNewFiles"), QString());
  Mp3Tags newcomer = songTags(4);
  newcomer.artist = QStringLiteral("Newcomer");
  root.write(QStringLiteral("Music/4 - Song.mp3"), testing_support::makeMp3(newcomer));
  item("mnuCheckForNewFiles")->trigger();
  EXPECT_EQ(modDB::Get_RecordCount(), 4);
  // The pages made from the value lists know the new artist as after a start that added it.
  const QString counts = countPage(QStringLiteral("Artist"));
  EXPECT_TRUE(countsValue(counts, QStringLiteral("Newcomer"), 1)) << counts.toStdString();
  EXPECT_TRUE(countsValue(counts, QStringLiteral("Artist"), 3)) << counts.toStdString();

  // "Get Lyriced Files" lists the one track with a lyrics file beside it.
  ASSERT_NE(item("mnuGetLyricedFiles"), nullptr);
  EXPECT_EQ(item("mnuGetLyricedFiles")->text(), "Get Lyriced Files");
  EXPECT_EQ(menuOf("mnuGetLyricedFiles"), "Lyrics");
  root.write(QStringLiteral("Music/1 - Song.lrc"), "[00:01.00]la");
  item("mnuGetLyricedFiles")->trigger();
  window->ListView1->flush();
  ASSERT_EQ(window->ListView1->itemCount(), 1);
  EXPECT_EQ(window->ListView1->item(1).text, "1 - Song.mp3");

  // "Find Duplicates" on a library of different files says there are none.
  ASSERT_NE(item("mnuFindDuplicates"), nullptr);
  EXPECT_EQ(item("mnuFindDuplicates")->text(), "Find Duplicates");
  EXPECT_EQ(menuOf("mnuFindDuplicates"), QString());
  dialogs.clear();
  item("mnuFindDuplicates")->trigger();
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].text, "No Duplicate Files in Database.");

  // "Setup Music Folders" opens the window again, without blocking, once at a time.
  ASSERT_NE(item("mnuSetupMusicFolders"), nullptr);
  EXPECT_EQ(item("mnuSetupMusicFolders")->text(), "Setup Music Folders");
  item("mnuSetupMusicFolders")->trigger();
  item("mnuSetupMusicFolders")->trigger();
  const QList<frmSetupMusicDb*> setups = window->findChildren<frmSetupMusicDb*>();
  ASSERT_EQ(setups.size(), 1);
  frmSetupMusicDb* setup = setups.first();
  EXPECT_TRUE(setup->isVisible());
  EXPECT_FALSE(setup->isModal());
  EXPECT_EQ(setup->txtFolder[0]->text(), root.file(QStringLiteral("Music/")));
  QTest::keyClick(setup, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window->findChildren<frmSetupMusicDb*>().isEmpty());
}

TEST_F(TagPanelAndToolsTest, PropertiesShowsTheSelectedFile) {
  QAction* properties = window->mnuPopup->mnuProperties;
  EXPECT_EQ(properties->text(), "Properties");
  const int row = rowOf(QStringLiteral("3 - Song.mp3"));
  clickRow(row);
  properties->trigger();
  const QList<FilePropertiesDialog*> shown = window->findChildren<FilePropertiesDialog*>();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown.first()->lblPath->text(), root.file(QStringLiteral("Music/3 - Song.mp3")));
  shown.first()->close();

  // A file that has gone shows nothing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QFile::remove(root.file(QStringLiteral("Music/3 - Song.mp3")));
  properties->trigger();
  EXPECT_TRUE(window->findChildren<FilePropertiesDialog*>().isEmpty());
  EXPECT_TRUE(dialogs.prompts().empty());
}

}  // namespace
