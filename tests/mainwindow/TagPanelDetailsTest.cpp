// The tag and detail panel over a small library of generated MP3 files: what a row click
// shows and stores, the cover look-up, the buttons that fill the boxes, the web look-ups, and
// the ratings, moods and favourites of the selected tracks.

#include "tests/mainwindow/BrowsingFixture.h"

#include "browser/TrackPopupMenu.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/modDB_Moods.h"
#include "library/modDB_Stats.h"
#include "mainwindow/modGeneralPanel.h"
#include "tags/clsID3.h"
#include "tests/library/GeneratedMp3.h"
#include "tests/support/ShownText.h"
#include "tests/support/TempRoot.h"
#include "tests/support/UrlRecorder.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

using testing_support::drawnCaption;
using testing_support::Mp3Tags;
using testing_support::shownLabel;
using testing_support::shownToolTip;

namespace {

Mp3Tags tagsOf(const QString& title, const QString& artist = QStringLiteral("Artist")) {
  Mp3Tags t;
  t.title = title;
  t.artist = artist;
  t.album = QStringLiteral("Album");
  t.year = QStringLiteral("1999");
  t.genre = QStringLiteral("(17)");
  t.track = QStringLiteral("3/12");
  t.frames = 20;
  return t;
}

struct Stats {
  int playcount = 0, rating = 0, fav = 0;
};

class TagPanelDetailsTest : public testing_support::BrowsingTest {
protected:
  void SetUp() override {
    BrowsingTest::SetUp();
    // The stars and mood icons as the program ships them.
    QDir().mkpath(root.file(QStringLiteral("skins")));
    for (const char* name : {"ratingicon1.gif", "ratingicon2.gif", "mood1.gif", "mood2.gif"})
      QFile::copy(QStringLiteral(VEXO_SKINS_DIR "/") + QLatin1String(name),
                  root.file(QStringLiteral("skins/")) + QLatin1String(name));
    window.Setup_Ratings();
    window.Setup_moods();
    window.Clear_Labels();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // A library track with a generated MP3 at the path; stats null: no statistics row; mood -1:
  // Null. Answers the id.
  int addMp3(const QString& path, const Mp3Tags& tags, std::optional<Stats> stats = Stats(), int mood = -1) {
    return addFile(path, testing_support::makeMp3(tags), tags, stats, mood);
  }
  int addFile(const QString& path, const QByteArray& bytes, const Mp3Tags& tags, std::optional<Stats> stats = Stats(),
              int mood = -1) {
    const int id = ++lastId;
    const QString file = root.write(path, bytes);
    modDB::MusicDB.execute(QStringLiteral("insert into mytable (ID, File, Artist, Track, Album, Genre, mood) values "
                                          "(%1, %2, %3, %4, 'Album', 'Rock', %5)")
                               .arg(id)
                               .arg(db::sqlQuote(file), db::sqlQuote(tags.artist), db::sqlQuote(tags.title),
                                    mood < 0 ? QStringLiteral("Null") : QString::number(mood)));
    if (stats)
      modDB::MusicDB.execute(QStringLiteral("insert into tester_statstable values(%1, %2, %3, %4)")
                                 .arg(id)
                                 .arg(stats->playcount)
                                 .arg(stats->rating)
                                 .arg(stats->fav));
    files << file;
    return id;
  }
  // Lists the library (plus, when given, one file that is not in it) in id order.
  void listAll(const QString& outsideFile = QString()) {
    modDB::Get_SQLResults(QStringLiteral("select * from mytable order by id"));
    if (!outsideFile.isEmpty()) {
      RecordInfo outside;
      outside.id = 0;
      outside.file = outsideFile;
      modDB::ResultRecords.append(outside);
    }
    modListview::Display_SQLResults();
    window.ListView1->flush();
  }
  void clickRow(int row, Qt::KeyboardModifiers keys = {}) {
    const QModelIndex index = window.ListView1->model()->index(row - 1, 0);
    QTest::mouseClick(window.ListView1->viewport(), Qt::LeftButton, keys,
                      window.ListView1->visualRect(index).center());
  }
  void selectOnly(const QVector<int>& rows) {
    window.ListView1->clearSelection();
    selectRows(rows);
  }
  int stat(const char* name, int id) { return modDB::Get_Stat(QString::fromLatin1(name), id); }
  // How many of the six images show the picture of that file under skins/.
  int showing(const QVector<QLabel*>& images, const char* picture) {
    const QImage wanted = QPixmap(root.file(QStringLiteral("skins/")) + QLatin1String(picture)).toImage();
    EXPECT_FALSE(wanted.isNull()) << picture;
    int n = 0;
    for (QLabel* image : images)
      if (image->isVisible() && image->pixmap().toImage() == wanted) ++n;
    return n;
  }
  int filledStars() { return showing(window.imgRating, "ratingicon1.gif"); }
  int moodIconsOn() { return showing(window.imgMood, "mood1.gif"); }
};

TEST_F(TagPanelDetailsTest, RowClickShowsStatisticsDetailsAndTag) {
  const int rated = addMp3(QStringLiteral("music/rated.mp3"), tagsOf(QStringLiteral("Rated")), Stats{7, 4, 1}, 5);
  const int fresh = addMp3(QStringLiteral("music/fresh.mp3"), tagsOf(QStringLiteral("Fresh")), std::nullopt);
  root.write(QStringLiteral("music/rated.lrc"), "[00:01.00]la");
  listAll();
  for (QLabel* star : window.imgRating) EXPECT_FALSE(star->isVisible());  // until the first click

  clickRow(1);
  EXPECT_EQ(window.txtFilePath->text(), fileOf(rated));
  EXPECT_EQ(window.txtTitle->text(), "Rated");
  EXPECT_EQ(window.lblPlaycount->text(), "Playcount: 7");
  EXPECT_EQ(window.lblFavState->text(), "Favourite: YES");
  EXPECT_EQ(window.lblFavState->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(window.lblLyricState->text(), "Lyrics Ready");
  EXPECT_EQ(window.lblRateTrack->text(), "Rating: Good");
  EXPECT_EQ(filledStars(), 4);
  EXPECT_EQ(window.lblMood->text(), "Mood: Upbeat");
  EXPECT_EQ(moodIconsOn(), 5);
  EXPECT_EQ(window.lblFileSize->text(), modFileFunctions::GetFileSize(fileOf(rated)));
  EXPECT_EQ(window.lblFileDate->text(),
            QLocale().toString(QFileInfo(fileOf(rated)).lastModified(), QStringLiteral("dd MMM yy")));
  EXPECT_EQ(window.lblBitrate->text(), "128Kbit");
  EXPECT_EQ(window.lblFreq->text(), "44100 Hz");
  EXPECT_FALSE(window.lblMode->text().isEmpty());

  // A track without statistics gets its row of zeros, and an empty mood is stored as 0.
  ASSERT_FALSE(modDB::Get_TrackStats(fresh).hasStats);
  clickRow(2);
  EXPECT_EQ(window.txtTitle->text(), "Fresh");
  ASSERT_TRUE(modDB::Get_TrackStats(fresh).hasStats);
  EXPECT_EQ(stat("playcount", fresh), 0);
  EXPECT_EQ(stat("rating", fresh), 0);
  EXPECT_EQ(stat("fav", fresh), 0);
  EXPECT_EQ(modDB::Get_Mood(fresh), 0);
  EXPECT_EQ(window.lblFavState->text(), "Favourite: No");
  EXPECT_EQ(window.lblLyricState->text(), "NO Lyrics");
  EXPECT_EQ(window.lblRateTrack->text(), "Rating: NotRated");
  EXPECT_EQ(filledStars(), 0);
  EXPECT_EQ(window.lblMood->text(), "Mood: None");
}

// A detail label that the quick scan of a file cannot fill shows nothing, never the value of the
// file clicked before it.
TEST_F(TagPanelDetailsTest, DetailLabelsShowNothingOfTheFileShownBefore) {
  Mp3Tags full = tagsOf(QStringLiteral("Full"));
  full.frames = 300;  // a few seconds at 128 kbit/s
  addMp3(QStringLiteral("music/full.mp3"), full);
  // The first frame header of MPEG 1 Layer III at 128 kbit/s, 44100 Hz, with a Xing header of
  // that many frames where the scan looks for it.
  const auto xing = [](quint8 frames, int size) {
    QByteArray bytes("\xFF\xFB\x90\x44", 4);
    bytes.append(32, '\0');
    bytes.append("Xing");
    bytes.append(QByteArray("\0\0\0\x0F\0\0\0", 7)).append(char(frames));
    return bytes.leftJustified(size, '\0');
  };
  struct Row {
    const char* name;
    QByteArray bytes;
    const char *bitRate, *frequency, *mode, *duration;
  };
  std::vector<Row> rows = {
      {"Xing header of 6 frames", xing(6, 2869), "146 Kbit (VBR)", "44100 Hz", "Joint Stereo", "00:00"},
      {"Xing header of 95 frames", xing(95, 8000), "64 Kbit (VBR)", "44100 Hz", "Joint Stereo", "00:01"},
      {"Xing header of no frame", xing(0, 2000), "", "44100 Hz", "Joint Stereo", "00:00"},
      {"no frame header", QByteArray(5000, '\x01'), "", "", "", ""},
      // No rate in the header: no rate and no length, the other details shown.
      {"MPEG 2 bit-rate index 0 (no length)", QByteArray("\xFF\xF3\x00\x00", 4).leftJustified(1000, '\0'), "",
       "22050 Hz", "Stereo", ""},
  };
  // The shared sample whose Xing header counts 6 frames, where the samples are at hand.
  const QString samples = testing_support::testDataFolder(QStringLiteral("mp3/mp3agic"));
  if (QFile sampleFile(samples + QStringLiteral("/notags.mp3")); !samples.isEmpty() && sampleFile.open(QIODevice::ReadOnly))
    rows.push_back({"the shared sample notags.mp3", sampleFile.readAll(), "146 Kbit (VBR)", "44100 Hz", "Joint Stereo",
                    "00:00"});
  for (const Row& row : rows) addFile(QStringLiteral("music/%1.mp3").arg(QLatin1String(row.name)), row.bytes, tagsOf("x"));
  listAll();

  clickRow(1);
  const QString fullLength = window.lblDuration->text();
  ASSERT_NE(fullLength, "00:00");
  ASSERT_FALSE(fullLength.isEmpty());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    clickRow(1);
    ASSERT_EQ(window.lblDuration->text(), fullLength);
    clickRow(int(i) + 2);
    ASSERT_EQ(window.TagPanelFile(), fileOf(int(i) + 2));
    EXPECT_EQ(window.lblBitrate->text(), rows[i].bitRate);
    EXPECT_EQ(window.lblFreq->text(), rows[i].frequency);
    EXPECT_EQ(window.lblMode->text(), rows[i].mode);
    EXPECT_EQ(window.lblDuration->text(), rows[i].duration);
    EXPECT_EQ(window.lblFileSize->text(), modFileFunctions::GetFileSize(fileOf(int(i) + 2)));
  }
}

TEST_F(TagPanelDetailsTest, ClicksThatKeepThePanel) {
  addMp3(QStringLiteral("music/a.mp3"), tagsOf(QStringLiteral("Title A")));
  addMp3(QStringLiteral("music/b.mp3"), tagsOf(QStringLiteral("Title B")));
  addMp3(QStringLiteral("music/gone.mp3"), tagsOf(QStringLiteral("Gone")));
  addMp3(QStringLiteral("music/empty.mp3"), tagsOf(QStringLiteral("Empty")));
  listAll();
  QFile::remove(fileOf(3));
  root.write(QStringLiteral("music/empty.mp3"), QByteArray());
  const QByteArray beforeA = root.read(QStringLiteral("music/a.mp3"));
  const QByteArray beforeB = root.read(QStringLiteral("music/b.mp3"));

  struct Case {
    const char* name;
    int row;
    Qt::KeyboardModifiers keys;
  } cases[] = {{"Ctrl held", 2, Qt::ControlModifier},
               {"Shift held", 2, Qt::ShiftModifier},
               {"file gone", 3, {}},
               {"file of 0 bytes", 4, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clickRow(1);
    ASSERT_EQ(window.TagPanelFile(), fileOf(1));
    clickRow(c.row, c.keys);
    EXPECT_EQ(window.TagPanelFile(), fileOf(1));
    EXPECT_EQ(window.txtTitle->text(), "Title A");
    EXPECT_EQ(window.txtFilePath->text(), fileOf(1));
    EXPECT_EQ(window.lblPlaycount->text(), "Playcount: 0");
  }

  // A Ctrl-click that leaves only b selected while the panel shows a: Save writes nothing.
  clickRow(1);
  clickRow(2, Qt::ControlModifier);
  clickRow(1, Qt::ControlModifier);
  ASSERT_EQ(window.ListView1->selectedItemIndexes(), QVector<int>{2});
  window.txtTitle->setText(QStringLiteral("Meant for A"));
  QTest::mouseClick(window.cmdSaveId3, Qt::LeftButton);
  EXPECT_EQ(status(), "Nothing Saved: click a single file to show its ID3 Tag first.");
  EXPECT_EQ(root.read(QStringLiteral("music/a.mp3")), beforeA);
  EXPECT_EQ(root.read(QStringLiteral("music/b.mp3")), beforeB);
}

TEST_F(TagPanelDetailsTest, AFileOutsideTheLibraryShowsDetailsAndTagOnly) {
  const int a = addMp3(QStringLiteral("music/a.mp3"), tagsOf(QStringLiteral("Title A")));
  root.write(QStringLiteral("music/folder.jpg"), QByteArray());  // replaced below
  QImage cover(8, 8, QImage::Format_RGB32);
  cover.fill(Qt::blue);
  // PNG bytes under the .jpg name: pictures are read by their content, and the JPEG writer's
  // library upsets the leak checker's tracer at exit under the sanitizers.
  ASSERT_TRUE(cover.save(root.file(QStringLiteral("music/folder.jpg")), "PNG"));
  const QString outside = root.write(QStringLiteral("elsewhere/x.mp3"), testing_support::makeMp3(tagsOf("Outside")));
  listAll(outside);

  clickRow(1);
  EXPECT_TRUE(window.imgAlbumCover->isVisible());
  EXPECT_EQ(window.imgAlbumCover->toolTip(), root.file(QStringLiteral("music/folder.jpg")));
  clickRow(2);
  EXPECT_EQ(window.txtTitle->text(), "Outside");
  EXPECT_EQ(window.txtFilePath->text(), outside);
  EXPECT_EQ(window.lblBitrate->text(), "128Kbit");
  EXPECT_EQ(window.lblRateTrack->text(), "Rating: NotRated");
  // No statistics row made for id 0, and the cover is its own folder's: none, not the last one.
  EXPECT_FALSE(window.imgAlbumCover->isVisible());
  EXPECT_TRUE(window.imgAlbumCover->toolTip().isEmpty());
  EXPECT_FALSE(modDB::Get_TrackStats(0).hasStats);
  EXPECT_TRUE(modDB::Get_TrackStats(a).hasStats);
}

TEST_F(TagPanelDetailsTest, CoverPictureBesideTheFile) {
  struct Case {
    const char* name;
    QStringList pictures;  // non-empty files; a name ending in "!" is written empty
    const char* found;
  } cases[] = {
      {"named after the folder wins", {"Abba.jpg", "cover.jpg", "folder.jpg"}, "Abba.jpg"},
      {"cover.jpg before folder.jpg", {"cover.jpg", "folder.jpg"}, "cover.jpg"},
      {"folder.jpg last", {"folder.jpg"}, "folder.jpg"},
      {"an empty cover.jpg is skipped", {"cover.jpg!", "folder.jpg"}, "folder.jpg"},
      {"names found whatever their case", {"Cover.JPG"}, "Cover.JPG"},
      {"none", {"front.jpg"}, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = QStringLiteral("case%1/Abba/").arg(++n);
    for (QString picture : c.pictures) {
      const bool empty = picture.endsWith(u'!');
      if (empty) picture.chop(1);
      root.write(folder + picture, empty ? QByteArray() : QByteArray("jpeg"));
    }
    const QString mp3 = root.write(folder + QStringLiteral("song.mp3"), QByteArray("x"));
    const QString expected = *c.found ? root.file(folder + QLatin1String(c.found)) : QString();
    EXPECT_EQ(modGeneral::Show_AlbumCover(mp3), expected);
  }
}

TEST_F(TagPanelDetailsTest, YearForAllSelectedFilesTakesFourDigitsOnly) {
  addMp3(QStringLiteral("music/a.mp3"), tagsOf(QStringLiteral("Title A")));
  listAll();
  selectOnly({1});
  struct Case {
    const char* typed;
    bool accepted;
  } cases[] = {{"99", false}, {"199a", false}, {"19999", false}, {"1e10", false},
               {" 199", false}, {"", false}, {"2004", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    testing_support::ScriptedDialogs dialogs;
    window.SetAllValue.clear();
    dialogs.answerText(QString::fromLatin1(c.typed));
    window.cmdSetYear_Click();
    ASSERT_GE(dialogs.prompts().size(), 1u);
    EXPECT_EQ(dialogs.prompts()[0].text, "Enter year to Set for all selected files.");
    EXPECT_EQ(dialogs.prompts()[0].title, "Enter Year");
    EXPECT_EQ(window.SetAllValue, c.accepted ? QString::fromLatin1(c.typed) : QString());
    clsID3 tag;
    tag.FileName(fileOf(1));
    EXPECT_EQ(tag.Year(), c.accepted ? "2004" : "1999");
  }
}

TEST_F(TagPanelDetailsTest, AutoGenreCyclesThroughTheArtistsGenres) {
  root.write(QStringLiteral("vexoartistgenre.ini"),
             "[Band]\r\nGenre=Rock,Pop\r\n[Odd]\r\nGenre=Zzzz\r\n[Other]\r\nGenre=Jazz,Rock\r\n");
  window.Fill_GenreCombo();
  window.txtArtist->setText(QStringLiteral(" Band "));
  QStringList shown;
  for (int i = 0; i < 4; ++i) {
    window.cmdAutoGenre_Click();
    shown << window.cboGenre->currentText();
  }
  EXPECT_EQ(shown, (QStringList{"Rock", "Pop", "Pop", "Rock"}));

  // A genre no genre name contains leaves the box; another artist starts at its first genre.
  window.txtArtist->setText(QStringLiteral("Odd"));
  window.cmdAutoGenre_Click();
  EXPECT_EQ(window.cboGenre->currentText(), "Rock");
  window.txtArtist->setText(QStringLiteral("Other"));
  window.cmdAutoGenre_Click();
  EXPECT_EQ(window.cboGenre->currentText(), "Jazz");
  window.txtArtist->setText(QStringLiteral("Nobody"));
  window.cmdAutoGenre_Click();
  EXPECT_EQ(window.cboGenre->currentText(), "Jazz");
}

TEST_F(TagPanelDetailsTest, FileNameButtonsFillTheBoxes) {
  Mp3Tags t = tagsOf(QStringLiteral("Old"));
  t.track.clear();
  t.year.clear();
  addMp3(QStringLiteral("music/Band - Tune - Record.mp3"), t);
  // The track number comes from the file's name; its folders' digit pairs are no track's.
  addMp3(QStringLiteral("music/Disc 12/2004/07 Other.mp3"), tagsOf(QStringLiteral("Other")));
  listAll();
  clickRow(1);

  // Each click shows the next arrangement; the seventh starts again.
  const char* expected[][3] = {{"Tune", "Band", "Record"}, {"Record", "Tune", "Band"}, {"Tune", "Band", "Record"},
                               {"Tune", "Record", "Band"}, {"Band", "Record", "Tune"}, {"Band", "Tune", "Record"},
                               {"Tune", "Band", "Record"}};
  int click = 0;
  for (const auto& e : expected) {
    SCOPED_TRACE(++click);
    window.cmdParseFilename_Click();
    EXPECT_EQ(window.txtArtist->text(), e[0]);
    EXPECT_EQ(window.txtTitle->text(), e[1]);
    EXPECT_EQ(window.txtAlbum->text(), e[2]);
  }
  // The empty year came from the file date; the track box is left alone without a number.
  EXPECT_EQ(window.txtYear->text(), QFileInfo(fileOf(1)).lastModified().toString(QStringLiteral("yyyy")));
  EXPECT_TRUE(window.txtTrackNum->text().isEmpty());

  clickRow(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.txtFilePath->text() == fileOf(2); })) << "row 2 never showed";
  window.cmdGetTrackNum_Click();
  EXPECT_EQ(window.txtTrackNum->text(), "7");
}

TEST_F(TagPanelDetailsTest, WebLookUpsEncodeWhatTheyAskFor) {
  testing_support::UrlRecorder recorder;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
  window.txtArtist->setText(QStringLiteral("AC/DC & Friends #1"));
  window.txtTitle->setText(QStringLiteral("Rock + Roll 100%"));
  QTest::mouseClick(window.cmdYouTube, Qt::LeftButton);
  QTest::mouseClick(window.cmdWiki, Qt::LeftButton);
  window.txtArtist->clear();
  window.txtTitle->clear();
  QTest::mouseClick(window.cmdWiki, Qt::LeftButton);     // nothing for an empty artist
  QTest::mouseClick(window.cmdYouTube, Qt::LeftButton);  // " - " still searches
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

  ASSERT_EQ(recorder.opened.size(), 3);
  const QUrl video = recorder.opened[0];
  EXPECT_EQ(video.host(), "www.youtube.com");
  EXPECT_EQ(video.path(), "/results");
  EXPECT_TRUE(video.fragment().isEmpty());
  const QUrlQuery query(video);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("search_query"), QUrl::FullyDecoded),
            "AC/DC & Friends #1 - Rock + Roll 100%");
  EXPECT_EQ(query.queryItemValue(QStringLiteral("aq")), "f");
  const QUrl article = recorder.opened[1];
  EXPECT_EQ(article.host(), "en.wikipedia.org");
  EXPECT_EQ(article.path(QUrl::FullyDecoded), "/wiki/AC/DC & Friends #1");
  EXPECT_TRUE(article.fragment().isEmpty());
  EXPECT_EQ(QUrlQuery(recorder.opened[2]).queryItemValue(QStringLiteral("search_query"), QUrl::FullyDecoded), " - ");
}

TEST_F(TagPanelDetailsTest, StarsAndPopupRateTheSelection) {
  for (int i = 1; i <= 3; ++i) addMp3(QStringLiteral("music/%1.mp3").arg(i), tagsOf(QStringLiteral("T%1").arg(i)));
  const QString outside = root.write(QStringLiteral("elsewhere/x.mp3"), testing_support::makeMp3(tagsOf("Outside")));
  listAll(outside);

  // The third star with three rows and a file outside the library selected.
  clickRow(1);
  selectOnly({1, 2, 3, 4});
  QTest::mouseClick(window.imgRating[2], Qt::LeftButton);
  for (int id = 1; id <= 3; ++id) EXPECT_EQ(stat("rating", id), 3) << id;
  EXPECT_EQ(filledStars(), 3);
  EXPECT_EQ(window.lblRateTrack->text(), "Rating: Average");
  // The count is of what was stored: the file outside the library has no rating to store.
  EXPECT_EQ(status(), "Rated 3 Tracks to Average");

  // The popup's "Good" on two rows: stored, the stars left as they were.
  selectOnly({1, 2});
  ASSERT_EQ(window.mnuPopup->mnRateTrack[3]->text(), "Good");
  window.mnuPopup->mnRateTrack[3]->trigger();
  EXPECT_EQ(stat("rating", 1), 4);
  EXPECT_EQ(stat("rating", 2), 4);
  EXPECT_EQ(stat("rating", 3), 3);
  EXPECT_EQ(filledStars(), 3);
  EXPECT_EQ(status(), "Rated 2 Tracks to Good");

  // Hover texts of the stars and icons.
  // The pointer is where an earlier window of the same place left it (a repeated run): it comes
  // from elsewhere, so that it arrives over the star.
  QTest::mouseMove(window.lblRateTrack);
  QTest::mouseMove(window.imgRating[5]);
  EXPECT_EQ(status(), "Set Rating to Classic for selected files.");
  EXPECT_EQ(window.imgMood[0]->toolTip(), "Click to set Mood to Aggressive");
}

TEST_F(TagPanelDetailsTest, FavouritesAndTheKeypadKeys) {
  const int unrated = addMp3(QStringLiteral("music/a.mp3"), tagsOf("A"), Stats{0, 0, 0});
  const int rated = addMp3(QStringLiteral("music/b.mp3"), tagsOf("B"), Stats{0, 5, 0});
  const int other = addMp3(QStringLiteral("music/c.mp3"), tagsOf("C"), Stats{0, 0, 1});
  listAll();
  selectOnly({1, 2});
  QTest::keyClick(window.ListView1, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(stat("fav", unrated), 1);
  EXPECT_EQ(stat("fav", rated), 1);
  EXPECT_EQ(stat("rating", unrated), 3);  // a favourite is at least average
  EXPECT_EQ(stat("rating", rated), 5);
  EXPECT_EQ(window.lblFavState->text(), "Favorite: Yes");

  // Keypad minus: out of the favourites, ratings kept, and the favourites shown.
  selectOnly({2});
  QTest::keyClick(window.ListView1, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(stat("fav", rated), 0);
  EXPECT_EQ(stat("rating", rated), 5);
  EXPECT_EQ(listedSet(), (QSet<int>{unrated, other}));
}

TEST_F(TagPanelDetailsTest, MoodIconsSetAndResetTheMood) {
  addMp3(QStringLiteral("music/a.mp3"), tagsOf("A"), Stats(), 2);
  addMp3(QStringLiteral("music/b.mp3"), tagsOf("B"), Stats(), 5);
  listAll();
  clickRow(1);
  selectOnly({1, 2});
  testing_support::ScriptedDialogs dialogs;

  // The icon of the current mood asks; No applies it to the whole selection again.
  dialogs.answer(ui::Answer::No);
  QTest::mouseClick(window.imgMood[1], Qt::LeftButton);
  ASSERT_EQ(dialogs.prompts().size(), 1u);
  EXPECT_EQ(dialogs.prompts()[0].title, "Reset Mood");
  EXPECT_EQ(dialogs.prompts()[0].text, "The mood is already Sad\r\n\r\nDo you want to reset the mood to 0?");
  EXPECT_EQ(modDB::Get_Mood(1), 2);
  EXPECT_EQ(modDB::Get_Mood(2), 2);
  EXPECT_EQ(window.lblMood->text(), "Mood: Sad");
  EXPECT_EQ(moodIconsOn(), 2);

  // Yes: the selected row's mood goes back to 0, the others keep theirs.
  selectOnly({1});
  dialogs.answer(ui::Answer::Yes);
  QTest::mouseClick(window.imgMood[1], Qt::LeftButton);
  EXPECT_EQ(modDB::Get_Mood(1), 0);
  EXPECT_EQ(modDB::Get_Mood(2), 2);
  EXPECT_EQ(window.lblMood->text(), "Mood: None");

  // Another icon: no question, stored for the selection.
  QTest::mouseClick(window.imgMood[5], Qt::LeftButton);
  EXPECT_EQ(dialogs.prompts().size(), 2u);
  EXPECT_EQ(modDB::Get_Mood(1), 6);
  EXPECT_EQ(window.lblMood->text(), "Mood: Happy");
}

}  // namespace

TEST_F(TagPanelDetailsTest, NamesShowAsTheyAreInTheCoverWikiFindByAndMoodTexts) {
  const QStringList names = testing_support::awkwardNames();
  for (const QString& name : names) {
    const QString folder = QStringLiteral("music/") + name + u'/';
    QImage cover(8, 8, QImage::Format_RGB32);
    cover.fill(Qt::blue);
    ASSERT_TRUE(QDir().mkpath(root.file(folder)));
    ASSERT_TRUE(cover.save(root.file(folder + QStringLiteral("folder.jpg")), "PNG"));
    addMp3(folder + QStringLiteral("a.mp3"), tagsOf(name, name));
  }
  listAll();
  const QStringList moods = app::MoodNames, ratings = app::RatingNames;
  for (int row = 1; row <= names.size(); ++row) {
    const QString& name = names[row - 1];
    SCOPED_TRACE(name.toStdString());
    clickRow(row);
    ASSERT_TRUE(window.imgAlbumCover->isVisible());
    EXPECT_EQ(shownToolTip(window.imgAlbumCover->toolTip()),
              root.file(QStringLiteral("music/") + name + QStringLiteral("/folder.jpg")));
    ASSERT_EQ(window.txtArtist->text(), name);
    window.txtArtist_MouseMove();
    window.cmdWiki_MouseMove();
    EXPECT_EQ(shownToolTip(window.cmdWiki->toolTip()), QStringLiteral("Search For ") + name);

    browser::TrackPopupMenu& popup = *window.mnuPopup;
    popup.setFindBy(name, name, name, name, name);
    popup.setMusicEditor(QStringLiteral("/opt/") + name);
    const std::pair<QAction*, const char*> items[] = {
        {popup.mnuFindMoreTracks, "Find Similar: "}, {popup.mnuTracksBy, "Find By Artist:"},
        {popup.mnuAlbumsBy, "Find By Album:"},       {popup.mnuSimlarTracks, "Tracks: "},
        {popup.mnuIntheYear, "Find By Year:"},       {popup.mnuGenreBy, "Find By Genre:"},
        {popup.mnuMusicEditor, "Edit With: "}};
    for (const auto& [item, caption] : items)
      EXPECT_EQ(drawnCaption(item->text()), QLatin1String(caption) + name) << item->objectName().toStdString();

    // Whatever names the moods and ratings carry show as they are.
    app::MoodNames[1] = name;
    app::RatingNames[2] = name;
    modGeneral::Show_MoodIcons(1);
    modGeneral::Show_RatingStars(2);
    EXPECT_EQ(shownLabel(*window.lblMood), QStringLiteral("Mood: ") + name);
    EXPECT_EQ(shownLabel(*window.lblRateTrack), QStringLiteral("Rating: ") + name);
  }
  app::MoodNames = moods;
  app::RatingNames = ratings;
}
