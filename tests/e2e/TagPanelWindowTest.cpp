// The loaded main window's tag and detail panel as a user meets it: a click on a row shows the
// tag, statistics, lyrics state, details and the folder's cover; Save without edits leaves the
// file alone; stars, a mood icon, the keypad's plus and "All" for the artist change the
// selected tracks.

#include "platform/ui/ReportListView.h"
#include "browser/modListview.h"
#include "core/modFileFunctions.h"
#include "library/modDB.h"
#include "library/modDB_Moods.h"
#include "library/modDB_Stats.h"
#include "mainwindow/frmMain.h"
#include "tags/clsID3.h"
#include "tests/e2e/LoadedWindow.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ScriptedDialogs.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace {

// A fixture of three tagged files in one album folder, with lyrics, cover and skin icons beside
// them, all on disk before the window loads. The test then drives the real controls and checks
// each effect in the panel's labels, in the library and, for the tags, in the files.
class TagPanelWindowTest : public testing_support::LoadedWindowTest {
protected:
  void SetUp() override {
    for (int i = 1; i <= 3; ++i) {
      testing_support::Mp3Tags t;
      t.title = QStringLiteral("Song %1").arg(i);
      t.artist = QStringLiteral("Artist");
      t.album = QStringLiteral("Album");
      t.year = QStringLiteral("2001");
      t.genre = QStringLiteral("(17)");
      t.track = QString::number(i);
      t.frames = 20;
      root.write(QStringLiteral("Music/Album/%1 - Song.mp3").arg(i), testing_support::makeMp3(t));
    }
    // Only the first track gets lyrics, a file of the same base name, so "Lyrics Ready" is
    // expected for that row.
    root.write(QStringLiteral("Music/Album/1 - Song.lrc"), "[00:01.00]Words\r\n");
    QImage cover(16, 16, QImage::Format_RGB32);
    cover.fill(Qt::darkGreen);
    QDir().mkpath(root.file(QStringLiteral("Music/Album")));
    // A fatal failure here leaves SetUp before the window loads, and the test body is then
    // skipped.
    ASSERT_TRUE(cover.save(root.file(QStringLiteral("Music/Album/folder.jpg"))));
    // QFile::copy creates no folders, so this one must exist before the icons are copied.
    QDir().mkpath(root.file(QStringLiteral("skins")));
    for (const char* name : {"ratingicon1.gif", "ratingicon2.gif", "mood1.gif", "mood2.gif"})
      QFile::copy(QStringLiteral(VEXO_SKINS_DIR "/") + QLatin1String(name),
                  root.file(QStringLiteral("skins/")) + QLatin1String(name));
    loadWindow(3);
  }

  QString labelText(const char* name) { return control<QLabel>(name)->text(); }
  // Several labels share one object name. The order of this list is not a promise about their
  // place on screen, so a caller that needs the nth one sorts by the "index" property.
  QList<QLabel*> images(const char* name) { return window->findChildren<QLabel*>(QString::fromLatin1(name)); }
  // Reads the library row itself, so a change that reached only the file's tag is noticed. A
  // missing id gives an empty string, which fails the comparison.
  QString artistColumn(int id) {
    db::Recordset rs = modDB::MusicDB.openRecordset(QStringLiteral("select artist from mytable where id = ") +
                                                    QString::number(id));
    return rs.eof() ? QString() : rs.value(QStringLiteral("artist")).toString();
  }

  // Built with the fixture, before SetUp loads the window.
  testing_support::ScriptedDialogs dialogs;
};

// The steps build on each other: the rating given by the star is read again after the mood and the
// keypad's plus, so their order matters.
TEST_F(TagPanelWindowTest, ClickSaveRateSetMoodAndSetArtistForAll) {
  // The start leaves the details empty and the stars hidden.
  EXPECT_TRUE(labelText("lblPlaycount").isEmpty());
  for (QLabel* star : images("imgRating")) EXPECT_FALSE(star->isVisible());

  const QString name = QStringLiteral("1 - Song.mp3");
  const QString file = root.file(QStringLiteral("Music/Album/") + name);
  // Taken before the first click, so a write caused by merely showing the tag would be noticed
  // too.
  const QByteArray before = root.read(QStringLiteral("Music/Album/") + name);
  const int row = rowOf(name);
  ASSERT_NE(row, 0);
  clickRow(row);
  EXPECT_EQ(control<QLineEdit>("txtTitle")->text(), "Song 1");
  EXPECT_EQ(control<QLineEdit>("txtArtist")->text(), "Artist");
  EXPECT_EQ(control<QLineEdit>("txtAlbum")->text(), "Album");
  EXPECT_EQ(control<QLineEdit>("txtYear")->text(), "2001");
  EXPECT_EQ(control<QLineEdit>("txtFilePath")->text(), file);
  EXPECT_EQ(labelText("lblPlaycount"), "Playcount: 0");
  EXPECT_EQ(labelText("lblLyricState"), "Lyrics Ready");
  // The expected text comes from the program's own formatter, so this checks which file's size is
  // shown, not how it is written.
  EXPECT_EQ(labelText("lblFileSize"), modFileFunctions::GetFileSize(file));
  // The month name follows the default locale, so the expected text is built with it rather than
  // fixed in English.
  EXPECT_EQ(labelText("lblFileDate"), QLocale().toString(QFileInfo(file).lastModified(), QStringLiteral("dd MMM yy")));
  EXPECT_EQ(labelText("lblBitrate"), "128Kbit");
  EXPECT_EQ(labelText("lblRateTrack"), "Rating: NotRated");
  auto* cover = control<QLabel>("imgAlbumCover");
  EXPECT_TRUE(cover->isVisible());
  // The tooltip tells which picture was chosen; the pixmap check after it tells that the picture
  // could be read.
  EXPECT_EQ(cover->toolTip(), root.file(QStringLiteral("Music/Album/folder.jpg")));
  EXPECT_FALSE(cover->pixmap().isNull());
  for (QLabel* star : images("imgRating")) EXPECT_TRUE(star->isVisible());

  // Save without an edit: the file stays byte for byte.
  QTest::mouseClick(control<QPushButton>("cmdSaveId3"), Qt::LeftButton);
  EXPECT_EQ(statusText(), QStringLiteral("ID3 Tag Unchanged: ") + name);
  EXPECT_EQ(root.read(QStringLiteral("Music/Album/") + name), before);

  // The third star with the three rows selected.
  window->ListView1->selectAll();
  QList<QLabel*> stars = images("imgRating");
  std::sort(stars.begin(), stars.end(),
            [](QLabel* a, QLabel* b) { return a->property("index").toInt() < b->property("index").toInt(); });
  // Stops the test before stars[2] could read past the end of a shorter list.
  ASSERT_EQ(stars.size(), 6);
  QTest::mouseClick(stars[2], Qt::LeftButton);
  // The star at position 2 stands for rating 3, and one click must reach all three selected ids.
  for (int id = 1; id <= 3; ++id) EXPECT_EQ(modDB::Get_Stat(QStringLiteral("rating"), id), 3) << id;
  EXPECT_EQ(labelText("lblRateTrack"), "Rating: Average");
  EXPECT_EQ(statusText(), "Rated 3 Tracks to Average");

  // A mood icon for the clicked track, then the keypad's plus makes it a favourite.
  clickRow(row);
  const int id = modListview::Get_SelectedID();
  ASSERT_NE(id, 0);
  QList<QLabel*> moods = images("imgMood");
  std::sort(moods.begin(), moods.end(),
            [](QLabel* a, QLabel* b) { return a->property("index").toInt() < b->property("index").toInt(); });
  QTest::mouseClick(moods[2], Qt::LeftButton);
  EXPECT_EQ(modDB::Get_Mood(id), 3);
  EXPECT_EQ(labelText("lblMood"), "Mood: Mellow");
  // The modifier marks the key as the keypad's plus, not the one on the main keys.
  QTest::keyClick(window->ListView1, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(modDB::Get_Stat(QStringLiteral("fav"), id), 1);
  // Setting the favourite must leave the earlier rating of 3 in place.
  EXPECT_EQ(modDB::Get_Stat(QStringLiteral("rating"), id), 3);
  EXPECT_EQ(labelText("lblFavState"), "Favorite: Yes");

  // "All" beside the artist: every selected file's tag and library row.
  window->ListView1->selectAll();
  // The answer is queued first because the prompt comes up while the click is still being handled.
  dialogs.answerText(QStringLiteral("New Artist"));
  QTest::mouseClick(control<QPushButton>("cmdSetArtist"), Qt::LeftButton);
  ASSERT_FALSE(dialogs.prompts().empty());
  EXPECT_EQ(dialogs.prompts().back().title, "Enter Artist");
  for (int i = 1; i <= 3; ++i) {
    clsID3 tag;
    tag.FileName(root.file(QStringLiteral("Music/Album/%1 - Song.mp3").arg(i)));
    EXPECT_EQ(tag.Artist(), "New Artist") << i;
    // The title must survive the save: only the artist was to change.
    EXPECT_EQ(tag.Title(), QStringLiteral("Song %1").arg(i));
    EXPECT_EQ(artistColumn(i), "New Artist") << i;
  }
}

}  // namespace
